/* capacity.h: assess a department month in memory, from C, C++ or any
 * language with a C foreign-function interface.
 *
 * The report is byte for byte what capacity_analysis writes for the same
 * document, options and instant. Link with the static library:
 *
 *   cc my_program.c -lcapacity -lstdc++ -lm      (or: pkg-config --libs capacity)
 *
 * Example: assess one month and print its report.
 *
 *   #include <capacity.h>
 *   #include <stdio.h>
 *
 *   int main(void) {
 *     const char month[] = "{\"payload\":{\"year\":2024,\"month\":3}}";
 *     capacity_zone* berlin = capacity_zone_load();  // once, for every month
 *     struct capacity_run run;
 *     capacity_run_defaults(&run);                   // "capacity", 0.1, now
 *     run.run_id = "ward-7";
 *     struct capacity_result result;
 *     int status = capacity_assess(berlin, month, sizeof month - 1, &run, &result);
 *     if (status == CAPACITY_REPORT) fwrite(result.report, 1, result.report_length, stdout);
 *     if (status == CAPACITY_REJECTED) fprintf(stderr, "rejected at byte %llu\n",
 *                                              (unsigned long long)result.error_offset);
 *     capacity_result_free(&result);
 *     capacity_zone_free(berlin);
 *     return status;
 *   }
 *
 * Every function may be called from any number of threads at once; a zone
 * is only read after it is loaded, so one zone serves them all.
 */
#ifndef CAPACITY_H
#define CAPACITY_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The zone every date and clock time is read in: Europe/Berlin from the
 * host's compiled zone files ($ZONEINFO first), or UTC when none can be
 * read. NULL only when memory runs out. */
typedef struct capacity_zone capacity_zone;
capacity_zone* capacity_zone_load(void);
void capacity_zone_free(capacity_zone* zone);

/* The options of one assessment. */
struct capacity_run {
  const char* run_id;        /* echoed as "runId"; NUL-terminated; NULL means "capacity" */
  double reserve_pct;        /* reserve buffer as a fraction of total demand (0.1 = 10 %) */
  int64_t now_unix_seconds;  /* the creation time, and the month taken when the */
  int32_t now_nanoseconds;   /* document names none (0 to 999999999) */
};

/* "capacity", 0.1 and the system clock's current instant. */
void capacity_run_defaults(struct capacity_run* run);

enum capacity_status {
  CAPACITY_REPORT = 0,          /* result.report holds the report */
  CAPACITY_REJECTED = 2,        /* the document cannot be decoded (capacity_analysis exits 2) */
  CAPACITY_NOT_ENCODABLE = 3,   /* reserve_pct is not finite: there is no report */
  CAPACITY_NO_MEMORY = 4,
  CAPACITY_BAD_ARGUMENT = 5     /* a NULL zone, run or result, or a NULL document of non-zero length */
};

struct capacity_result {
  char* report;           /* one line of JSON and a line feed, NUL-terminated; NULL unless REPORT */
  size_t report_length;   /* without the NUL */
  uint64_t error_offset;  /* REJECTED: byte offset of the failure (the length when cut short) */
};

/* Decodes the first JSON value of document[0 .. length) and assesses it.
 * Always fills *result; release it with capacity_result_free. */
int capacity_assess(const capacity_zone* zone, const char* document, size_t length,
                    const struct capacity_run* run, struct capacity_result* result);
void capacity_result_free(struct capacity_result* result);

#ifdef __cplusplus
}
#endif

#endif

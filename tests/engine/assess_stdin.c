/* A C program on capacity.h, compiled as C: reads a month from standard
 * input, assesses it through the C entry point and writes the report, so the
 * end-to-end tests can hold it against capacity_analysis. Arguments, all
 * optional: RUN_ID RESERVE_PCT. Exit status: capacity_assess's status. */
#include <capacity.h>

#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
  size_t length = 0, size = 1 << 16;
  char* document = malloc(size);
  if (document == NULL) return CAPACITY_NO_MEMORY;
  size_t got;
  while ((got = fread(document + length, 1, size - length, stdin)) > 0) {
    length += got;
    if (length == size) {
      char* bigger = realloc(document, size *= 2);
      if (bigger == NULL) return CAPACITY_NO_MEMORY;
      document = bigger;
    }
  }
  capacity_zone* berlin = capacity_zone_load();
  struct capacity_run run;
  capacity_run_defaults(&run);
  if (argc > 1) run.run_id = argv[1];
  if (argc > 2) run.reserve_pct = strtod(argv[2], NULL);
  struct capacity_result result;
  const int status = capacity_assess(berlin, document, length, &run, &result);
  if (status == CAPACITY_REPORT) fwrite(result.report, 1, result.report_length, stdout);
  if (status == CAPACITY_REJECTED) {
    fprintf(stderr, "rejected at byte %llu\n", (unsigned long long)result.error_offset);
  }
  capacity_result_free(&result);
  capacity_zone_free(berlin);
  free(document);
  return status;
}

// The C entry points of capacity.h over the engine. Nothing may unwind into
// a C caller, so the one exception the engine can raise, running out of
// memory, is turned into CAPACITY_NO_MEMORY here.
#include "engine/capacity.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

#include "calendar/civil_time.h"
#include "calendar/zone.h"
#include "engine/engine.h"

// Wraps the engine behind a C interface: capacity_zone is an opaque handle around one calendar
// zone that the caller loads once, passes to every capacity_assess and releases with
// capacity_zone_free. capacity_run_defaults fills a run with the engine's default reserve and the
// current clock. capacity_assess checks its arguments, calls assessDocument and copies a report
// into a malloc'd, NUL-terminated buffer owned by the result. The result is always cleared first,
// so capacity_result_free may be called after any outcome.
struct capacity_zone {
  capacity::calendar::Zone zone;
};

extern "C" {

// Gives null when allocating the handle or the zone throws bad_alloc; other outcomes of loadBerlin
// are passed on as they come.
capacity_zone* capacity_zone_load(void) {
  try {
    return new capacity_zone{capacity::calendar::loadBerlin()};
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// Deleting null is a no-op, so freeing a failed load is harmless.
void capacity_zone_free(capacity_zone* zone) { delete zone; }

void capacity_run_defaults(struct capacity_run* run) {
  if (run == nullptr) return;
  const capacity::calendar::Zone utc = capacity::calendar::utcZone();
  const capacity::calendar::Instant now = capacity::calendar::now(utc);
  run->run_id = nullptr;
  // The reserve is taken from a fresh RunOptions so C callers start from the engine's own default.
  // A null run_id keeps the engine's default text.
  run->reserve_pct = capacity::engine::RunOptions{}.reserveTarget;
  run->now_unix_seconds = now.sec;
  run->now_nanoseconds = now.nsec;
}

int capacity_assess(const capacity_zone* zone, const char* document, size_t length,
                    const struct capacity_run* run, struct capacity_result* result) {
  // The result is zeroed before any other check, so report is null on every return but
  // CAPACITY_REPORT.
  if (result == nullptr) return CAPACITY_BAD_ARGUMENT;
  *result = {};
  // A null document is allowed only with length 0, which reads as the empty month; nanoseconds
  // must lie in 0..999,999,999.
  if (zone == nullptr || run == nullptr || (document == nullptr && length != 0) ||
      run->now_nanoseconds < 0 || run->now_nanoseconds > 999'999'999) {
    return CAPACITY_BAD_ARGUMENT;
  }
  try {
    capacity::engine::RunOptions options;
    if (run->run_id != nullptr) options.runId = run->run_id;
    options.reserveTarget = run->reserve_pct;
    const capacity::calendar::Instant now{run->now_unix_seconds, run->now_nanoseconds,
                                          &zone->zone};
    const capacity::engine::Assessment a = capacity::engine::assessDocument(
        std::string_view(document == nullptr ? "" : document, length), options, zone->zone, now);
    switch (a.outcome) {
      case capacity::engine::Outcome::Rejected:
        result->error_offset = a.rejection.offset;
        return CAPACITY_REJECTED;
      case capacity::engine::Outcome::NotEncodable:
        return CAPACITY_NOT_ENCODABLE;
      case capacity::engine::Outcome::Report:
        break;
    }
    // One extra byte holds the terminating NUL. malloc reports failure by returning null instead
    // of throwing, hence the explicit check; it pairs with the free in capacity_result_free.
    char* bytes = static_cast<char*>(std::malloc(a.report.size() + 1));
    if (bytes == nullptr) return CAPACITY_NO_MEMORY;
    std::memcpy(bytes, a.report.data(), a.report.size());
    bytes[a.report.size()] = '\0';
    result->report = bytes;
    result->report_length = a.report.size();
    return CAPACITY_REPORT;
  } catch (const std::bad_alloc&) {
    return CAPACITY_NO_MEMORY;
  }
}

void capacity_result_free(struct capacity_result* result) {
  if (result == nullptr) return;
  // free(nullptr) does nothing, and zeroing the result makes a second call harmless.
  std::free(result->report);
  *result = {};
}

}  // extern "C"

// Instants, calendar fields and the one way calendar fields become an
// instant (the local-time construction).
//
// Two kinds of time, never mixed: an Instant is a point on the UTC time line
// (read in a zone), CivilFields are what a wall clock in that zone shows.
//
// Worked examples in Europe/Berlin:
//   makeLocal(2024, 3, 31, 2, 30)  -> 2024-03-31T03:30:00+02:00 (skipped hour,
//                                     read with +01:00)
//   makeLocal(2024, 10, 27, 2, 30) -> 2024-10-27T02:30:00+01:00 (repeated hour,
//                                     second occurrence)
//   makeLocal(2024, 1, 32, 0, 0)   -> 2024-02-01T00:00:00+01:00
//   makeLocal(2024, 3, 31, 24, 0)  -> 2024-04-01T00:00:00+02:00
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "calendar/gregorian.h"
#include "calendar/zone.h"

namespace capacity::calendar {

struct Instant {
  int64_t sec = 0;               // Unix seconds
  int32_t nsec = 0;              // 0 .. 999,999,999
  const Zone* zone = nullptr;    // where calendar fields are read (must outlive the
                                 // instant); nullptr reads them in UTC
};

struct CivilFields {
  int64_t year = 1;
  int month = 1;    // 1..12
  int day = 1;      // 1..31
  int hour = 0;     // 0..23
  int minute = 0;
  int second = 0;
  int32_t nsec = 0;
  Weekday weekday = Weekday::Monday;
  int64_t offset = 0;  // seconds east of UTC in force at the instant
};

// Builds an instant from calendar fields of any value: fields out of range
// are normalised (month 13 is January of the next year, day 0 the last day of
// the previous month, hour 24 the next midnight), then the zone offset is
// resolved so that a clock time in a skipped or repeated hour reads with the
// offset in force before a spring change / after an autumn change.
Instant makeLocal(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute,
                  int64_t second, int64_t nsec, const Zone& zone);

// The same construction in UTC; the instant carries no zone (zone nullptr),
// so its fields are read in UTC. Holiday dates are built this way.
Instant makeUtc(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute,
                int64_t second, int64_t nsec);

// The local reading of an instant in its own zone.
CivilFields readFields(const Instant& t);

// Moves the local date by whole years, months and days, keeping the local
// clock time the instant reads (so one calendar day is 23 or 25 hours across
// a summer-time change).
Instant addCalendar(const Instant& t, int64_t years, int64_t months, int64_t days);

// Moves along the time line by a signed number of nanoseconds.
Instant addDuration(const Instant& t, int64_t nanos);

// b minus a in nanoseconds (wraps on overflow).
int64_t elapsedNanos(const Instant& a, const Instant& b);

// Strict comparisons on the time line; the zone plays no part.
bool isAfter(const Instant& a, const Instant& b);
bool isBefore(const Instant& a, const Instant& b);

// 2024-03-01T00:00:00+01:00, 2025-01-06T08:15:00Z: whole seconds, the year
// with at least four digits, the offset truncated to minutes.
std::string rfc3339(const Instant& t);

// The local date as YYYY-MM-DD (the year with at least four digits).
std::string dateText(const Instant& t);

// Reads a date text of exactly four year digits, two month digits and two
// day digits naming an existing date, and returns its local midnight in zone.
std::optional<Instant> readDateText(std::string_view text, const Zone& zone);

// The current instant of the system clock, in zone.
Instant now(const Zone& zone);

}  // namespace capacity::calendar

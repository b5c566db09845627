// The month window, day midnights, week starts and the week keys of a run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "calendar/civil_time.h"

namespace capacity::calendar {

struct MonthWindow {
  Instant start;  // local midnight of day 1
  Instant end;    // last nanosecond before local midnight of day 1 of the next month
};

// Whether (year, month) names a month the run assesses: a year from 1 and a
// month from 1 to 12. Any other pair selects the current month.
constexpr bool namesMonth(int64_t year, int64_t month) {
  return year > 0 && month >= 1 && month <= 12;
}

// The window of (year, month) in zone; a year below 1 or a month outside 1 to
// 12 selects the current month of the zone, read from `current`.
MonthWindow monthWindow(int64_t year, int64_t month, const Zone& zone, const Instant& current);

// Local midnight of t's local date, in t's zone.
Instant startOfDay(const Instant& t);

// Local midnight of the Monday on or before t's local date, in t's zone.
Instant weekStartMonday(const Instant& t);

// Local midnights of the Mondays whose weeks cover the window, ascending:
// from the Monday on or before day 1 to the Monday on or before the last day.
std::vector<Instant> weekStarts(const MonthWindow& window);

// Local midnights of every day of the window, in order (28 to 31 values).
std::vector<Instant> windowDays(const MonthWindow& window);

}  // namespace capacity::calendar

// Shift clock times, intervals and paid minutes.
//
// On an ordinary day 08:00-17:00 is 540 minutes with a 30-minute break (510
// paid); 22:00-06:00 on Sat 2024-03-30 in Europe/Berlin spans the spring
// change and is 420 real minutes (390 paid).
#pragma once

#include <cstdint>
#include <string_view>

#include "calendar/civil_time.h"

namespace capacity::calendar {

struct ClockParts {
  int64_t h = 0;
  int64_t m = 0;
  bool ok = false;
};

// "HH:MM": exactly five bytes, decimal digits around a colon, hours 0-23 and
// minutes 0-59. Anything else is unreadable.
ClockParts hhmmToParts(std::string_view hhmm);

struct ShiftInterval {
  Instant start;
  Instant end;  // first instant after the shift
  bool ok = false;
};

// The shift of a template on `day` (a local midnight). An end clock time at or
// before the start clock time lies on the following calendar day.
ShiftInterval buildShiftInterval(const Instant& day, std::string_view startHHMM,
                                 std::string_view endHHMM, const Zone& loc);

// The same from the day's calendar fields (as readFields gives them) and
// clock times already read: for callers that build many shifts on one day.
ShiftInterval buildShiftIntervalOn(const CivilFields& day, ClockParts start, ClockParts end,
                                   const Zone& loc);

// Whether [aStart, aEnd) and [bStart, bEnd) share a stretch of positive length.
bool intervalIntersects(const Instant& aStart, const Instant& aEnd, const Instant& bStart,
                        const Instant& bEnd);

// Whole minutes of real elapsed time from a to b, truncated toward zero.
int64_t minutesBetween(const Instant& a, const Instant& b);

// Unpaid break: 45 minutes above 540, 30 above 360, else 0.
int64_t mandatoryBreak(int64_t minutes);

// Whether the day mask (Mon=1 Tue=2 Wed=4 Thu=8 Fri=16 Sat=32 Sun=64) selects
// the day: bit n is the weekday with index n.
bool maskHasDay(int64_t mask, Weekday day);

}  // namespace capacity::calendar

// Shift clock times, shift intervals and the paid minutes of a shift.
#include "calendar/shift.h"

#include "common/arith.h"
#include "common/ascii.h"

namespace capacity::calendar {
namespace {

constexpr int64_t kNanosPerMinute = 60000000000;

}  // namespace

ClockParts hhmmToParts(std::string_view hhmm) {
  ClockParts parts;
  if (hhmm.size() != 5 || hhmm[2] != ':') return parts;
  // Only the decimal digits count as digits: a letter or punctuation in a
  // digit place would otherwise read as some plausible but wrong time.
  if (!isDigit(hhmm[0]) || !isDigit(hhmm[1]) || !isDigit(hhmm[3]) || !isDigit(hhmm[4])) {
    return parts;
  }
  const int64_t h = (hhmm[0] - '0') * 10 + (hhmm[1] - '0');
  const int64_t m = (hhmm[3] - '0') * 10 + (hhmm[4] - '0');
  if (h > 23 || m > 59) return parts;
  parts.h = h;
  parts.m = m;
  parts.ok = true;
  return parts;
}

ShiftInterval buildShiftInterval(const Instant& day, std::string_view startHHMM,
                                 std::string_view endHHMM, const Zone& loc) {
  const ClockParts s = hhmmToParts(startHHMM);
  const ClockParts e = hhmmToParts(endHHMM);
  if (!s.ok || !e.ok) return {};
  return buildShiftIntervalOn(readFields(day), s, e, loc);
}

ShiftInterval buildShiftIntervalOn(const CivilFields& f, ClockParts s, ClockParts e,
                                   const Zone& loc) {
  ShiftInterval out;
  if (!s.ok || !e.ok) return out;
  // Both ends are built on the shift's own day first; an end that is not
  // after the start then moves one calendar day, keeping the clock time it
  // resolved to (which matters for a skipped hour on the spring Sunday).
  out.start = makeLocal(f.year, f.month, f.day, s.h, s.m, 0, 0, loc);
  out.end = makeLocal(f.year, f.month, f.day, e.h, e.m, 0, 0, loc);
  if (!isAfter(out.end, out.start)) out.end = addCalendar(out.end, 0, 0, 1);
  out.ok = true;
  return out;
}

bool intervalIntersects(const Instant& aStart, const Instant& aEnd, const Instant& bStart,
                        const Instant& bEnd) {
  const Instant& start = isAfter(bStart, aStart) ? bStart : aStart;
  const Instant& end = isBefore(bEnd, aEnd) ? bEnd : aEnd;
  return isAfter(end, start);
}

int64_t minutesBetween(const Instant& a, const Instant& b) {
  const int64_t d = elapsedNanos(a, b);
  const int64_t q = d / kNanosPerMinute;
  const int64_t r = d - kNanosPerMinute * q;
  // The whole minutes plus the fraction, in double precision, truncated:
  // for every shift length this is q itself.
  return doubleToInt64(static_cast<double>(q) +
                       static_cast<double>(r) / static_cast<double>(kNanosPerMinute));
}

int64_t mandatoryBreak(int64_t minutes) {
  if (minutes > 540) return 45;
  if (minutes > 360) return 30;
  return 0;
}

bool maskHasDay(int64_t mask, Weekday day) {
  const uint64_t bit = uint64_t{1} << weekdayIndex(day);
  return (static_cast<uint64_t>(mask) & bit) != 0;
}

}  // namespace capacity::calendar

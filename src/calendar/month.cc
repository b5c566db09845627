// The month window of a run and the day and week steps over it.
#include "calendar/month.h"

namespace capacity::calendar {
namespace {

// A month has at most 6 week starts and 31 days; the caps only keep a
// calendar pushed out of its range (wrapped years) from looping for ever.
constexpr int kMaxWeeks = 64;
constexpr int kMaxDays = 400;

// `first`, then every `stepDays` calendar days on, while not after `last`;
// at most `cap` values.
std::vector<Instant> stepCalendarDays(Instant first, const Instant& last, int64_t stepDays,
                                      int cap) {
  std::vector<Instant> out;
  for (int i = 0; i < cap && !isAfter(first, last); ++i) {
    out.push_back(first);
    first = addCalendar(first, 0, 0, stepDays);
  }
  return out;
}

}  // namespace

MonthWindow monthWindow(int64_t year, int64_t month, const Zone& zone, const Instant& current) {
  if (!namesMonth(year, month)) {
    // The current month is the one the zone's wall clock shows now.
    Instant here = current;
    here.zone = &zone;
    const CivilFields f = readFields(here);
    year = f.year;
    month = f.month;
  }
  MonthWindow w;
  w.start = makeLocal(year, month, 1, 0, 0, 0, 0, zone);
  w.end = addDuration(addCalendar(w.start, 0, 1, 0), -1);
  return w;
}

Instant startOfDay(const Instant& t) {
  const CivilFields f = readFields(t);
  if (t.zone == nullptr) return makeUtc(f.year, f.month, f.day, 0, 0, 0, 0);
  return makeLocal(f.year, f.month, f.day, 0, 0, 0, 0, *t.zone);
}

Instant weekStartMonday(const Instant& t) {
  const int daysIntoWeek = weekdayIndex(readFields(t).weekday);
  const Instant u = addCalendar(t, 0, 0, -daysIntoWeek);
  return startOfDay(u);
}

std::vector<Instant> weekStarts(const MonthWindow& window) {
  return stepCalendarDays(weekStartMonday(window.start), weekStartMonday(window.end), 7,
                          kMaxWeeks);
}

std::vector<Instant> windowDays(const MonthWindow& window) {
  return stepCalendarDays(startOfDay(window.start), startOfDay(window.end), 1, kMaxDays);
}

}  // namespace capacity::calendar

// The month window of a run and the day and week steps over it.
#include "calendar/month.h"

namespace capacity::calendar {
namespace {

// A month has at most 6 week starts and 31 days; the caps only keep a
// calendar pushed out of its range (wrapped years) from looping for ever.
constexpr int kMaxWeeks = 64;
constexpr int kMaxDays = 400;

}  // namespace

MonthWindow monthWindow(int64_t year, int64_t month, const Zone& zone, const Instant& current) {
  if (year <= 0 || month < 1 || month > 12) {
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
  int wd = readFields(t).weekday;
  if (wd == 0) wd = 7;  // weeks run Monday to Sunday
  const Instant u = addCalendar(t, 0, 0, 1 - wd);
  return startOfDay(u);
}

std::vector<Instant> weekStarts(const MonthWindow& window) {
  std::vector<Instant> out;
  const Instant last = weekStartMonday(window.end);
  Instant ws = weekStartMonday(window.start);
  for (int i = 0; i < kMaxWeeks && !isAfter(ws, last); ++i) {
    out.push_back(ws);
    ws = addCalendar(ws, 0, 0, 7);
  }
  return out;
}

std::vector<Instant> windowDays(const MonthWindow& window) {
  std::vector<Instant> out;
  const Instant last = startOfDay(window.end);
  Instant day = startOfDay(window.start);
  for (int i = 0; i < kMaxDays && !isAfter(day, last); ++i) {
    out.push_back(day);
    day = addCalendar(day, 0, 0, 1);
  }
  return out;
}

}  // namespace capacity::calendar

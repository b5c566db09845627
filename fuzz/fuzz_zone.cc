// The zone file reader on arbitrary bytes, then lookups and calendar work in
// whatever zone came out.
//
// Bytes that start like a compiled zone file go to parseZoneFile; anything
// else is also tried as a footer rule (a POSIX TZ string) on its own. A zone
// that parses must be self-consistent, and every lookup must return a period
// that holds the instant; month windows, week starts and days built in that
// zone must stay within their counts for ordinary years.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/civil_time.h"
#include "calendar/month.h"
#include "calendar/zone.h"
#include "fuzz_check.h"

namespace {

namespace calendar = capacity::calendar;

constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

void checkLookup(const calendar::Zone& zone, int64_t t) {
  const calendar::ZonePeriod p = calendar::lookupPeriod(zone, t);
  FUZZ_CHECK(p.start <= t);
  FUZZ_CHECK(t < p.end || (t == kMax && p.end == kMax));
  // The period looks the same from its first and its last second.
  const calendar::ZonePeriod first = calendar::lookupPeriod(zone, p.start);
  FUZZ_CHECK(first.offset == p.offset && first.start == p.start && first.end == p.end);
  if (p.end != kMax) {
    const calendar::ZonePeriod last = calendar::lookupPeriod(zone, p.end - 1);
    FUZZ_CHECK(last.offset == p.offset && last.start == p.start && last.end == p.end);
  }
}

// Whether every offset the zone can show lies in [lo, hi] seconds.
bool offsetsWithin(const calendar::Zone& zone, int64_t lo, int64_t hi) {
  std::vector<int64_t> all = zone.offsets;
  if (zone.footer) {
    all.push_back(zone.footer->stdOffset);
    if (zone.footer->hasDst) all.push_back(zone.footer->dstOffset);
  }
  for (int64_t o : all) {
    if (o < lo || o > hi) return false;
  }
  return true;
}

void checkCalendar(const calendar::Zone& zone, int64_t year, int64_t month) {
  const calendar::Instant now{1717198200, 0, &zone};
  const calendar::MonthWindow w = calendar::monthWindow(year, month, zone, now);
  const std::vector<calendar::Instant> weeks = calendar::weekStarts(w);
  const std::vector<calendar::Instant> days = calendar::windowDays(w);
  (void)calendar::rfc3339(w.start);
  (void)calendar::rfc3339(w.end);
  for (const calendar::Instant& ws : weeks) {
    const std::string key = calendar::dateText(ws);
    (void)calendar::readDateText(key, zone);
  }
  // Whatever the zone, the loops end.
  FUZZ_CHECK(days.size() <= 400 && weeks.size() <= 64);
  // In a zone a few hours east of UTC, as Berlin is, every day of the
  // month has its local midnight on its own date (or the hour after, where
  // the clocks skip midnight): 28 to 31 days and 4 to 6 weeks, plus one day
  // (and so perhaps one week) when the clocks go back at midnight on day 1 of
  // the next month, since the window's last nanosecond then falls in the
  // first of the two midnight hours and already reads as that day 1. West of
  // UTC, or far from it, the offset resolution (which looks the offset up at
  // the local reading taken as a UTC instant) can settle on the evening
  // before a change at midnight instead: the construction's rule, not a fault.
  if (year >= 1 && year <= 9999 && offsetsWithin(zone, 0, 3 * 3600)) {
    FUZZ_CHECK(days.size() >= 28 && days.size() <= 32);
    FUZZ_CHECK(weeks.size() >= 4 && weeks.size() <= 7);
    for (size_t i = 1; i < days.size(); ++i) {
      FUZZ_CHECK(calendar::isAfter(days[i], days[i - 1]));
      const calendar::CivilFields f = calendar::readFields(days[i]);
      FUZZ_CHECK(f.hour < 4 && f.day != calendar::readFields(days[i - 1]).day);
    }
  }
}

void exercise(const calendar::Zone& zone, std::string_view bytes) {
  FUZZ_CHECK(zone.changeTypes.size() == zone.changeTimes.size());
  for (size_t i = 1; i < zone.changeTimes.size(); ++i) {
    FUZZ_CHECK(zone.changeTimes[i - 1] <= zone.changeTimes[i]);
  }
  for (uint8_t type : zone.changeTypes) FUZZ_CHECK(type < zone.offsets.size());

  std::vector<int64_t> instants = {kMin,        kMin + 1,  -(int64_t{1} << 59), -1, 0,
                                   1711846800,  1729990800, int64_t{1} << 40,
                                   int64_t{1} << 59, kMax - 1, kMax};
  // A few change instants and their neighbours, and instants the input names.
  for (size_t i = 0; i < zone.changeTimes.size() && i < 8; ++i) {
    const int64_t c = zone.changeTimes[(i * 7919) % zone.changeTimes.size()];
    instants.push_back(c);
    if (c != kMin) instants.push_back(c - 1);
    if (c != kMax) instants.push_back(c + 1);
  }
  for (size_t at = 0; at + 8 <= bytes.size() && instants.size() < 40; at += 97) {
    int64_t t;
    std::memcpy(&t, bytes.data() + at, sizeof t);
    instants.push_back(t);
  }
  for (int64_t t : instants) checkLookup(zone, t);

  for (int64_t year : {int64_t{1}, int64_t{1970}, int64_t{2024}, int64_t{2500}, int64_t{9999},
                       int64_t{10000}, kMax}) {
    checkCalendar(zone, year, year == 2024 ? 3 : 10);
  }
  checkCalendar(zone, 0, 0);  // the current month in the zone
  const calendar::Instant skipped = calendar::makeLocal(2024, 3, 31, 2, 30, 0, 0, zone);
  (void)calendar::rfc3339(calendar::addCalendar(skipped, 0, 0, 1));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (const auto zone = calendar::parseZoneFile(bytes, "Fuzz/Zone")) {
    FUZZ_CHECK(zone->name == "Fuzz/Zone");
    exercise(*zone, bytes);
  }
  if (bytes.rfind("TZif", 0) != 0 && size < 256) {
    if (const auto rule = calendar::parseFooterRule(bytes)) {
      calendar::Zone zone = calendar::utcZone();
      zone.name = "Fuzz/Rule";
      zone.offsets = {rule->stdOffset};
      zone.footer = *rule;
      exercise(zone, bytes);
    }
  }
  return 0;
}

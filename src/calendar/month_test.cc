#include "calendar/month.h"
#include "calendar/test_zones.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace capacity::calendar {
namespace {

constexpr int64_t kLargestYear = std::numeric_limits<int64_t>::max();
constexpr int64_t kNanosPerHour = int64_t{3600} * 1000000000;

class MonthBerlin : public BerlinTest {};

// A fixed "current instant" for the cases that fall back to the current
// month: 2024-05-31 23:30 UTC, already 1 June on the Berlin wall clock.
Instant fixedNow() { return makeUtc(2024, 5, 31, 23, 30, 0, 0); }

std::vector<std::string> keysOf(const MonthWindow& w) {
  std::vector<std::string> keys;
  for (const Instant& ws : weekStarts(w)) keys.push_back(dateText(ws));
  return keys;
}

struct WindowCase {
  int64_t year, month;
  const char* start;
  const char* end;
};

TEST_F(MonthBerlin, MonthWindowsRunFromLocalMidnightToTheLastNanosecond) {
  const std::vector<WindowCase> cases = {
      {2024, 3, "2024-03-01T00:00:00+01:00", "2024-03-31T23:59:59+02:00"},
      {2024, 10, "2024-10-01T00:00:00+02:00", "2024-10-31T23:59:59+01:00"},
      {2024, 2, "2024-02-01T00:00:00+01:00", "2024-02-29T23:59:59+01:00"},
      {2024, 12, "2024-12-01T00:00:00+01:00", "2024-12-31T23:59:59+01:00"},
      {2024, 7, "2024-07-01T00:00:00+02:00", "2024-07-31T23:59:59+02:00"},
      {999, 1, "0999-01-01T00:00:00+00:53", "0999-01-31T23:59:59+00:53"},
      {10000, 1, "10000-01-01T00:00:00+01:00", "10000-01-31T23:59:59+01:00"},
      // An invalid year or month selects the month of the zone's wall clock.
      {2024, 13, "2024-06-01T00:00:00+02:00", "2024-06-30T23:59:59+02:00"},
      {2024, 0, "2024-06-01T00:00:00+02:00", "2024-06-30T23:59:59+02:00"},
      {0, 5, "2024-06-01T00:00:00+02:00", "2024-06-30T23:59:59+02:00"},
      {-1, 5, "2024-06-01T00:00:00+02:00", "2024-06-30T23:59:59+02:00"},
      {0, 0, "2024-06-01T00:00:00+02:00", "2024-06-30T23:59:59+02:00"},
  };
  for (const WindowCase& c : cases) {
    const MonthWindow w = monthWindow(c.year, c.month, berlin(), fixedNow());
    EXPECT_EQ(rfc3339(w.start), c.start) << c.year << "-" << c.month;
    EXPECT_EQ(rfc3339(w.end), c.end) << c.year << "-" << c.month;
    EXPECT_EQ(w.start.zone, &berlin());
    EXPECT_EQ(w.end.zone, &berlin());
    // The end is one nanosecond before the next month's local midnight.
    EXPECT_EQ(w.end.nsec, 999999999);
    const Instant next = addDuration(w.end, 1);
    const CivilFields f = readFields(next);
    EXPECT_EQ(f.day, 1);
    EXPECT_EQ(f.hour, 0);
    EXPECT_EQ(f.minute, 0);
  }
}

TEST(MonthWindowUtc, MonthWindowsWhenTheZoneFellBackToUtc) {
  const std::vector<WindowCase> cases = {
      {2024, 3, "2024-03-01T00:00:00Z", "2024-03-31T23:59:59Z"},
      {2024, 10, "2024-10-01T00:00:00Z", "2024-10-31T23:59:59Z"},
      {2023, 2, "2023-02-01T00:00:00Z", "2023-02-28T23:59:59Z"},
      // 2024-05-31 23:30 UTC is still May in UTC.
      {2024, 13, "2024-05-01T00:00:00Z", "2024-05-31T23:59:59Z"},
      {0, 5, "2024-05-01T00:00:00Z", "2024-05-31T23:59:59Z"},
  };
  for (const WindowCase& c : cases) {
    const MonthWindow w = monthWindow(c.year, c.month, utc(), fixedNow());
    EXPECT_EQ(rfc3339(w.start), c.start) << c.year << "-" << c.month;
    EXPECT_EQ(rfc3339(w.end), c.end) << c.year << "-" << c.month;
  }
}

struct KeysCase {
  int64_t year, month;
  std::vector<std::string> keys;
};

TEST_F(MonthBerlin, WeekKeysCoverTheWindowFromMondayToMonday) {
  const std::vector<KeysCase> cases = {
      // 1 September 2024 is a Sunday, 30 days: six keys.
      {2024, 9, {"2024-08-26", "2024-09-02", "2024-09-09", "2024-09-16", "2024-09-23",
                 "2024-09-30"}},
      // February 2021 begins on a Monday and has 28 days: four keys.
      {2021, 2, {"2021-02-01", "2021-02-08", "2021-02-15", "2021-02-22"}},
      // March 2024 begins on a Friday; Sunday 31 March is in the week of 25 March.
      {2024, 3, {"2024-02-26", "2024-03-04", "2024-03-11", "2024-03-18", "2024-03-25"}},
      // October 2024 holds the autumn change (Sunday 27 October).
      {2024, 10, {"2024-09-30", "2024-10-07", "2024-10-14", "2024-10-21", "2024-10-28"}},
      // March 2025 begins on a Saturday, 31 days: six keys.
      {2025, 3, {"2025-02-24", "2025-03-03", "2025-03-10", "2025-03-17", "2025-03-24",
                 "2025-03-31"}},
      // June 2024 begins on a Saturday but has 30 days: five keys.
      {2024, 6, {"2024-05-27", "2024-06-03", "2024-06-10", "2024-06-17", "2024-06-24"}},
      // December 2024 runs into 2025's first week.
      {2024, 12, {"2024-11-25", "2024-12-02", "2024-12-09", "2024-12-16", "2024-12-23",
                  "2024-12-30"}},
      // The year 10000 repeats the weekdays of 2000 (25 whole 400-year
      // cycles): 1 January is a Saturday; keys carry five year digits.
      {10000, 1, {"9999-12-27", "10000-01-03", "10000-01-10", "10000-01-17", "10000-01-24",
                  "10000-01-31"}},
  };
  for (const KeysCase& c : cases) {
    const MonthWindow w = monthWindow(c.year, c.month, berlin(), fixedNow());
    EXPECT_EQ(keysOf(w), c.keys) << c.year << "-" << c.month;
    for (const Instant& ws : weekStarts(w)) {
      const CivilFields f = readFields(ws);
      EXPECT_EQ(f.weekday, Weekday::Monday) << rfc3339(ws);
      EXPECT_EQ(f.hour, 0) << rfc3339(ws);
      EXPECT_EQ(ws.zone, &berlin());
    }
  }
}

TEST_F(MonthBerlin, WeekKeysReadBackToTheirMondayUpToTheYear9999) {
  const MonthWindow w = monthWindow(2024, 3, berlin(), fixedNow());
  for (const Instant& ws : weekStarts(w)) {
    const std::optional<Instant> back = readDateText(dateText(ws), berlin());
    ASSERT_TRUE(back.has_value()) << dateText(ws);
    EXPECT_EQ(back->sec, ws.sec);
  }
  EXPECT_EQ(rfc3339(*readDateText("2024-02-26", berlin())), "2024-02-26T00:00:00+01:00");
  const MonthWindow far = monthWindow(10000, 1, berlin(), fixedNow());
  const std::vector<Instant> farWeeks = weekStarts(far);
  ASSERT_EQ(farWeeks.size(), 6u);
  EXPECT_TRUE(readDateText(dateText(farWeeks[0]), berlin()).has_value());   // 9999-12-27
  EXPECT_FALSE(readDateText(dateText(farWeeks[1]), berlin()).has_value());  // 10000-01-03
}

TEST(WeekKeyCounts, FourToSixKeysByLengthAndFirstWeekday) {
  struct Case {
    int64_t year, month;
    size_t count;
  };
  const std::vector<Case> cases = {
      {2021, 2, 4},   // 28 days from a Monday
      {2026, 2, 5},   // 28 days from a Sunday
      {2020, 2, 5},   // 29 days from a Saturday
      {2024, 9, 6},   // 30 days from a Sunday
      {2024, 6, 5},   // 30 days from a Saturday
      {2025, 3, 6},   // 31 days from a Saturday
      {2020, 3, 6},   // 31 days from a Sunday
      {2024, 5, 5},   // 31 days from a Wednesday
  };
  for (const Case& c : cases) {
    const MonthWindow w = monthWindow(c.year, c.month, utc(), fixedNow());
    EXPECT_EQ(weekStarts(w).size(), c.count) << c.year << "-" << c.month;
  }
}

TEST_F(MonthBerlin, WeekStartIsTheMondayMidnightOnOrBefore) {
  struct Case {
    Instant t;
    const char* expected;
  };
  const Zone& z = berlin();
  const std::vector<Case> cases = {
      {makeLocal(2024, 3, 31, 23, 0, 0, 0, z), "2024-03-25T00:00:00+01:00"},  // Sunday
      {makeLocal(2024, 3, 25, 0, 0, 0, 0, z), "2024-03-25T00:00:00+01:00"},   // Monday midnight
      {makeLocal(2024, 3, 25, 23, 59, 59, 999999999, z), "2024-03-25T00:00:00+01:00"},
      {makeLocal(2024, 4, 1, 0, 0, 0, 0, z), "2024-04-01T00:00:00+02:00"},
      {makeLocal(2024, 4, 3, 12, 0, 0, 0, z), "2024-04-01T00:00:00+02:00"},   // Wednesday
      {makeLocal(2024, 10, 27, 2, 30, 0, 0, z), "2024-10-21T00:00:00+02:00"},
      {makeLocal(2024, 3, 1, 0, 0, 0, 0, z), "2024-02-26T00:00:00+01:00"},    // Friday
      {makeLocal(2025, 1, 1, 0, 0, 0, 0, z), "2024-12-30T00:00:00+01:00"},    // Wednesday
  };
  for (const Case& c : cases) {
    const Instant ws = weekStartMonday(c.t);
    EXPECT_EQ(rfc3339(ws), c.expected) << rfc3339(c.t);
    EXPECT_EQ(ws.zone, &z);
  }
  // A Monday's own local midnight is returned unchanged.
  const Instant monday = makeLocal(2024, 5, 6, 0, 0, 0, 0, z);
  EXPECT_EQ(weekStartMonday(monday).sec, monday.sec);
}

TEST(WeekStartUtc, WeekStartInUtc) {
  EXPECT_EQ(rfc3339(weekStartMonday(makeUtc(2024, 3, 31, 23, 0, 0, 0))), "2024-03-25T00:00:00Z");
  EXPECT_EQ(rfc3339(weekStartMonday(makeUtc(2024, 3, 30, 23, 0, 0, 0))), "2024-03-25T00:00:00Z");
  EXPECT_EQ(weekStartMonday(makeUtc(2024, 3, 30, 23, 0, 0, 0)).zone, nullptr);
}

TEST_F(MonthBerlin, StartOfDayIsLocalMidnightOfTheLocalDate) {
  struct Case {
    Instant t;
    const char* expected;
  };
  const Zone& z = berlin();
  const std::vector<Case> cases = {
      {makeLocal(2024, 3, 31, 12, 0, 0, 0, z), "2024-03-31T00:00:00+01:00"},
      {makeLocal(2024, 10, 27, 23, 0, 0, 0, z), "2024-10-27T00:00:00+02:00"},
      {makeLocal(2024, 3, 31, 23, 59, 59, 999999999, z), "2024-03-31T00:00:00+01:00"},
      // 30 March 23:30 UTC is already 31 March in Berlin.
      {Instant{makeUtc(2024, 3, 30, 23, 30, 0, 0).sec, 0, &z}, "2024-03-31T00:00:00+01:00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rfc3339(startOfDay(c.t)), c.expected) << rfc3339(c.t);
  }
}

std::string midnightText(int year, int month, int day, const char* offset) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT00:00:00%s", year, month, day, offset);
  return buf;
}

TEST_F(MonthBerlin, DaysOfMarch2024AreTheThirtyOneLocalMidnights) {
  const MonthWindow w = monthWindow(2024, 3, berlin(), fixedNow());
  const std::vector<Instant> days = windowDays(w);
  ASSERT_EQ(days.size(), 31u);
  for (int d = 1; d <= 31; ++d) {
    EXPECT_EQ(rfc3339(days[d - 1]), midnightText(2024, 3, d, "+01:00"));
  }
  EXPECT_EQ(days.front().sec, w.start.sec);
  // The value after the last is 23 hours later, already after the bound.
  const Instant next = addCalendar(days.back(), 0, 0, 1);
  EXPECT_EQ(rfc3339(next), "2024-04-01T00:00:00+02:00");
  EXPECT_EQ(elapsedNanos(days.back(), next), 23 * kNanosPerHour);
  EXPECT_TRUE(isAfter(next, startOfDay(w.end)));
}

TEST_F(MonthBerlin, DaysOfOctober2024HaveOneTwentyFiveHourStep) {
  const MonthWindow w = monthWindow(2024, 10, berlin(), fixedNow());
  const std::vector<Instant> days = windowDays(w);
  ASSERT_EQ(days.size(), 31u);
  for (int d = 1; d <= 31; ++d) {
    EXPECT_EQ(rfc3339(days[d - 1]), midnightText(2024, 10, d, d <= 27 ? "+02:00" : "+01:00"));
  }
  for (size_t i = 1; i < days.size(); ++i) {
    const int64_t expected = (i == 27 ? 25 : 24) * kNanosPerHour;  // 27 -> 28 October
    EXPECT_EQ(elapsedNanos(days[i - 1], days[i]), expected) << rfc3339(days[i]);
  }
}

TEST(WindowDaysUtc, DayCountsFollowTheMonthLength) {
  struct Case {
    int64_t year, month;
    size_t days;
  };
  const std::vector<Case> cases = {
      {2024, 2, 29}, {2023, 2, 28}, {2000, 2, 29}, {2100, 2, 28},
      {2024, 4, 30}, {2024, 1, 31}, {2024, 12, 31},
  };
  for (const Case& c : cases) {
    const MonthWindow w = monthWindow(c.year, c.month, utc(), fixedNow());
    const std::vector<Instant> days = windowDays(w);
    ASSERT_EQ(days.size(), c.days) << c.year << "-" << c.month;
    for (size_t i = 1; i < days.size(); ++i) {
      EXPECT_EQ(elapsedNanos(days[i - 1], days[i]), 24 * kNanosPerHour);
    }
  }
}

TEST(MonthLoops, WrappedYearsCannotLoopForEver) {
  // A year past the representable calendar wraps to some fixed instant; the
  // steps over it stay bounded and repeat exactly.
  for (int64_t month = 1; month <= 12; ++month) {
    const MonthWindow a = monthWindow(kLargestYear, month, utc(), fixedNow());
    const MonthWindow b = monthWindow(kLargestYear, month, utc(), fixedNow());
    EXPECT_EQ(a.start.sec, b.start.sec);
    EXPECT_EQ(a.end.sec, b.end.sec);
    EXPECT_LE(weekStarts(a).size(), 64u);
    EXPECT_LE(windowDays(a).size(), 400u);
    EXPECT_EQ(weekStarts(a).size(), weekStarts(b).size());
    EXPECT_EQ(windowDays(a).size(), windowDays(b).size());
  }
  // A window whose end lies far beyond its start stops at the caps.
  const MonthWindow wide{makeUtc(2024, 1, 1, 0, 0, 0, 0), makeUtc(2100, 1, 1, 0, 0, 0, 0)};
  EXPECT_EQ(weekStarts(wide).size(), 64u);
  EXPECT_EQ(windowDays(wide).size(), 400u);
}

}  // namespace
}  // namespace capacity::calendar

/*
 * Checks the local-time construction, field reading, calendar and duration arithmetic, text forms
 * and date reading of civil_time against worked cases. Tests on the CivilTimeBerlin fixture get
 * the zone through berlin(), and the rest use utc() or null-zone instants. Most loops walk a table
 * of inputs and expected RFC 3339 texts. The round-trip tests cover every date, or every 37th
 * date, of years 1 to 9999. The last tests feed extreme 64-bit values to show that the wrapping
 * arithmetic gives repeatable results.
 */
#include "calendar/civil_time.h"
#include "calendar/test_zones.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace capacity::calendar {
namespace {

// The int64 extremes drive the wrapping cases of addDuration, elapsedNanos and the absurd-field
// construction.
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kHour = 3600;

// Adds nothing to BerlinTest, so the Berlin tests share its setup under their own suite name.
class CivilTimeBerlin : public BerlinTest {};

// The clock fields passed to makeLocal; seconds and nanoseconds are always 0 in the loop, and
// expected is the rfc3339 text of the result.
struct Construction {
  int64_t year, month, day, hour, minute;
  const char* expected;
};

// Spring 02:00 traced: the local reading taken as UTC (02:00Z) falls after the 01:00Z change, in
// the +02:00 period. Shifting it gives 00:00Z, which leaves that period, so the +01:00 found there
// decides: 01:00Z, shown as 03:00+02:00. Autumn 02:30: 02:30Z already lies in the +01:00 period,
// and 01:30Z stays inside it.
TEST_F(CivilTimeBerlin, ConstructionNormalisesAndResolvesChangeoverClockTimes) {
  const std::vector<Construction> cases = {
      // Skipped hour of the spring change: read with +01:00, one hour later.
      {2024, 3, 31, 1, 59, "2024-03-31T01:59:00+01:00"},
      {2024, 3, 31, 2, 0, "2024-03-31T03:00:00+02:00"},
      {2024, 3, 31, 2, 30, "2024-03-31T03:30:00+02:00"},
      {2024, 3, 31, 2, 59, "2024-03-31T03:59:00+02:00"},
      {2024, 3, 31, 3, 0, "2024-03-31T03:00:00+02:00"},
      // Repeated hour of the autumn change: the second occurrence, +01:00.
      {2024, 10, 27, 1, 59, "2024-10-27T01:59:00+02:00"},
      {2024, 10, 27, 2, 0, "2024-10-27T02:00:00+01:00"},
      {2024, 10, 27, 2, 30, "2024-10-27T02:30:00+01:00"},
      {2024, 10, 27, 3, 0, "2024-10-27T03:00:00+01:00"},
      // Out-of-range fields roll over.
      {2024, 1, 32, 0, 0, "2024-02-01T00:00:00+01:00"},
      {2024, 3, 0, 0, 0, "2024-02-29T00:00:00+01:00"},
      {2023, 3, 0, 0, 0, "2023-02-28T00:00:00+01:00"},
      {2024, 2, 30, 0, 0, "2024-03-01T00:00:00+01:00"},
      {2023, 2, 30, 0, 0, "2023-03-02T00:00:00+01:00"},
      {2024, 3, 31, 24, 0, "2024-04-01T00:00:00+02:00"},
      {2024, 13, 1, 0, 0, "2025-01-01T00:00:00+01:00"},
      {2024, 0, 1, 0, 0, "2023-12-01T00:00:00+01:00"},
      {2024, -1, 1, 0, 0, "2023-11-01T00:00:00+01:00"},
      {2024, 25, 1, 0, 0, "2026-01-01T00:00:00+01:00"},
      {2024, 5, 1, 0, -1, "2024-04-30T23:59:00+02:00"},
      {2024, 5, 1, -25, 0, "2024-04-29T23:00:00+02:00"},
      {2024, 5, 1, 0, 1500, "2024-05-02T01:00:00+02:00"},
      // Ordinary times in both seasons, and the first days of the zone file:
      // before its first change Berlin keeps local mean time, +00:53:28.
      {2024, 7, 15, 12, 0, "2024-07-15T12:00:00+02:00"},
      {2024, 12, 15, 12, 0, "2024-12-15T12:00:00+01:00"},
      {1850, 6, 1, 0, 0, "1850-06-01T00:00:00+00:53"},
      {999, 1, 1, 0, 0, "0999-01-01T00:00:00+00:53"},
      {10000, 1, 1, 0, 0, "10000-01-01T00:00:00+01:00"},
      {10000, 7, 1, 0, 0, "10000-07-01T00:00:00+02:00"},
  };
  for (const Construction& c : cases) {
    const Instant t = makeLocal(c.year, c.month, c.day, c.hour, c.minute, 0, 0, berlin());
    // The streamed fields label a failing case, since the expected text alone does not show which
    // input produced it.
    EXPECT_EQ(rfc3339(t), c.expected)
        << c.year << "-" << c.month << "-" << c.day << " " << c.hour << ":" << c.minute;
    // The instant keeps a pointer to the very zone object passed in, so zone identity can be
    // compared by address.
    EXPECT_EQ(t.zone, &berlin());
  }
}

TEST_F(CivilTimeBerlin, ChangeoverClockTimesLandOnTheExpectedUtcInstants) {
  // 02:30 on the spring Sunday is 01:30 UTC (the same instant as 03:30+02:00);
  // 02:30 on the autumn Sunday is 01:30 UTC, not 00:30 UTC.
  EXPECT_EQ(makeLocal(2024, 3, 31, 2, 30, 0, 0, berlin()).sec,
            makeUtc(2024, 3, 31, 1, 30, 0, 0).sec);
  // The whole skipped hour folds onto the hour after it: local 02:00 and 03:00 give the same
  // second.
  EXPECT_EQ(makeLocal(2024, 3, 31, 2, 0, 0, 0, berlin()).sec,
            makeLocal(2024, 3, 31, 3, 0, 0, 0, berlin()).sec);
  EXPECT_EQ(makeLocal(2024, 10, 27, 2, 30, 0, 0, berlin()).sec,
            makeUtc(2024, 10, 27, 1, 30, 0, 0).sec);
}

// A negative field borrows from the next larger one through floorDiv and floorMod. For the last
// case, -86401 s gives minute -1441 (second 59), then hour -25 (minute 59), then day -1 (hour 23).
// Day -1 of June is 30 May.
TEST(CivilTime, SecondsAndNanosecondsCarryWithFloorDivision) {
  struct Case {
    int64_t second, nsec;
    const char* expected;
    int32_t expectedNsec;
  };
  const std::vector<Case> cases = {
      {0, -1, "2024-05-31T23:59:59Z", 999999999},
      {0, 1000000000, "2024-06-01T00:00:01Z", 0},
      {0, 2500000000, "2024-06-01T00:00:02Z", 500000000},
      {-1, 0, "2024-05-31T23:59:59Z", 0},
      {60, 0, "2024-06-01T00:01:00Z", 0},
      {86400, 0, "2024-06-02T00:00:00Z", 0},
      {-86400 - 1, 999999999, "2024-05-30T23:59:59Z", 999999999},
  };
  for (const Case& c : cases) {
    const Instant t = makeUtc(2024, 6, 1, 0, 0, c.second, c.nsec);
    EXPECT_EQ(rfc3339(t), c.expected) << c.second << " s " << c.nsec << " ns";
    EXPECT_EQ(t.nsec, c.expectedNsec) << c.second << " s " << c.nsec << " ns";
    // makeUtc passes a null zone, so the instant carries none.
    EXPECT_EQ(t.zone, nullptr);
  }
}

// In the utc() zone, 02:30 on the Berlin changeover Sunday is an ordinary time, and it must match
// the null-zone result.
TEST(CivilTime, UtcZoneAndNullZoneAgree) {
  const Instant a = makeLocal(2024, 3, 31, 2, 30, 0, 0, utc());
  const Instant b = makeUtc(2024, 3, 31, 2, 30, 0, 0);
  EXPECT_EQ(a.sec, b.sec);
  EXPECT_EQ(rfc3339(a), "2024-03-31T02:30:00Z");
  EXPECT_EQ(rfc3339(b), "2024-03-31T02:30:00Z");
}

// Every day of the years 1 to 9999 against a plain day-by-day count: the
// construction gives 86400 seconds per day from the Unix epoch, and reading
// the instant back gives the same date and the right weekday.
TEST(CivilTime, EveryDayOfYearsOneToNineThousandRoundTrips) {
  // Leap rule and month lengths are written out here independently of gregorian.h, so the check
  // does not reuse the code under test.
  const int monthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // 0001-01-01 lies 719162 days before 1970-01-01 and was a Monday.
  int64_t dayNumber = -719162;
  // Weekday 0 is Monday, matching weekdayIndex.
  int weekday = 0;  // days since the last Monday
  for (int64_t y = 1; y <= 9999; ++y) {
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    for (int m = 1; m <= 12; ++m) {
      const int n = monthDays[m - 1] + (m == 2 && leap ? 1 : 0);
      for (int d = 1; d <= n; ++d) {
        const Instant t = makeUtc(y, m, d, 0, 0, 0, 0);
        // ASSERT stops at the first wrong day; otherwise one error in the day count would fail
        // millions of following days.
        ASSERT_EQ(t.sec, dayNumber * 86400) << y << "-" << m << "-" << d;
        const CivilFields f = readFields(t);
        ASSERT_EQ(f.year, y);
        ASSERT_EQ(f.month, m);
        ASSERT_EQ(f.day, d);
        // Both counters advance together, so any drift between the day number and the weekday
        // shows up at once.
        ASSERT_EQ(weekdayIndex(f.weekday), weekday) << y << "-" << m << "-" << d;
        ++dayNumber;
        weekday = (weekday + 1) % 7;
      }
    }
  }
}

TEST(CivilTime, ReadFieldsSplitsTheLocalReading) {
  struct Case {
    int64_t sec;
    int32_t nsec;
    int64_t year;
    int month, day, hour, minute, second;
    Weekday weekday;
  };
  // -62135596800 is -719162 days times 86400, the same start the round-trip test uses. Second -1
  // with nsec 5 shows floorDiv placing it on the previous day.
  const std::vector<Case> cases = {
      {0, 0, 1970, 1, 1, 0, 0, 0, Weekday::Thursday},
      {-1, 5, 1969, 12, 31, 23, 59, 59, Weekday::Wednesday},
      {951782400, 0, 2000, 2, 29, 0, 0, 0, Weekday::Tuesday},
      {1711843200 + 13 * kHour + 45 * 60 + 7, 123, 2024, 3, 31, 13, 45, 7, Weekday::Sunday},
      {-62135596800, 0, 1, 1, 1, 0, 0, 0, Weekday::Monday},
      {253402300799, 0, 9999, 12, 31, 23, 59, 59, Weekday::Friday},
  };
  for (const Case& c : cases) {
    // A null zone makes readFields use offset 0, so each reading is the UTC one.
    const CivilFields f = readFields(Instant{c.sec, c.nsec, nullptr});
    EXPECT_EQ(f.year, c.year) << c.sec;
    EXPECT_EQ(f.month, c.month) << c.sec;
    EXPECT_EQ(f.day, c.day) << c.sec;
    EXPECT_EQ(f.hour, c.hour) << c.sec;
    EXPECT_EQ(f.minute, c.minute) << c.sec;
    EXPECT_EQ(f.second, c.second) << c.sec;
    EXPECT_EQ(f.nsec, c.nsec) << c.sec;
    EXPECT_EQ(f.weekday, c.weekday) << c.sec;
    EXPECT_EQ(f.offset, 0) << c.sec;
  }
}

TEST_F(CivilTimeBerlin, ReadFieldsUsesTheOffsetInForceAtTheInstant) {
  // Local midnight of 31 March 2024 is 30 March 23:00 UTC; it reads as the
  // Sunday in Berlin and as the Saturday in UTC.
  const Instant midnight = makeLocal(2024, 3, 31, 0, 0, 0, 0, berlin());
  // At 23:00Z on 30 March Berlin is still on +01:00; the spring change comes later that night.
  EXPECT_EQ(midnight.sec, makeUtc(2024, 3, 30, 23, 0, 0, 0).sec);
  const CivilFields local = readFields(midnight);
  EXPECT_EQ(local.day, 31);
  EXPECT_EQ(local.hour, 0);
  EXPECT_EQ(local.weekday, Weekday::Sunday);
  EXPECT_EQ(local.offset, 3600);
  // Same second without a zone: only the offset differs, and it moves the date back across
  // midnight.
  const CivilFields inUtc = readFields(Instant{midnight.sec, 0, nullptr});
  EXPECT_EQ(inUtc.day, 30);
  EXPECT_EQ(inUtc.hour, 23);
  EXPECT_EQ(inUtc.weekday, Weekday::Saturday);

  const CivilFields summer = readFields(makeLocal(2024, 7, 1, 9, 0, 0, 0, berlin()));
  EXPECT_EQ(summer.hour, 9);
  EXPECT_EQ(summer.offset, 7200);
}

// elapsedHours is real time, while the step is in calendar units, so the two differ across a
// summer-time change.
struct CalendarStep {
  Instant from;
  int64_t years, months, days;
  const char* expected;
  int64_t elapsedHours;  // real time between the two instants
};

// 743 hours for March is 31 days less the skipped hour. January 31 plus a month becomes February
// 31, which normalises to March 2 in a leap year. February 29 plus a year becomes 2025-02-29,
// which normalises to March 1.
TEST_F(CivilTimeBerlin, AddingCalendarDaysKeepsTheClockTime) {
  const Zone& z = berlin();
  const std::vector<CalendarStep> cases = {
      {makeLocal(2024, 3, 30, 22, 0, 0, 0, z), 0, 0, 1, "2024-03-31T22:00:00+02:00", 23},
      {makeLocal(2024, 10, 26, 22, 0, 0, 0, z), 0, 0, 1, "2024-10-27T22:00:00+01:00", 25},
      {makeLocal(2024, 3, 31, 2, 30, 0, 0, z), 0, 0, 1, "2024-04-01T03:30:00+02:00", 24},
      {makeLocal(2024, 5, 6, 0, 0, 0, 0, z), 0, 0, 7, "2024-05-13T00:00:00+02:00", 168},
      {makeLocal(2024, 3, 25, 0, 0, 0, 0, z), 0, 0, 7, "2024-04-01T00:00:00+02:00", 167},
      {makeLocal(2024, 4, 1, 0, 0, 0, 0, z), 0, 0, -7, "2024-03-25T00:00:00+01:00", -167},
      {makeLocal(2024, 3, 1, 0, 0, 0, 0, z), 0, 1, 0, "2024-04-01T00:00:00+02:00", 743},
      {makeLocal(2024, 1, 31, 8, 0, 0, 0, z), 0, 1, 0, "2024-03-02T08:00:00+01:00", 744},
      {makeLocal(2024, 2, 29, 8, 0, 0, 0, z), 1, 0, 0, "2025-03-01T08:00:00+01:00", 8784},
      {makeLocal(2024, 12, 15, 8, 0, 0, 0, z), 0, 1, 0, "2025-01-15T08:00:00+01:00", 744},
  };
  // The third case starts from 02:30, already built as 03:30+02:00, so addCalendar keeps 03:30 and
  // the day is 24 hours.
  for (const CalendarStep& c : cases) {
    const Instant to = addCalendar(c.from, c.years, c.months, c.days);
    EXPECT_EQ(rfc3339(to), c.expected) << rfc3339(c.from);
    // kHour * 1e9 * 8784 fits easily in int64, so the expected nanosecond count is exact.
    EXPECT_EQ(elapsedNanos(c.from, to), c.elapsedHours * kHour * 1000000000) << rfc3339(c.from);
    EXPECT_EQ(to.zone, &z);
  }
}

// Without a zone the offset is always 0, so a calendar day is exactly 86400 seconds even on the
// Berlin changeover date.
TEST(CivilTime, AddingCalendarDaysInUtcIsAlwaysTwentyFourHours) {
  const Instant from = makeUtc(2024, 3, 30, 22, 0, 0, 0);
  const Instant to = addCalendar(from, 0, 0, 1);
  EXPECT_EQ(rfc3339(to), "2024-03-31T22:00:00Z");
  EXPECT_EQ(to.sec - from.sec, 24 * kHour);
  EXPECT_EQ(to.zone, nullptr);
}

TEST(CivilTime, DurationsMoveAlongTheTimeLineWithNanosecondCarry) {
  struct Case {
    Instant from;
    int64_t nanos;
    int64_t sec;
    int32_t nsec;
  };
  // For kMin, floorDiv by 1e9 gives -9223372037 s, and floorMod leaves 145224192 ns, keeping nsec
  // non-negative.
  const std::vector<Case> cases = {
      {{100, 0, nullptr}, -1, 99, 999999999},
      {{100, 999999999, nullptr}, 1, 101, 0},
      {{100, 500000000, nullptr}, 1700000000, 102, 200000000},
      {{100, 500000000, nullptr}, -1700000000, 98, 800000000},
      {{0, 0, nullptr}, 24 * kHour * 1000000000, 86400, 0},
      {{0, 0, nullptr}, kMin, -9223372037, 145224192},
      // Past the end of the second count the instant wraps around.
      {{kMax, 999999999, nullptr}, 1, kMin, 0},
  };
  for (const Case& c : cases) {
    const Instant to = addDuration(c.from, c.nanos);
    EXPECT_EQ(to.sec, c.sec) << c.from.sec << " + " << c.nanos;
    // The last case carries 999999999 + 1 ns into a second, and kMax + 1 wraps to kMin.
    EXPECT_EQ(to.nsec, c.nsec) << c.from.sec << " + " << c.nanos;
  }
}

TEST(CivilTime, ElapsedTimeIsSignedAndWraps) {
  const Instant a{100, 250, nullptr};
  const Instant b{102, 100, nullptr};
  // 2 s times 1e9, plus 100 - 250 ns, gives 1999999850. Swapping the arguments negates the result.
  EXPECT_EQ(elapsedNanos(a, b), 1999999850);
  EXPECT_EQ(elapsedNanos(b, a), -1999999850);
  EXPECT_EQ(elapsedNanos(a, a), 0);
  // Instants too far apart for a 64-bit nanosecond count give a wrapped but
  // fixed value.
  const Instant far{kMax, 0, nullptr};
  const Instant near{kMin, 0, nullptr};
  // 2^64 - 1 seconds wrap to -1 second.
  EXPECT_EQ(elapsedNanos(near, far), -1000000000);
  // kMin - kMax wraps to +1 second, the mirror of the case above.
  EXPECT_EQ(elapsedNanos(far, near), 1000000000);
}

// Equal sec and nsec with different zones compare neither after nor before. Order is decided by
// sec first, then nsec.
TEST_F(CivilTimeBerlin, AfterAndBeforeAreStrictAndIgnoreTheZone) {
  const Instant a{1000, 5, &berlin()};
  const Instant sameInUtc{1000, 5, nullptr};
  const Instant laterNanos{1000, 6, nullptr};
  const Instant laterSecond{1001, 0, &berlin()};
  EXPECT_FALSE(isAfter(a, sameInUtc));
  EXPECT_FALSE(isBefore(a, sameInUtc));
  EXPECT_FALSE(isAfter(a, a));
  EXPECT_TRUE(isBefore(a, laterNanos));
  EXPECT_TRUE(isAfter(laterNanos, a));
  EXPECT_TRUE(isBefore(laterNanos, laterSecond));
  EXPECT_FALSE(isAfter(laterNanos, laterSecond));
}

TEST_F(CivilTimeBerlin, TextFormsOfInstants) {
  struct Case {
    Instant t;
    const char* rfc;
    const char* date;
  };
  const Zone& z = berlin();
  // The 23:59:59.999999999 case shows that nanoseconds are dropped, not rounded. Years 0 and below
  // show four-digit padding behind a minus sign, and 10000 shows a fifth digit.
  const std::vector<Case> cases = {
      {makeLocal(2024, 3, 1, 0, 0, 0, 0, z), "2024-03-01T00:00:00+01:00", "2024-03-01"},
      {makeLocal(2024, 3, 31, 23, 59, 59, 999999999, z), "2024-03-31T23:59:59+02:00",
       "2024-03-31"},
      {makeUtc(2025, 1, 6, 8, 15, 0, 0), "2025-01-06T08:15:00Z", "2025-01-06"},
      {makeUtc(999, 1, 1, 0, 0, 0, 0), "0999-01-01T00:00:00Z", "0999-01-01"},
      {makeUtc(1, 1, 1, 0, 0, 0, 0), "0001-01-01T00:00:00Z", "0001-01-01"},
      {makeUtc(10000, 1, 3, 0, 0, 0, 0), "10000-01-03T00:00:00Z", "10000-01-03"},
      {makeUtc(0, 12, 31, 0, 0, 0, 0), "0000-12-31T00:00:00Z", "0000-12-31"},
      {makeUtc(-1, 6, 1, 0, 0, 0, 0), "-0001-06-01T00:00:00Z", "-0001-06-01"},
      {makeUtc(-12345, 6, 1, 0, 0, 0, 0), "-12345-06-01T00:00:00Z", "-12345-06-01"},
      // Local mean time +00:53:28 is written without its seconds.
      {makeLocal(1890, 1, 1, 12, 0, 0, 0, z), "1890-01-01T12:00:00+00:53", "1890-01-01"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rfc3339(c.t), c.rfc);
    EXPECT_EQ(dateText(c.t), c.date);
  }
}

// -3208 s divided by 60 truncates to -53 minutes, written as -00:53. Local midnight minus -3208 s
// is 00:53:28 UTC.
TEST(CivilTime, NegativeOffsetsAreCutTowardZeroToWholeMinutes) {
  // A zone with a single time type west of Greenwich, with seconds.
  Zone west;
  west.name = "Test/West";
  west.offsets = {-3208};
  west.changeTypes = {};
  west.changeTimes = {};
  // The later checks rely on a zone without change times reporting its single offset.
  ASSERT_EQ(lookupPeriod(west, 0).offset, -3208);
  EXPECT_EQ(rfc3339(makeLocal(2024, 1, 1, 0, 0, 0, 0, west)), "2024-01-01T00:00:00-00:53");
  EXPECT_EQ(makeLocal(2024, 1, 1, 0, 0, 0, 0, west).sec, makeUtc(2024, 1, 1, 0, 53, 28, 0).sec);
}

// 2024-03-31 and 2024-10-27 read back with the winter and summer offsets, because midnight lies
// before each 02:00 local change.
TEST_F(CivilTimeBerlin, DateTextsReadBackToLocalMidnight) {
  const Zone& z = berlin();
  struct Case {
    const char* text;
    const char* expected;  // nullptr: unreadable
  };
  // "10000-01-03" is a valid date prefix but 11 bytes long. "-024-01-01" has a minus sign followed
  // by only three year digits. Both are rejected.
  const std::vector<Case> cases = {
      {"2024-02-26", "2024-02-26T00:00:00+01:00"},
      {"2024-03-31", "2024-03-31T00:00:00+01:00"},
      {"2024-10-27", "2024-10-27T00:00:00+02:00"},
      {"2024-02-29", "2024-02-29T00:00:00+01:00"},
      {"2000-02-29", "2000-02-29T00:00:00+01:00"},
      {"0999-01-04", "0999-01-04T00:00:00+00:53"},
      {"9999-12-27", "9999-12-27T00:00:00+01:00"},
      {"2023-02-29", nullptr},
      {"2100-02-29", nullptr},
      {"2024-04-31", nullptr},
      {"2024-13-01", nullptr},
      {"2024-00-10", nullptr},
      {"2024-01-00", nullptr},
      {"2024-01-32", nullptr},
      {"10000-01-03", nullptr},
      {"999-01-04", nullptr},
      {"2024-1-01", nullptr},
      {"2024-01-1", nullptr},
      {"2024/01/01", nullptr},
      {"2024-01-01 ", nullptr},
      {" 2024-01-01", nullptr},
      {"+024-01-01", nullptr},
      {"2024-+1-01", nullptr},
      {"2024-01-0a", nullptr},
      {"-024-01-01", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    const std::optional<Instant> t = readDateText(c.text, z);
    if (c.expected == nullptr) {
      EXPECT_FALSE(t.has_value()) << '"' << c.text << '"';
    } else {
      ASSERT_TRUE(t.has_value()) << '"' << c.text << '"';
      EXPECT_EQ(rfc3339(*t), c.expected);
      EXPECT_EQ(t->zone, &z);
    }
  }
}

// About 3.65 million days divided by 37 gives roughly 98,700 steps, which the final bound checks.
TEST_F(CivilTimeBerlin, EveryWrittenDateOfYearsOneToNineThousandReadsBack) {
  // Every 37th local midnight from 0001-01-01 to 9999-12-31 (37 is coprime to
  // 7, so all weekdays and month positions occur).
  const Zone& z = berlin();
  int checked = 0;
  for (Instant t = makeLocal(1, 1, 1, 0, 0, 0, 0, z); readFields(t).year <= 9999;
       t = addCalendar(t, 0, 0, 37)) {
    const std::string text = dateText(t);
    // Years 1 to 9999 always write as four digits, so every text must be ten bytes, the only
    // length readDateText accepts.
    ASSERT_EQ(text.size(), 10u) << text;
    const std::optional<Instant> back = readDateText(text, z);
    ASSERT_TRUE(back.has_value()) << text;
    // Reading back must land on the same second, so midnight needs the offset in force on that
    // very date, for old local mean time too.
    ASSERT_EQ(back->sec, t.sec) << text;
    ASSERT_EQ(back->nsec, 0) << text;
    ++checked;
  }
  EXPECT_GT(checked, 98000);
}

TEST(CivilTime, AbsurdFieldsGiveFixedResultsWithoutFailing) {
  // Each row mixes extremes in different fields so that every wrapAdd, wrapMul and floorDiv path
  // sees overflow.
  const std::vector<std::vector<int64_t>> inputs = {
      {kMax, 12, 31, 23, 59, 59, 999999999},
      {kMax, kMax, kMax, kMax, kMax, kMax, kMax},
      {kMin, kMin, kMin, kMin, kMin, kMin, kMin},
      {kMin, 1, 1, 0, 0, 0, 0},
      {292277026596, 12, 4, 15, 30, 7, 0},
      {2024, 1, kMax, 0, 0, 0, 0},
      {2024, kMin, 1, 0, 0, 0, 0},
  };
  for (const std::vector<int64_t>& in : inputs) {
    // Building the instant twice and comparing shows the result is fixed, not merely non-crashing.
    const Instant a = makeUtc(in[0], in[1], in[2], in[3], in[4], in[5], in[6]);
    const Instant b = makeUtc(in[0], in[1], in[2], in[3], in[4], in[5], in[6]);
    EXPECT_EQ(a.sec, b.sec);
    EXPECT_EQ(a.nsec, b.nsec);
    EXPECT_GE(a.nsec, 0);
    EXPECT_LT(a.nsec, 1000000000);
    const CivilFields f = readFields(a);
    EXPECT_GE(f.month, 1);
    EXPECT_LE(f.month, 12);
    EXPECT_GE(f.day, 1);
    EXPECT_LE(f.day, 31);
    EXPECT_GE(weekdayIndex(f.weekday), 0);
    EXPECT_LE(weekdayIndex(f.weekday), 6);
    EXPECT_EQ(rfc3339(a), rfc3339(b));
    // Adding kMax to every calendar field overflows again inside addCalendar and must still give
    // identical texts.
    EXPECT_EQ(rfc3339(addCalendar(a, kMax, kMax, kMax)), rfc3339(addCalendar(b, kMax, kMax, kMax)));
  }
  // The extreme ends of the second count read as dates about 292 billion
  // years from 1970.
  EXPECT_EQ(rfc3339(Instant{kMax, 0, nullptr}), "292277026596-12-04T15:30:07Z");
  EXPECT_EQ(rfc3339(Instant{kMin, 0, nullptr}), "-292277022657-01-27T08:29:52Z");
}

TEST(CivilTime, NowCarriesTheZoneAndAValidNanosecond) {
  const Zone& z = utc();
  // The system clock's nanoseconds reach the instant through floorMod, so nsec stays in range.
  const Instant t = now(z);
  EXPECT_EQ(t.zone, &z);
  EXPECT_GE(t.nsec, 0);
  EXPECT_LT(t.nsec, 1000000000);
  // Assumes the machine clock reads a current date.
  EXPECT_GE(readFields(t).year, 2024);
}

}  // namespace
}  // namespace capacity::calendar

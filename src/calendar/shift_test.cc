/*
 * Tests the shift helpers: clock text reading, shift intervals on ordinary days and across the
 * 2024 Berlin clock changes, interval overlap, minute counting, break thresholds and day masks.
 * Most cases build an interval with buildShiftInterval, count its real minutes with
 * minutesBetween, take mandatoryBreak of that count and expect the paid minutes as the difference.
 * Cases that need the real Europe/Berlin rules use the ShiftBerlin fixture and are skipped when
 * that zone did not load; the UTC cases run on any host.
 */
#include "calendar/shift.h"
#include "calendar/test_zones.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace capacity::calendar {
namespace {

// Used only to write the nanosecond spans of the minute-count cases.
constexpr int64_t kNanosPerSecond = 1000000000;

// Inherits BerlinTest's SetUp, which skips the case unless the loaded zone is named Europe/Berlin.
class ShiftBerlin : public BerlinTest {};

// For unreadable text the expected h and m are 0, because hhmmToParts fills the parts only after
// every check has passed.
struct ClockCase {
  std::string text;
  bool ok;
  int64_t h, m;
};

TEST(ClockText, ReadsExactlyTwoDigitsColonTwoDigitsInRange) {
  const std::vector<ClockCase> cases = {
      {"00:00", true, 0, 0},
      {"08:00", true, 8, 0},
      {"14:01", true, 14, 1},
      {"23:59", true, 23, 59},
      {"19:05", true, 19, 5},
      {"24:00", false, 0, 0},
      {"12:60", false, 0, 0},
      {"99:99", false, 0, 0},
      {"7:30", false, 0, 0},
      {"08:00 ", false, 0, 0},
      {" 8:00", false, 0, 0},
      {"12-30", false, 0, 0},
      {"1230", false, 0, 0},
      {"12:3", false, 0, 0},
      {"", false, 0, 0},
      {"08:00:00", false, 0, 0},
      {"08.00", false, 0, 0},
      // Only the decimal digits count: these bytes would otherwise read as
      // 17:00, 10:00 and 23:00.
      {"0A:00", false, 0, 0},
      {"0::00", false, 0, 0},
      {"1=:00", false, 0, 0},
      {"00:0A", false, 0, 0},
      {"00:;0", false, 0, 0},
      {"0/:00", false, 0, 0},
      {"+1:00", false, 0, 0},
      {"-1:00", false, 0, 0},
      {std::string("0\0:00", 5), false, 0, 0},
      {"\xef\xbc\x91:00", false, 0, 0},  // a full-width digit one is three bytes
  };
  for (const ClockCase& c : cases) {
    // h and m are checked on failures too, so a partly parsed value left in the parts would show
    // up here.
    const ClockParts p = hhmmToParts(c.text);
    EXPECT_EQ(p.ok, c.ok) << '"' << c.text << '"';
    EXPECT_EQ(p.h, c.h) << '"' << c.text << '"';
    EXPECT_EQ(p.m, c.m) << '"' << c.text << '"';
  }
}

// One shift template with its expected real minutes, break and paid minutes.
struct ShiftRow {
  const char* start;
  const char* end;
  int64_t total, brk, paid;
};

// The same rows hold on any day without a clock change. For example, 22:00-06:00 builds an end
// that is not after the start, so the end moves one day: 480 minutes, break 30 (above 360, not
// above 540), 450 paid; 06:00-06:00 moves a whole day to 1440; 23:59-00:00 gives 1 minute.
void expectOrdinaryDay(const Instant& day, const Zone& zone) {
  const std::vector<ShiftRow> rows = {
      {"08:00", "14:00", 360, 0, 360},   {"08:00", "14:01", 361, 30, 331},
      {"08:00", "17:00", 540, 30, 510},  {"08:00", "17:01", 541, 45, 496},
      {"22:00", "06:00", 480, 30, 450},  {"06:00", "06:00", 1440, 45, 1395},
      {"00:00", "23:59", 1439, 45, 1394}, {"23:59", "00:00", 1, 0, 1},
  };
  for (const ShiftRow& r : rows) {
    const ShiftInterval s = buildShiftInterval(day, r.start, r.end, zone);
    ASSERT_TRUE(s.ok) << r.start << "-" << r.end;
    const int64_t total = minutesBetween(s.start, s.end);
    const int64_t brk = mandatoryBreak(total);
    EXPECT_EQ(total, r.total) << r.start << "-" << r.end;
    EXPECT_EQ(brk, r.brk) << r.start << "-" << r.end;
    EXPECT_EQ(total - brk, r.paid) << r.start << "-" << r.end;
    EXPECT_EQ(s.start.zone, &zone);
    EXPECT_EQ(s.end.zone, &zone);
  }
}

// One day under the summer offset and one under the winter offset give the same rows.
TEST_F(ShiftBerlin, OrdinaryDayLengthsBreaksAndPaidMinutes) {
  expectOrdinaryDay(makeLocal(2024, 5, 15, 0, 0, 0, 0, berlin()), berlin());
  expectOrdinaryDay(makeLocal(2024, 12, 4, 0, 0, 0, 0, berlin()), berlin());
}

TEST(ShiftUtc, OrdinaryDayLengthsBreaksAndPaidMinutesInUtc) {
  expectOrdinaryDay(makeLocal(2024, 5, 15, 0, 0, 0, 0, utc()), utc());
}

// startInstant and endInstant are the expected RFC 3339 texts of the built interval.
struct ChangeRow {
  int day;  // of the month
  int month;
  const char* start;
  const char* end;
  const char* startInstant;
  const char* endInstant;
  int64_t total, brk, paid;
};

// Expected values show how skipped and repeated clock times resolve: on 31 March 02:30 becomes
// 03:30+02:00, so an 03:00 end is before it and moves to 1 April, giving 1410 minutes. On 27
// October 02:30 resolves to +01:00, so 01:30-02:30 spans 120 real minutes.
TEST_F(ShiftBerlin, ShiftsAroundThe2024Changes) {
  const std::vector<ChangeRow> rows = {
      {30, 3, "22:00", "06:00", "2024-03-30T22:00:00+01:00", "2024-03-31T06:00:00+02:00", 420,
       30, 390},
      {31, 3, "00:00", "06:00", "2024-03-31T00:00:00+01:00", "2024-03-31T06:00:00+02:00", 300,
       0, 300},
      {26, 10, "22:00", "06:00", "2024-10-26T22:00:00+02:00", "2024-10-27T06:00:00+01:00", 540,
       30, 510},
      {27, 10, "00:00", "06:00", "2024-10-27T00:00:00+02:00", "2024-10-27T06:00:00+01:00", 420,
       30, 390},
      {30, 3, "22:00", "02:30", "2024-03-30T22:00:00+01:00", "2024-03-31T03:30:00+02:00", 270,
       0, 270},
      {31, 3, "22:00", "02:30", "2024-03-31T22:00:00+02:00", "2024-04-01T03:30:00+02:00", 330,
       0, 330},
      {31, 3, "02:30", "03:00", "2024-03-31T03:30:00+02:00", "2024-04-01T03:00:00+02:00", 1410,
       45, 1365},
      {31, 3, "02:00", "03:00", "2024-03-31T03:00:00+02:00", "2024-04-01T03:00:00+02:00", 1440,
       45, 1395},
      {31, 3, "00:00", "00:00", "2024-03-31T00:00:00+01:00", "2024-04-01T00:00:00+02:00", 1380,
       45, 1335},
      {27, 10, "01:30", "02:30", "2024-10-27T01:30:00+02:00", "2024-10-27T02:30:00+01:00", 120,
       0, 120},
      {27, 10, "00:00", "00:00", "2024-10-27T00:00:00+02:00", "2024-10-28T00:00:00+01:00", 1500,
       45, 1455},
  };
  for (const ChangeRow& r : rows) {
    const Instant day = makeLocal(2024, r.month, r.day, 0, 0, 0, 0, berlin());
    const ShiftInterval s = buildShiftInterval(day, r.start, r.end, berlin());
    const std::string label = std::to_string(r.month) + "/" + std::to_string(r.day) + " " +
                              r.start + "-" + r.end;
    ASSERT_TRUE(s.ok) << label;
    EXPECT_EQ(rfc3339(s.start), r.startInstant) << label;
    EXPECT_EQ(rfc3339(s.end), r.endInstant) << label;
    const int64_t total = minutesBetween(s.start, s.end);
    EXPECT_EQ(total, r.total) << label;
    EXPECT_EQ(mandatoryBreak(total), r.brk) << label;
    EXPECT_EQ(total - mandatoryBreak(total), r.paid) << label;
  }
}

// UTC has no changes, so the night shift is 480 minutes on both change weekends.
TEST(ShiftUtc, NightShiftAcrossTheChangeWeekendsIsOrdinaryInUtc) {
  for (int64_t d : {30, 31}) {
    for (int64_t m : {3, 10}) {
      const Instant day = makeLocal(2024, m, d, 0, 0, 0, 0, utc());
      const ShiftInterval s = buildShiftInterval(day, "22:00", "06:00", utc());
      ASSERT_TRUE(s.ok);
      const int64_t total = minutesBetween(s.start, s.end);
      EXPECT_EQ(total, 480) << m << "/" << d;
      EXPECT_EQ(mandatoryBreak(total), 30);
      EXPECT_EQ(total - mandatoryBreak(total), 450);
    }
  }
  const Instant day = makeLocal(2024, 3, 30, 0, 0, 0, 0, utc());
  const ShiftInterval s = buildShiftInterval(day, "22:00", "06:00", utc());
  EXPECT_EQ(rfc3339(s.start), "2024-03-30T22:00:00Z");
  EXPECT_EQ(rfc3339(s.end), "2024-03-31T06:00:00Z");
}

// One unreadable side is enough to make the interval not ok.
TEST(ShiftUtc, UnreadableClockTextsGiveNoInterval) {
  const Instant day = makeLocal(2024, 5, 15, 0, 0, 0, 0, utc());
  for (const auto& [start, end] : std::vector<std::pair<const char*, const char*>>{
           {"24:00", "06:00"}, {"08:00", "7:30"}, {"0A:00", "12:00"}, {"08:00", "1=:00"},
           {"", ""}}) {
    EXPECT_FALSE(buildShiftInterval(day, start, end, utc()).ok) << start << "-" << end;
  }
}

// The zero-nanosecond instant with no zone is read in UTC, where it is still 30 March, so the
// 08:00 start lands on 30 March even though the Berlin zone is passed.
TEST_F(ShiftBerlin, TheShiftDayIsReadInItsOwnZone) {
  // The same instant, read in UTC, is still 30 March: the shift is built on
  // that date, in the zone passed in.
  const Instant berlinMidnight = makeLocal(2024, 3, 31, 0, 0, 0, 0, berlin());
  const Instant sameInUtc{berlinMidnight.sec, 0, nullptr};
  const ShiftInterval s = buildShiftInterval(sameInUtc, "08:00", "09:00", berlin());
  ASSERT_TRUE(s.ok);
  EXPECT_EQ(rfc3339(s.start), "2024-03-30T08:00:00+01:00");
}

// Builds a zoneless instant straight from Unix seconds and nanoseconds, for cases below the
// resolution of makeUtc.
Instant at(int64_t sec, int32_t nsec = 0) { return Instant{sec, nsec, nullptr}; }

// The intervals are half-open: touching ends, empty intervals and reversed intervals all share no
// positive stretch, because the later start is not before the earlier end.
TEST(IntervalIntersects, StrictOverlapOnTheTimeLine) {
  const Instant h8 = makeUtc(2024, 5, 15, 8, 0, 0, 0);
  const Instant h10 = makeUtc(2024, 5, 15, 10, 0, 0, 0);
  const Instant h959 = makeUtc(2024, 5, 15, 9, 59, 0, 0);
  const Instant h12 = makeUtc(2024, 5, 15, 12, 0, 0, 0);
  struct Case {
    Instant aStart, aEnd, bStart, bEnd;
    bool expected;
    const char* what;
  };
  const std::vector<Case> cases = {
      {h8, h10, h10, h12, false, "touching at 10:00"},
      {h10, h12, h8, h10, false, "touching, other order"},
      {h8, h10, h959, h12, true, "one minute of overlap"},
      {h8, h12, h959, h10, true, "one inside the other"},
      {h8, h8, h8, h12, false, "empty interval at the other's start"},
      {h10, h10, h8, h12, false, "empty interval inside the other"},
      {h10, h8, h8, h12, false, "end before start"},
      {h8, h12, h8, h12, true, "the same interval"},
      {at(100, 5), at(200), at(100, 6), at(100, 7), true, "one nanosecond of overlap"},
      {at(100), at(100, 1), at(100, 1), at(200), false, "touching at a nanosecond"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(intervalIntersects(c.aStart, c.aEnd, c.bStart, c.bEnd), c.expected) << c.what;
  }
}

// minutesBetween splits the span into whole minutes and a remainder, both truncated toward zero:
// -90 s gives q = -1 and r = -30 s, so -1 plus -0.5 is -1.5, truncated to -1.
TEST(MinutesBetween, WholeMinutesOfRealTimeTruncatedTowardZero) {
  struct Case {
    int64_t nanos;
    int64_t minutes;
  };
  const std::vector<Case> cases = {
      {0, 0},
      {1, 0},
      {59 * kNanosPerSecond + 999999999, 0},
      {60 * kNanosPerSecond, 1},
      {89 * kNanosPerSecond, 1},
      {-90 * kNanosPerSecond, -1},
      {-59 * kNanosPerSecond, 0},
      {-60 * kNanosPerSecond, -1},
      {480 * 60 * kNanosPerSecond, 480},
      {1500 * 60 * kNanosPerSecond, 1500},
  };
  const Instant a = makeUtc(2024, 5, 15, 12, 0, 0, 0);
  for (const Case& c : cases) {
    EXPECT_EQ(minutesBetween(a, addDuration(a, c.nanos)), c.minutes) << c.nanos << " ns";
  }
  // From the later to the earlier instant the count is negative.
  const Instant b = makeUtc(2024, 5, 15, 20, 0, 0, 0);
  EXPECT_EQ(minutesBetween(a, b), 480);
  EXPECT_EQ(minutesBetween(b, a), -480);
  EXPECT_EQ(minutesBetween(a, a), 0);
  // The largest spans representable in nanoseconds still convert.
  EXPECT_EQ(minutesBetween(at(0), at(9223372036, 854775807)), 153722867);
  EXPECT_EQ(minutesBetween(at(9223372036, 854775807), at(0)), -153722867);
}

// Both thresholds are strict: 360 and 540 themselves stay in the lower band.
TEST(MandatoryBreak, ThresholdsAt360And540Minutes) {
  const std::vector<std::pair<int64_t, int64_t>> cases = {
      {std::numeric_limits<int64_t>::min(), 0},
      {-5, 0},
      {0, 0},
      {1, 0},
      {360, 0},
      {361, 30},
      {540, 30},
      {541, 45},
      {1440, 45},
      {std::numeric_limits<int64_t>::max(), 45},
  };
  for (const auto& [minutes, expected] : cases) {
    EXPECT_EQ(mandatoryBreak(minutes), expected) << minutes;
  }
}

// Each string lists the days in Weekday index order 0 to 6, matching bit n of the mask. The mask
// is cast to uint64 before testing, so -1 has all seven low bits set, and 256 + 4 keeps only bit
// 2.
TEST(MaskHasDay, OneBitPerWeekdayMondayFirst) {
  struct Case {
    int64_t mask;
    const char* days;  // which of Mon Tue Wed Thu Fri Sat Sun match, as 0/1
  };
  const std::vector<Case> cases = {
      {127, "1111111"},
      {31, "1111100"},   // Monday to Friday
      {96, "0000011"},   // weekend
      {64, "0000001"},   // Sunday only
      {1, "1000000"},    // Monday only
      {32, "0000010"},   // Saturday only
      {0, "0000000"},
      {128, "0000000"},  // bits from 128 upward play no part
      {256 + 4, "0010000"},
      {-1, "1111111"},   // a negative mask selects its low seven bits
      {-128, "0000000"},
      {std::numeric_limits<int64_t>::min(), "0000000"},
      {std::numeric_limits<int64_t>::max(), "1111111"},
  };
  for (const Case& c : cases) {
    for (int wd = 0; wd < 7; ++wd) {
      EXPECT_EQ(maskHasDay(c.mask, static_cast<Weekday>(wd)), c.days[wd] == '1')
          << "mask " << c.mask << " day " << weekdayName(static_cast<Weekday>(wd));
    }
  }
}

// The weekday comes from readFields of the zone's own midnight, so bit 6 (64) matches both change
// Sundays, and the weekday mask 31 matches neither.
TEST_F(ShiftBerlin, MaskMeetsTheWeekdayOfEveryLocalMidnight) {
  // 64 (Sunday) holds on the changeover Sundays read in the zone.
  for (const auto& [m, d] : std::vector<std::pair<int64_t, int64_t>>{{3, 31}, {10, 27}}) {
    const CivilFields f = readFields(makeLocal(2024, m, d, 0, 0, 0, 0, berlin()));
    EXPECT_TRUE(maskHasDay(64, f.weekday));
    EXPECT_FALSE(maskHasDay(31, f.weekday));
  }
}

}  // namespace
}  // namespace capacity::calendar

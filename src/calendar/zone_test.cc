#include "calendar/zone.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <sstream>
#include <span>
#include <string>
#include <unistd.h>
#include <vector>
#include "calendar/zone_testing.h"

namespace capacity::calendar {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// The host's Europe/Berlin

class HostBerlin : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kHostBerlin)) GTEST_SKIP() << "no " << kHostBerlin << " on this host";
    auto z = parseZoneFile(readFile(kHostBerlin), "Europe/Berlin");
    ASSERT_TRUE(z.has_value());
    zone = *z;
  }
  Zone zone;
};

struct PeriodCase {
  const char* what;
  int64_t at;
  int64_t offset;
  int64_t start;
  int64_t end;
};

void expectPeriods(const Zone& zone, std::span<const PeriodCase> cases) {
  for (const PeriodCase& c : cases) {
    const ZonePeriod p = lookupPeriod(zone, c.at);
    EXPECT_EQ(p.offset, c.offset) << c.what;
    EXPECT_EQ(p.start, c.start) << c.what;
    EXPECT_EQ(p.end, c.end) << c.what;
  }
}

// The periods around the changes of 2024, which the host file lists and a
// slim file derives from its footer rule.
const std::vector<PeriodCase>& periodsOf2024() {
  static const std::vector<PeriodCase> cases = {
      {"winter 2023/24", utc(2024, 1, 15), 3600, utc(2023, 10, 29, 1), utc(2024, 3, 31, 1)},
      {"just before spring 2024", utc(2024, 3, 31, 0, 59, 59), 3600, utc(2023, 10, 29, 1),
       utc(2024, 3, 31, 1)},
      {"spring change 2024", utc(2024, 3, 31, 1), 7200, utc(2024, 3, 31, 1), utc(2024, 10, 27, 1)},
      {"just before autumn 2024", utc(2024, 10, 27, 0, 59, 59), 7200, utc(2024, 3, 31, 1),
       utc(2024, 10, 27, 1)},
      {"autumn change 2024", utc(2024, 10, 27, 1), 3600, utc(2024, 10, 27, 1), utc(2025, 3, 30, 1)},
  };
  return cases;
}

TEST_F(HostBerlin, PeriodsAroundTheChangesOf2024AndBeforeStandardTime) {
  const int64_t firstChange = utc(1893, 3, 31, 23, 6, 32);  // 1893-04-01 00:00 local mean time
  const PeriodCase cases[] = {
      {"local mean time in 1800", utc(1800, 1, 1), 3208, kMin, firstChange},
      {"last second of local mean time", firstChange - 1, 3208, kMin, firstChange},
      {"earliest instant", kMin, 3208, kMin, firstChange},
  };
  expectPeriods(zone, cases);
  expectPeriods(zone, periodsOf2024());
}

TEST_F(HostBerlin, FooterRuleCarriesOnAfterTheListedChanges) {
  ASSERT_TRUE(zone.footer.has_value());
  EXPECT_EQ(zone.footer->stdOffset, 3600);
  EXPECT_EQ(zone.footer->dstOffset, 7200);
  // Year 2500: summer time from Sunday 28 March to Sunday 31 October.
  const PeriodCase cases[] = {
      {"new year 2500", utc(2500, 1, 1), 3600, utc(2499, 10, 25, 1), utc(2500, 3, 28, 1)},
      {"summer 2500", utc(2500, 7, 1), 7200, utc(2500, 3, 28, 1), utc(2500, 10, 31, 1)},
      {"autumn change 2500", utc(2500, 10, 31, 1), 3600, utc(2500, 10, 31, 1), utc(2501, 3, 27, 1)},
  };
  expectPeriods(zone, cases);
}

TEST_F(HostBerlin, DoubleSummerTimeOf1945) {
  const ZonePeriod p = lookupPeriod(zone, utc(1945, 6, 15));
  EXPECT_EQ(p.offset, 3 * 3600);
  EXPECT_LT(p.start, utc(1945, 6, 15));
  EXPECT_GT(p.end, utc(1945, 6, 15));
}

// ---------------------------------------------------------------------------
// A slim file compiled at test time: 2024 and 2500 come from the footer rule

class SlimBerlin : public ::testing::Test {
 protected:
  void SetUp() override {
    // A missing compiler fails rather than skips: a skipped test reads as a
    // pass in a CI log, and .ci/run installs it.
    ASSERT_EQ(access(kZic, X_OK), 0) << "no " << kZic << " on this host (Debian: libc-bin)";
    ASSERT_FALSE(dir.path.empty());
    ASSERT_TRUE(compileSlimBerlin(dir.path));
    auto z = parseZoneFile(readFile((dir.path / "zones/Europe/Berlin").string()), "Europe/Berlin");
    ASSERT_TRUE(z.has_value());
    zone = *z;
  }
  TempDir dir;
  Zone zone;
};

TEST_F(SlimBerlin, ListsNoChangeAfter1996AndCarriesTheEuRule) {
  ASSERT_FALSE(zone.changeTimes.empty());
  EXPECT_LT(zone.changeTimes.back(), utc(1997, 1, 1));
  ASSERT_TRUE(zone.footer.has_value());
  const FooterRule& f = *zone.footer;
  EXPECT_EQ(f.stdOffset, 3600);
  EXPECT_TRUE(f.hasDst);
  EXPECT_EQ(f.dstOffset, 7200);
  EXPECT_EQ(f.dstStart.kind, RuleDate::MonthWeekDay);
  EXPECT_EQ(f.dstStart.month, 3);
  EXPECT_EQ(f.dstStart.week, 5);
  EXPECT_EQ(f.dstStart.day, 0);
  EXPECT_EQ(f.dstStart.time, 2 * 3600);
  EXPECT_EQ(f.dstEnd.month, 10);
  EXPECT_EQ(f.dstEnd.time, 3 * 3600);
}

TEST_F(SlimBerlin, PeriodsOf2024And2500FromTheFooter) {
  const PeriodCase cases[] = {
      {"local mean time", utc(1890, 1, 1), 3208, kMin, utc(1893, 3, 31, 23, 6, 32)},
      {"new year 2500", utc(2500, 1, 1), 3600, utc(2499, 10, 25, 1), utc(2500, 3, 28, 1)},
      {"summer 2500", utc(2500, 7, 1), 7200, utc(2500, 3, 28, 1), utc(2500, 10, 31, 1)},
      // The last listed change (autumn 1996) opens the first footer period.
      {"winter 1996/97", utc(1996, 12, 1), 3600, utc(1996, 10, 27, 1), utc(1997, 3, 30, 1)},
  };
  expectPeriods(zone, cases);
  expectPeriods(zone, periodsOf2024());
}

TEST_F(SlimBerlin, FooterAgreesWithEveryChangeTheHostFileLists) {
  if (!fs::exists(kHostBerlin)) GTEST_SKIP() << "no " << kHostBerlin << " on this host";
  auto fat = parseZoneFile(readFile(kHostBerlin), "Europe/Berlin");
  ASSERT_TRUE(fat.has_value());
  int compared = 0;
  for (int64_t change : fat->changeTimes) {
    if (change < utc(1997, 1, 1)) continue;
    const ZonePeriod before = lookupPeriod(zone, change - 1);
    const ZonePeriod after = lookupPeriod(zone, change);
    EXPECT_EQ(before.end, change);
    EXPECT_EQ(after.start, change);
    EXPECT_EQ(before.offset, lookupPeriod(*fat, change - 1).offset) << change;
    EXPECT_EQ(after.offset, lookupPeriod(*fat, change).offset) << change;
    EXPECT_EQ(after.end, lookupPeriod(*fat, change).end) << change;
    ++compared;
  }
  EXPECT_GE(compared, 80);  // 1997 to 2037, two changes a year
}

// Walking from period to period: each period begins where the last one
// ended, holds its offset throughout, and the offsets alternate.
TEST_F(SlimBerlin, PeriodsTileTheTimeLineFrom1893To2600) {
  int64_t t = lookupPeriod(zone, utc(1980, 1, 1)).start;  // CET since April 1893
  ASSERT_EQ(t, utc(1893, 3, 31, 23, 6, 32));
  int64_t previousOffset = lookupPeriod(zone, t - 1).offset;
  int periods = 0;
  while (t < utc(2600, 1, 1)) {
    const ZonePeriod p = lookupPeriod(zone, t);
    ASSERT_EQ(p.start, t);
    ASSERT_GT(p.end, t);
    ASSERT_NE(p.offset, previousOffset) << t;
    ASSERT_EQ(lookupPeriod(zone, p.end - 1).offset, p.offset);
    ASSERT_EQ(lookupPeriod(zone, (p.start + p.end) / 2).start, p.start);
    previousOffset = p.offset;
    t = p.end;
    ++periods;
  }
  // CET until 1981, then summer and winter for each year up to 2599.
  EXPECT_EQ(periods, 1 + 2 * (2599 - 1981 + 1));
}

// ---------------------------------------------------------------------------
// Footer rules

struct FooterCase {
  const char* text;
  int64_t stdOffset;
  bool hasDst;
  int64_t dstOffset;
  RuleDate start;
  RuleDate end;
};

RuleDate mwd(int m, int w, int d, int64_t time = 7200) {
  return {RuleDate::MonthWeekDay, d, w, m, time};
}
RuleDate julian(int n, int64_t time = 7200) { return {RuleDate::JulianNoLeap, n, 0, 0, time}; }
RuleDate zeroBased(int n, int64_t time = 7200) { return {RuleDate::ZeroBasedDay, n, 0, 0, time}; }

TEST(FooterRule, ReadsTheFormsThatZoneFilesCarry) {
  const FooterCase cases[] = {
      {"CET-1CEST,M3.5.0,M10.5.0/3", 3600, true, 7200, mwd(3, 5, 0), mwd(10, 5, 0, 10800)},
      {"EST5EDT,M3.2.0,M11.1.0", -18000, true, -14400, mwd(3, 2, 0), mwd(11, 1, 0)},
      {"<+03>-3", 10800, false, 0, {}, {}},
      {"UTC0", 0, false, 0, {}, {}},
      {"<-03>+3", -10800, false, 0, {}, {}},
      {"IST-5:30", 19800, false, 0, {}, {}},
      {"XXX-0:53:28", 3208, false, 0, {}, {}},
      {"<+1030>-10:30<+11>-11,M10.1.0,M4.1.0", 37800, true, 39600, mwd(10, 1, 0),
       mwd(4, 1, 0)},
      {"NZST-12NZDT,M9.5.0,M4.1.0/3", 43200, true, 46800, mwd(9, 5, 0), mwd(4, 1, 0, 10800)},
      {"<-02>2<-01>,M3.5.0/-1,M10.5.0/0", -7200, true, -3600, mwd(3, 5, 0, -3600),
       mwd(10, 5, 0, 0)},
      {"IST-2IDT,M3.4.4/26,M10.5.0", 7200, true, 10800, mwd(3, 4, 4, 26 * 3600), mwd(10, 5, 0)},
      {"EST5EDT,0/0,J365/25", -18000, true, -14400, zeroBased(0, 0), julian(365, 25 * 3600)},
      {"AAA0BBB,J60/0,59/+0:30", 0, true, 3600, julian(60, 0), zeroBased(59, 1800)},
      {"AAA0BBB,J1/167,365/-167:59:59", 0, true, 3600, julian(1, 167 * 3600),
       zeroBased(365, -(167 * 3600 + 59 * 60 + 59))},
      {"AAA24BBB-24:59:59,M1.1.6,M12.5.6", -86400, true, 89999, mwd(1, 1, 6), mwd(12, 5, 6)},
  };
  for (const auto& c : cases) {
    auto r = parseFooterRule(c.text);
    ASSERT_TRUE(r.has_value()) << c.text;
    EXPECT_EQ(r->stdOffset, c.stdOffset) << c.text;
    EXPECT_EQ(r->hasDst, c.hasDst) << c.text;
    if (!c.hasDst) continue;
    EXPECT_EQ(r->dstOffset, c.dstOffset) << c.text;
    for (const auto& [got, want] : {std::pair{r->dstStart, c.start}, std::pair{r->dstEnd, c.end}}) {
      EXPECT_EQ(got.kind, want.kind) << c.text;
      EXPECT_EQ(got.day, want.day) << c.text;
      EXPECT_EQ(got.week, want.week) << c.text;
      EXPECT_EQ(got.month, want.month) << c.text;
      EXPECT_EQ(got.time, want.time) << c.text;
    }
  }
}

TEST(FooterRule, RefusesWhatIsNotATzString) {
  const char* bad[] = {
      "",                                 // nothing
      "CE-1",                             // name too short
      "<CE>-1",                           // quoted name too short
      "<C_T>-1",                          // character not allowed in <...>
      "<CET-1",                           // unclosed <
      "CET",                              // no offset
      "CET-",                             // sign without hours
      "CET25",                            // hours beyond 24
      "CET-1:60",                         // minutes beyond 59
      "CET-1:30:60",                      // seconds beyond 59
      "CET-001",                          // three-digit offset hours
      "CET-1CEST",                        // summer time without rules
      "CET-1CEST,M3.5.0",                 // one rule only
      "CET-1CEST,M3.5.0,",                // empty second rule
      "CET-1CEST,M0.5.0,M10.5.0",         // month 0
      "CET-1CEST,M13.5.0,M10.5.0",        // month 13
      "CET-1CEST,M3.0.0,M10.5.0",         // week 0
      "CET-1CEST,M3.6.0,M10.5.0",         // week 6
      "CET-1CEST,M3.5.7,M10.5.0",         // weekday 7
      "CET-1CEST,M3.5,M10.5.0",           // weekday missing
      "CET-1CEST,J0,J365",                // Julian day 0
      "CET-1CEST,J366,J365",              // Julian day 366
      "CET-1CEST,366,365",                // zero-based day 366
      "CET-1CEST,M3.5.0/168,M10.5.0",     // rule time beyond 167 hours
      "CET-1CEST,M3.5.0/,M10.5.0",        // empty rule time
      "CET-1CEST,M3.5.0,M10.5.0/3x",      // trailing junk
      "CET-1CEST,M3.5.0,M10.5.0,M11.1.0", // three rules
      "CET-1 CEST,M3.5.0,M10.5.0",        // space
      "CET-1CEST-,M3.5.0,M10.5.0",        // summer offset sign without hours
  };
  for (const char* text : bad) EXPECT_FALSE(parseFooterRule(text).has_value()) << text;
}

// Zones with a footer rule only, so that the rule alone answers.
Zone footerZone(const char* rule) {
  Zone z;
  z.name = "Test";
  auto r = parseFooterRule(rule);
  EXPECT_TRUE(r.has_value()) << rule;
  z.offsets = {r ? r->stdOffset : 0};
  z.footer = r;
  return z;
}

struct RuleCase {
  const char* rule;
  const char* what;
  int64_t at;
  int64_t offset;
  int64_t start;
  int64_t end;
};

TEST(FooterLookup, PeriodsOfRulesFromBothHemispheresAndOddDates) {
  const RuleCase cases[] = {
      // New Zealand: summer from the last Sunday of September to the first
      // Sunday of April, spanning the new year.
      {"NZST-12NZDT,M9.5.0,M4.1.0/3", "southern summer", utc(2024, 1, 15), 46800,
       utc(2023, 9, 23, 14), utc(2024, 4, 6, 14)},
      {"NZST-12NZDT,M9.5.0,M4.1.0/3", "southern winter", utc(2024, 6, 1), 43200,
       utc(2024, 4, 6, 14), utc(2024, 9, 28, 14)},
      {"NZST-12NZDT,M9.5.0,M4.1.0/3", "southern change", utc(2024, 9, 28, 14), 46800,
       utc(2024, 9, 28, 14), utc(2025, 4, 5, 14)},
      // Israel: the Friday before the last Sunday of March, written as the
      // fourth Thursday at 26:00.
      {"IST-2IDT,M3.4.4/26,M10.5.0", "time past midnight", utc(2024, 6, 1), 10800,
       utc(2024, 3, 29, 0), utc(2024, 10, 26, 23)},
      // Greenland: a change at -1:00, that is 23:00 on the Saturday.
      {"<-02>2<-01>,M3.5.0/-1,M10.5.0/0", "negative time", utc(2024, 6, 1), -3600,
       utc(2024, 3, 31, 1), utc(2024, 10, 27, 1)},
      // Julian day 60 is always 1 March; zero-based day 59 is 29 February in
      // a leap year and 1 March otherwise.
      {"AAA0BBB,J60/0,59/0", "leap day", utc(2024, 2, 29, 12), 0, utc(2024, 2, 28, 23),
       utc(2024, 3, 1)},
      {"AAA0BBB,J60/0,59/0", "common year", utc(2023, 3, 1), 3600, utc(2023, 3, 1),
       utc(2024, 2, 28, 23)},
      // Week 5 of a month with four such weekdays is the last one.
      {"CET-1CEST,M3.5.0,M10.5.0/3", "October 2024 has four Sundays", utc(2024, 10, 27, 1), 3600,
       utc(2024, 10, 27, 1), utc(2025, 3, 30, 1)},
  };
  for (const auto& c : cases) {
    const Zone z = footerZone(c.rule);
    const ZonePeriod p = lookupPeriod(z, c.at);
    EXPECT_EQ(p.offset, c.offset) << c.rule << ": " << c.what;
    EXPECT_EQ(p.start, c.start) << c.rule << ": " << c.what;
    EXPECT_EQ(p.end, c.end) << c.rule << ": " << c.what;
  }
}

TEST(FooterLookup, SummerTimeAllYearRound) {
  // Summer time begins on 1 January at 00:00 standard time and ends on
  // 31 December at 25:00 summer time: the same instant, so no standard time
  // remains.
  const Zone z = footerZone("EST5EDT,0/0,J365/25");
  for (int64_t t : {utc(2024, 1, 1, 5) - 1, utc(2024, 1, 1, 5), utc(2024, 7, 1),
                    utc(2025, 1, 1, 5) - 1, utc(2025, 1, 1, 5), utc(1900, 3, 1)}) {
    EXPECT_EQ(lookupPeriod(z, t).offset, -14400) << t;
  }
}

TEST(FooterLookup, RuleWithoutSummerTimeHoldsFromTheLastChange) {
  Zone z;
  z.name = "Test";
  z.changeTimes = {utc(2000, 1, 1), utc(2016, 9, 7)};
  z.changeTypes = {1, 2};
  z.offsets = {7200, 10800, 10800};
  z.footer = parseFooterRule("<+03>-3");
  const ZonePeriod p = lookupPeriod(z, utc(2500, 1, 1));
  EXPECT_EQ(p.offset, 10800);
  EXPECT_EQ(p.start, utc(2016, 9, 7));
  EXPECT_EQ(p.end, kMax);
}

TEST(FooterLookup, InstantsAtTheEndsOfTheTimeLine) {
  const Zone zones[] = {footerZone("CET-1CEST,M3.5.0,M10.5.0/3"),
                        footerZone("NZST-12NZDT,M9.5.0,M4.1.0/3"),
                        footerZone("AAA24BBB-24:59:59,J1/-167,365/167"), utcZone()};
  const int64_t instants[] = {kMin,      kMin + 1,  kMin + 86400 * 400LL, -(int64_t{1} << 62),
                              int64_t{1} << 62, kMax - 86400 * 400LL, kMax - 1, kMax};
  for (const Zone& z : zones) {
    for (int64_t t : instants) {
      const ZonePeriod p = lookupPeriod(z, t);
      EXPECT_LE(p.start, t);
      EXPECT_TRUE(t < p.end || p.end == kMax) << t;
      EXPECT_LT(p.offset < 0 ? -p.offset : p.offset, 26 * 3600);
    }
  }
}

// ---------------------------------------------------------------------------
// Parsing crafted files

}  // namespace
}  // namespace capacity::calendar

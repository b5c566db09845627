/*
 * Tests accumulateDemand over months in Europe/Berlin. Fixed cases check per-role, per-week and
 * total minutes and the data-issue list for weekday, holiday-variant, night and odd-count
 * templates. A slow day-by-day reference model is then compared with it on pseudo-random template
 * sets and on a set with many clock times. Each run builds the window, its week starts and the
 * holiday table, then passes them to accumulateDemand; the reference takes the same window and
 * week starts, so both index weeks alike. Expected values are paid minutes: the shift length less
 * calendar::mandatoryBreak, times the role count.
 */
#include "assessment/demand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include <string>

#include "calendar/month.h"
#include "calendar/shift.h"
#include "calendar/zone.h"

namespace capacity::assessment {
namespace {

using records::Holiday;
using records::RoleCount;
using records::ShiftTemplate;

// The data-issue texts in the order found, one per reference.
std::vector<std::string> issueTexts(const Demand& d) {
  // Each reference is mapped, in found order, to its text through distinct, so a text shared by
  // many shifts appears once per reference; at throws if a reference has no text.
  std::vector<std::string> texts;
  for (const uint32_t ref : d.issues.order) texts.push_back(d.issues.distinct.at(ref));
  return texts;
}

// Builds a non-holiday template named "T<id>". minWorkers defaults to 0, so once the template
// runs, any positive must count raises a data issue, as the night test shows.
ShiftTemplate shift(int64_t id, const char* start, const char* end, int64_t mask,
                    std::vector<RoleCount> must, std::vector<RoleCount> nice = {},
                    int64_t minWorkers = 0) {
  ShiftTemplate st;
  st.ZstID = id;
  st.ZstName = "T" + std::to_string(id);
  st.ZstStartTime = start;
  st.ZstEndTime = end;
  st.ZstDayMask = mask;
  st.ZstMinWorkers = minWorkers;
  st.MustHaveRoles = std::move(must);
  st.NiceToHaveRoles = std::move(nice);
  return st;
}

// A parent of nullopt makes a parentless holiday template, which the selection cases show runs
// every day whatever its mask.
ShiftTemplate holidayVariant(ShiftTemplate st, std::optional<int64_t> parent,
                             std::vector<int64_t> holidayIds) {
  st.ZstHolidayMode = true;
  st.ZstParentTemplateID = parent;
  st.HolidayIds = std::move(holidayIds);
  return st;
}

// May 2024 in Europe/Berlin: 31 days, 1 May a Wednesday; week keys
// 2024-04-29, 05-06, 05-13, 05-20, 05-27.
class May2024 : public testing::Test {
 protected:
  void SetUp() override {
    // Every expected number below rests on Berlin day lengths and clock changes, so the fixture
    // stops when the host cannot load that zone.
    ASSERT_EQ(zone.name, "Europe/Berlin") << "the host zone database is needed";
  }
  Demand run(const std::vector<ShiftTemplate>& templates, const std::vector<Holiday>& holidays = {},
             int64_t month = 5) {
    // The window of the given month of 2024; its week starts are the indices that reqMinutesInWeek
    // reads.
    const calendar::MonthWindow window =
        calendar::monthWindow(2024, month, zone, calendar::now(zone));
    const auto starts = calendar::weekStarts(window);
    return accumulateDemand(templates, calendar::buildHolidayTable(holidays), window, starts,
                            zone);
  }
  calendar::Zone zone = calendar::loadBerlin();
};

TEST_F(May2024, WeekdayTemplateFillsRolesAndWeeks) {
  // 08:00 to 16:00 is 480 minutes, 450 of them paid; mask 31 picks the 23 weekdays of May 2024, so
  // role 7 gets 2 x 450 x 23 = 20700 and role 9 gets 1 x 450 x 23 = 10350.
  const Demand d = run({shift(1, "08:00", "16:00", 31, {{7, 2}}, {{9, 1}}, 2)});
  EXPECT_EQ(reqMinutesOfRole(d, 7), 20700);
  EXPECT_EQ(niceMinutesOfRole(d, 9), 10350);
  // Week 0 holds only Wednesday 1 to Friday 3 May, so 2 x 450 x 3 = 2700; each later week has five
  // weekdays, so 4500.
  EXPECT_EQ(reqMinutesInWeek(d, 7, 0), 2700);
  for (size_t w = 1; w < 5; ++w) EXPECT_EQ(reqMinutesInWeek(d, 7, w), 4500) << w;
  EXPECT_EQ(d.totalReq, 20700);
  EXPECT_EQ(d.totalNice, 10350);
  // The must total of 2 equals minWorkers 2, so no issue is raised.
  EXPECT_TRUE(issueTexts(d).empty());
}

TEST_F(May2024, HolidayVariantDisplacesItsParentWhereverItIsListed) {
  const ShiftTemplate parent = shift(1, "08:00", "16:00", 31, {{7, 2}}, {{9, 1}}, 2);
  // The 10:00 to 14:00 variant pays all 240 minutes; on 1 May it replaces the parent's 2 x 450 =
  // 900, giving 20700 - 900 + 240 = 20040, and week 0 drops from 2700 to 2040.
  const ShiftTemplate variant =
      holidayVariant(shift(2, "10:00", "14:00", 0, {{7, 1}}, {}, 1), 1, {10});
  const std::vector<Holiday> mayDay = {{10, "fixed", 5, 1, 0}};
  // Both orders must give the same result, since a variant listed after its parent still displaces
  // it.
  for (const auto& templates : {std::vector{parent, variant}, std::vector{variant, parent}}) {
    const Demand d = run(templates, mayDay);
    EXPECT_EQ(reqMinutesOfRole(d, 7), 20040);
    EXPECT_EQ(reqMinutesInWeek(d, 7, 0), 2040);
  }
}

TEST_F(May2024, SelectionRulesForHolidayModeAndMasks) {
  const std::vector<Holiday> mayDay = {{10, "fixed", 5, 1, 0}};
  // Every case runs 09:00 to 12:00 (180 paid minutes) with one role-7 worker. Parentless runs all
  // 31 days (5580), the variant runs only on 1 May (180) and a mask of -1 runs all 31 days.
  struct Case {
    const char* what;
    ShiftTemplate st;
    int64_t role7Minutes;
  } cases[] = {
      {"parentless holiday template runs every day",
       holidayVariant(shift(5, "09:00", "12:00", 0, {{7, 1}}, {}, 1), std::nullopt, {}), 5580},
      {"variant with a parent but no holiday ids never runs",
       holidayVariant(shift(5, "09:00", "12:00", 127, {{7, 1}}, {}, 1), 1, {}), 0},
      {"variant runs on its holiday only, whatever its mask",
       holidayVariant(shift(5, "09:00", "12:00", 0, {{7, 1}}, {}, 1), 99, {10}), 180},
      {"ordinary template ignores parent and holiday ids",
       [] {
         // An ordinary template keeps to its mask 64 (Sundays) even with a parent and holiday ids
         // set.
         ShiftTemplate st = shift(5, "09:00", "12:00", 64, {{7, 1}}, {}, 1);
         st.ZstParentTemplateID = 1;
         st.HolidayIds = {10};
         return st;
       }(),
       180 * 4},  // the four Sundays of May 2024
      {"mask bits above Sunday select nothing", shift(5, "09:00", "12:00", 128, {{7, 1}}, {}, 1), 0},
      {"negative mask selects its low seven bits", shift(5, "09:00", "12:00", -1, {{7, 1}}, {}, 1),
       180 * 31},
      {"unreadable start time is never counted", shift(5, "8:00", "12:00", 127, {{7, 1}}), 0},  // no issue either
  };
  for (const Case& c : cases) {
    const Demand d = run({c.st}, mayDay);
    EXPECT_EQ(reqMinutesOfRole(d, 7), c.role7Minutes) << c.what;
    // The unreadable-start case has must 1 over minWorkers 0, yet raises no issue because a shift
    // that is not counted raises none.
    EXPECT_TRUE(issueTexts(d).empty()) << c.what;
  }
}

TEST_F(May2024, NightTemplateCountsInTheWeekOfItsStartAndReportsEveryShift) {
  // 22:00 to 06:00 is 480 minutes, 450 paid, every night of May: 31 x 450 = 13950 for role 7 and
  // twice that for role 8.
  ShiftTemplate night = shift(3, "22:00", "06:00", 127, {{7, 1}, {8, 2}});
  night.ZstName = "Night";
  const Demand d = run({night});
  EXPECT_EQ(reqMinutesOfRole(d, 7), 13950);
  EXPECT_EQ(reqMinutesOfRole(d, 8), 27900);
  EXPECT_EQ(reqMinutesInWeek(d, 7, 4), 450 * 5);  // 27 to 31 May, the last one in full
  // A must total of 3 over minWorkers 0 gives one reference per counted night, 31 in all, each to
  // one shared text.
  ASSERT_EQ(d.issues.order.size(), 31u);
  EXPECT_EQ(d.issues.distinct.size(), 1u) << "one text for the template, 31 references to it";
  for (const std::string& text : issueTexts(d)) {
    EXPECT_EQ(text,
              "Invalid template (auto-fixed): zst_id=3 name=Night has sum(must_have.count)=3 > "
              "min_workers=0 (cannot be satisfied). min_workers was bumped to sumMust.");
  }
  // October 2024: the night into 27 October lasts 540 minutes and pays 510.
  EXPECT_EQ(reqMinutesOfRole(run({night}, {}, 10), 7), 14010);
}

TEST_F(May2024, NonPositiveCountsAreSkippedAndNegativeMinimumCountsAsZero) {
  // The counts 0 and -1 of role 5 are skipped, role 6 is listed twice and minWorkers -3 is read as
  // 0; 08:00 to 12:00 pays 240 on each of four Mondays.
  ShiftTemplate st = shift(4, "08:00", "12:00", 1, {{5, 0}, {5, -1}, {6, 1}, {6, 1}}, {}, -3);
  const Demand d = run({st});
  // Role 5 never gains a row because only positive counts add roles.
  EXPECT_EQ(d.roleIndex.count(5), 0u);
  EXPECT_EQ(reqMinutesOfRole(d, 6), 2 * 240 * 4);  // listed twice, four Mondays
  ASSERT_FALSE(issueTexts(d).empty());
  // Only the two positive counts enter the sum, and the negative minimum shows as 0.
  EXPECT_NE(issueTexts(d)[0].find("sum(must_have.count)=2 > min_workers=0"), std::string::npos);
}

TEST_F(May2024, NiceOnlyRoleIsDemanded) {
  // A role with only nice counts still gets a row with zero required minutes; 08:00 to 10:00 on
  // four Mondays gives 480 nice minutes.
  const Demand d = run({shift(1, "08:00", "10:00", 1, {}, {{11, 1}})});
  EXPECT_EQ(d.roleIds, (std::vector<int64_t>{11}));
  EXPECT_EQ(reqMinutesOfRole(d, 11), 0);
  EXPECT_EQ(niceMinutesOfRole(d, 11), 120 * 4);
}

// The day loop as the rules state it, one day and one template at a time,
// with plain maps: the reference that the grouped, per-template computation
// of accumulateDemand must reproduce exactly.
struct Reference {
  std::vector<int64_t> roleIds;  // in order of first demand
  // Keyed by role id; a role absent here reads as zero in the comparisons.
  std::map<int64_t, int64_t> req, nice;
  // Keyed by role id and week index, where the index comes from matching week keys as text.
  std::map<std::pair<int64_t, size_t>, int64_t> reqWeek, niceWeek;
  int64_t totalReq = 0, totalNice = 0;
  // One text per counted shift whose sumMust exceeds minW, in day order, then template order.
  std::vector<std::string> issues;
};

Reference referenceDayLoop(const std::vector<ShiftTemplate>& templates,
                           const calendar::HolidayTable& table,
                           const calendar::MonthWindow& window,
                           const std::vector<calendar::Instant>& weekStarts) {
  Reference r;
  // Widens the intersection bound past window.end, so shifts that begin inside the window and run
  // past its end are kept.
  const calendar::Instant boundEnd = calendar::addDuration(window.end, 86400000000000LL);
  for (const calendar::Instant& day : calendar::windowDays(window)) {
    const calendar::Weekday dow = calendar::readFields(day).weekday;
    // The first pass collects parents displaced on this day by a variant whose holiday falls on
    // it; a separate pass makes the result independent of template order.
    std::set<int64_t> overridden;
    for (const ShiftTemplate& st : templates) {
      if (st.ZstHolidayMode && st.ZstParentTemplateID &&
          calendar::isHolidayDate(day, st.HolidayIds, table)) {
        overridden.insert(*st.ZstParentTemplateID);
      }
    }
    for (const ShiftTemplate& st : templates) {
      // Displacement goes by id, so with repeated ids one variant displaces every ordinary
      // template sharing that id.
      if (!st.ZstHolidayMode && overridden.count(st.ZstID)) continue;
      // A variant with a parent runs only on its listed holidays, whatever its mask; a parentless
      // holiday template passes here and, since the mask test applies only outside holiday mode,
      // runs every day.
      if (st.ZstHolidayMode && st.ZstParentTemplateID &&
          !calendar::isHolidayDate(day, st.HolidayIds, table)) {
        continue;
      }
      if (!st.ZstHolidayMode && !calendar::maskHasDay(st.ZstDayMask, dow)) continue;
      const calendar::ShiftInterval interval =
          calendar::buildShiftInterval(day, st.ZstStartTime, st.ZstEndTime, *window.start.zone);
      // Unreadable times, or an end not after the start, drop the shift without raising an issue.
      if (!interval.ok || !calendar::isAfter(interval.end, interval.start)) continue;
      if (!calendar::intervalIntersects(interval.start, interval.end, window.start, boundEnd)) continue;
      const int64_t total = calendar::minutesBetween(interval.start, interval.end);
      if (total < 1) continue;
      // The issue check comes after these skips, so dropped shifts never raise one.
      const int64_t paid = total - calendar::mandatoryBreak(total);
      if (paid < 1) continue;
      // A negative minimum counts as 0, and sumMust adds only positive counts.
      const int64_t minW = std::max<int64_t>(st.ZstMinWorkers, 0);
      int64_t sumMust = 0;
      for (const RoleCount& rc : st.MustHaveRoles) {
        if (rc.Count > 0) sumMust += rc.Count;
      }
      // The issue is recorded once per counted shift, which is why a nightly template yields one
      // reference per night.
      if (sumMust > minW) r.issues.push_back(dataIssueText(st, sumMust, minW));
      // The week is the one holding the interval's start, so a night is counted in the week it
      // began. A start whose Monday matches no week key leaves week at weekStarts.size(), an index
      // the comparisons never read.
      const std::string wk = calendar::dateText(calendar::weekStartMonday(interval.start));
      size_t week = 0;
      while (week < weekStarts.size() && calendar::dateText(weekStarts[week]) != wk) ++week;
      auto add = [&](const std::vector<RoleCount>& counts, bool required) {
        for (const RoleCount& rc : counts) {
          if (rc.Count <= 0) continue;
          // roleIds grows in first-demand order, must before nice within a template, and that
          // order is compared too.
          if (std::find(r.roleIds.begin(), r.roleIds.end(), rc.RoleID) == r.roleIds.end()) {
            r.roleIds.push_back(rc.RoleID);
          }
          (required ? r.req : r.nice)[rc.RoleID] += rc.Count * paid;
          (required ? r.reqWeek : r.niceWeek)[{rc.RoleID, week}] += rc.Count * paid;
          (required ? r.totalReq : r.totalNice) += rc.Count * paid;
        }
      };
      add(st.MustHaveRoles, true);
      add(st.NiceToHaveRoles, false);
    }
  }
  return r;
}

// Small pseudo-random department months: shared and unreadable clock times,
// times in the skipped and repeated hours, masks with stray bits, variants
// listed before and after their parents, parents and holidays that name
// nothing, repeated template ids, counts of zero and below.
std::vector<ShiftTemplate> randomTemplates(uint64_t seed) {
  // The seed is mixed once linearly; next then applies a xorshift step and reduces modulo n,
  // giving reproducible values in [0, n).
  uint64_t x = seed * 6364136223846793005ULL + 1442695040888963407ULL;
  auto next = [&](int64_t n) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    return static_cast<int64_t>(x % static_cast<uint64_t>(n));
  };
  static const char* kTimes[] = {"06:00", "14:00", "22:00", "00:00", "02:30",
                                 "02:00", "03:00", "23:59", "8:00",  "07:45"};
  static const int64_t kMasks[] = {31, 96, 127, 0, 1, 64, 128, -1, 255, 62};
  // Role ids close together, far apart, or at the ends of the 64-bit range.
  static const int64_t kSparse[] = {std::numeric_limits<int64_t>::min(), -1, 0, 1000000007,
                                    std::numeric_limits<int64_t>::max()};
  auto role = [&] {
    // r lies in [-2, 4]; seed mod 3 chooses plain small ids, multiples of 1000000007, or the
    // kSparse entry at (r + 2) % 5.
    const int64_t r = next(7) - 2;
    if (seed % 3 == 1) return r * 1000000007;
    if (seed % 3 == 2) return kSparse[(r + 2) % 5];
    return r;
  };
  std::vector<ShiftTemplate> out;
  // 3 to 16 templates per seed.
  const int64_t count = 3 + next(14);
  for (int64_t i = 0; i < count; ++i) {
    std::vector<RoleCount> must, nice;
    // Must counts range from -1 to 3 and nice counts from -1 to 2; minWorkers below ranges from -2
    // to 3.
    for (int64_t k = next(4); k > 0; --k) must.push_back({role(), next(5) - 1});
    for (int64_t k = next(3); k > 0; --k) nice.push_back({role(), next(4) - 1});
    // About one template in three takes an id from 0 to 3, which may repeat; the rest get 100 + i.
    ShiftTemplate st = shift(next(3) == 0 ? next(4) : 100 + i, kTimes[next(10)],
                             kTimes[next(10)], kMasks[next(10)], must, nice, next(6) - 2);
    // kind 0 makes a parentless holiday template; 1 and 2 make a variant whose parent is a small
    // id or 100 plus an index, with up to two holiday ids in 0 to 7; 3 leaves an ordinary template
    // with holiday ids; 4 and 5 stay plain.
    const int64_t kind = next(6);
    if (kind == 0) st = holidayVariant(st, std::nullopt, {});
    if (kind == 1 || kind == 2) {
      std::vector<int64_t> ids;
      for (int64_t k = next(3); k > 0; --k) ids.push_back(next(8));
      st = holidayVariant(st, next(4) == 0 ? next(4) : 100 + next(count), ids);
    }
    if (kind == 3) st.HolidayIds = {1, 2};  // ignored outside holiday mode
    out.push_back(st);
  }
  return out;
}

TEST(DayLoop, GroupedComputationMatchesTheDayByDayRules) {
  const calendar::Zone zone = calendar::loadBerlin();
  ASSERT_EQ(zone.name, "Europe/Berlin") << "the host zone database is needed";
  // Fixed and Easter-relative holidays, a 29 February that the 2021 window never reaches, and a
  // repeated id 3.
  const std::vector<Holiday> holidays = {
      {1, "easter_relative", 0, 0, -2}, {2, "easter_relative", 0, 0, 1},
      {3, "fixed", 5, 1, 0},            {4, "fixed", 10, 27, 0},
      {5, "fixed", 3, 31, 0},           {6, "easter_relative", 0, 0, 39},
      {7, "fixed", 2, 29, 0},           {3, "fixed", 5, 9, 0},  // replaces the first id 3
  };
  const calendar::HolidayTable table = calendar::buildHolidayTable(holidays);
  // March and October 2024 hold the Berlin clock changes; February 2021 has 28 days.
  const std::pair<int64_t, int64_t> months[] = {{2024, 3}, {2024, 5}, {2024, 10}, {2021, 2}};
  // 60 seeds times four months, each compared field by field; what names the failing seed and
  // month.
  for (uint64_t seed = 1; seed <= 60; ++seed) {
    const std::vector<ShiftTemplate> templates = randomTemplates(seed);
    for (const auto& [year, month] : months) {
      const calendar::MonthWindow window =
          calendar::monthWindow(year, month, zone, calendar::now(zone));
      const auto starts = calendar::weekStarts(window);
      const Demand d = accumulateDemand(templates, table, window, starts, zone);
      const Reference r = referenceDayLoop(templates, table, window, starts);
      const std::string what = "seed " + std::to_string(seed) + ", " + std::to_string(year) +
                               "-" + std::to_string(month);
      EXPECT_EQ(d.roleIds, r.roleIds) << what;
      EXPECT_EQ(d.totalReq, r.totalReq) << what;
      EXPECT_EQ(d.totalNice, r.totalNice) << what;
      EXPECT_EQ(issueTexts(d), r.issues) << what;
      for (const int64_t rid : r.roleIds) {
        EXPECT_EQ(reqMinutesOfRole(d, rid), r.req.count(rid) ? r.req.at(rid) : 0) << what;
        EXPECT_EQ(niceMinutesOfRole(d, rid), r.nice.count(rid) ? r.nice.at(rid) : 0) << what;
        // Week values are compared only at indices below starts.size().
        for (size_t w = 0; w < starts.size(); ++w) {
          const auto key = std::make_pair(rid, w);
          EXPECT_EQ(reqMinutesInWeek(d, rid, w), r.reqWeek.count(key) ? r.reqWeek.at(key) : 0)
              << what;
          EXPECT_EQ(niceMinutesInWeek(d, rid, w),
                    r.niceWeek.count(key) ? r.niceWeek.at(key) : 0)
              << what;
        }
      }
    }
  }
}

// More distinct clock times than the day loop keeps worked out at once: the
// shifts that drop out are worked out again, with the same result.
TEST(DayLoop, ManyDistinctClockTimes) {
  const calendar::Zone zone = calendar::loadBerlin();
  ASSERT_EQ(zone.name, "Europe/Berlin") << "the host zone database is needed";
  std::vector<ShiftTemplate> templates;
  // Formats minutes as HH:MM with hours taken modulo 24, so ends past midnight become next-day
  // clock times.
  auto clock = [](unsigned minutes) {
    const unsigned h = minutes / 60 % 24, m = minutes % 60;
    return std::string{static_cast<char>('0' + h / 10), static_cast<char>('0' + h % 10), ':',
                       static_cast<char>('0' + m / 10), static_cast<char>('0' + m % 10)};
  };
  for (int i = 0; i < 700; ++i) {
    // 37 and 1440 share no factor, so the 700 start times all differ; lengths run from 240 to 839
    // minutes.
    const unsigned start = static_cast<unsigned>(i * 37 % 1440);
    // Odd i gets a role count of 2 over minWorkers 1 and raises issues, so issue order is
    // exercised too.
    ShiftTemplate st = shift(i, "", "", i % 3 == 0 ? 127 : 31, {{i % 5, 1 + i % 2}}, {}, 1);
    st.ZstStartTime = clock(start);
    st.ZstEndTime = clock(start + 240 + static_cast<unsigned>(i * 53 % 600));
    templates.push_back(st);
  }
  // An empty holiday table, so only masks and clock times vary.
  const calendar::HolidayTable table;
  // The two months of 2024 with clock changes.
  for (const int64_t month : {3, 10}) {
    const calendar::MonthWindow window = calendar::monthWindow(2024, month, zone, calendar::now(zone));
    const auto starts = calendar::weekStarts(window);
    const Demand d = accumulateDemand(templates, table, window, starts, zone);
    const Reference r = referenceDayLoop(templates, table, window, starts);
    EXPECT_EQ(d.roleIds, r.roleIds);
    EXPECT_EQ(d.totalReq, r.totalReq);
    EXPECT_EQ(issueTexts(d), r.issues);
    for (const int64_t rid : r.roleIds) {
      for (size_t w = 0; w < starts.size(); ++w) {
        const auto key = std::make_pair(rid, w);
        EXPECT_EQ(reqMinutesInWeek(d, rid, w), r.reqWeek.count(key) ? r.reqWeek.at(key) : 0);
      }
    }
  }
}

}  // namespace
}  // namespace capacity::assessment

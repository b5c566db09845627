#include "assessment/demand.h"

#include <gtest/gtest.h>

#include "calendar/month.h"
#include "calendar/zone.h"

namespace capacity::assessment {
namespace {

using records::Holiday;
using records::RoleCount;
using records::ShiftTemplate;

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
    ASSERT_EQ(zone.name, "Europe/Berlin") << "the host zone database is needed";
  }
  Demand run(const std::vector<ShiftTemplate>& templates, const std::vector<Holiday>& holidays = {},
             int64_t month = 5) {
    const calendar::MonthWindow window =
        calendar::monthWindow(2024, month, zone, calendar::now(zone));
    const auto starts = calendar::weekStarts(window);
    return accumulateDemand(templates, calendar::buildHolidayTable(holidays), window, starts,
                            zone);
  }
  calendar::Zone zone = calendar::loadBerlin();
};

TEST_F(May2024, WeekdayTemplateFillsRolesAndWeeks) {
  const Demand d = run({shift(1, "08:00", "16:00", 31, {{7, 2}}, {{9, 1}}, 2)});
  EXPECT_EQ(reqMinutesOfRole(d, 7), 20700);
  EXPECT_EQ(niceMinutesOfRole(d, 9), 10350);
  EXPECT_EQ(reqMinutesInWeek(d, 7, 0), 2700);
  for (size_t w = 1; w < 5; ++w) EXPECT_EQ(reqMinutesInWeek(d, 7, w), 4500) << w;
  EXPECT_EQ(d.totalReq, 20700);
  EXPECT_EQ(d.totalNice, 10350);
  EXPECT_TRUE(d.issues.empty());
}

TEST_F(May2024, HolidayVariantDisplacesItsParentWhereverItIsListed) {
  const ShiftTemplate parent = shift(1, "08:00", "16:00", 31, {{7, 2}}, {{9, 1}}, 2);
  const ShiftTemplate variant =
      holidayVariant(shift(2, "10:00", "14:00", 0, {{7, 1}}, {}, 1), 1, {10});
  const std::vector<Holiday> mayDay = {{10, "fixed", 5, 1, 0}};
  for (const auto& templates : {std::vector{parent, variant}, std::vector{variant, parent}}) {
    const Demand d = run(templates, mayDay);
    EXPECT_EQ(reqMinutesOfRole(d, 7), 20040);
    EXPECT_EQ(reqMinutesInWeek(d, 7, 0), 2040);
  }
}

TEST_F(May2024, SelectionRulesForHolidayModeAndMasks) {
  const std::vector<Holiday> mayDay = {{10, "fixed", 5, 1, 0}};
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
    EXPECT_TRUE(d.issues.empty()) << c.what;
  }
}

TEST_F(May2024, NightTemplateCountsInTheWeekOfItsStartAndReportsEveryShift) {
  ShiftTemplate night = shift(3, "22:00", "06:00", 127, {{7, 1}, {8, 2}});
  night.ZstName = "Night";
  const Demand d = run({night});
  EXPECT_EQ(reqMinutesOfRole(d, 7), 13950);
  EXPECT_EQ(reqMinutesOfRole(d, 8), 27900);
  EXPECT_EQ(reqMinutesInWeek(d, 7, 4), 450 * 5);  // 27 to 31 May, the last one in full
  ASSERT_EQ(d.issues.size(), 31u);
  for (const std::string& text : d.issues) {
    EXPECT_EQ(text,
              "Invalid template (auto-fixed): zst_id=3 name=Night has sum(must_have.count)=3 > "
              "min_workers=0 (cannot be satisfied). min_workers was bumped to sumMust.");
  }
  // October 2024: the night into 27 October lasts 540 minutes and pays 510.
  EXPECT_EQ(reqMinutesOfRole(run({night}, {}, 10), 7), 14010);
}

TEST_F(May2024, NonPositiveCountsAreSkippedAndNegativeMinimumCountsAsZero) {
  ShiftTemplate st = shift(4, "08:00", "12:00", 1, {{5, 0}, {5, -1}, {6, 1}, {6, 1}}, {}, -3);
  const Demand d = run({st});
  EXPECT_EQ(d.roleIndex.count(5), 0u);
  EXPECT_EQ(reqMinutesOfRole(d, 6), 2 * 240 * 4);  // listed twice, four Mondays
  ASSERT_FALSE(d.issues.empty());
  EXPECT_NE(d.issues[0].find("sum(must_have.count)=2 > min_workers=0"), std::string::npos);
}

TEST_F(May2024, NiceOnlyRoleIsDemanded) {
  const Demand d = run({shift(1, "08:00", "10:00", 1, {}, {{11, 1}})});
  EXPECT_EQ(d.roleIds, (std::vector<int64_t>{11}));
  EXPECT_EQ(reqMinutesOfRole(d, 11), 0);
  EXPECT_EQ(niceMinutesOfRole(d, 11), 120 * 4);
}

}  // namespace
}  // namespace capacity::assessment

/*
 * Tests the rollup arithmetic: two-decimal rounding, clamped fractions, the capped score and
 * reserve targets. It also checks the overall coverages, which spend capacity on required,
 * optional and reserve demand in turn, and per-role shortfalls with FTE ceilings and their stable
 * order. demandOf builds a Demand by hand, so roleAssessments is checked without accumulateDemand.
 */
#include "assessment/rollup.h"

#include <gtest/gtest.h>

#include <limits>

namespace capacity::assessment {
namespace {

TEST(Rollup, Round2FollowsDoubleArithmetic) {
  struct Case {
    double in, out;
  } cases[] = {{0.125, 0.13},  {0.285, 0.28}, {250.0 / 2000, 0.13}, {57.0 / 200, 0.28},
               {0.5, 0.5},     {440.0 / 2080, 0.21}, {0.9999999999999999, 1}, {0, 0}};
  for (const Case& c : cases) EXPECT_EQ(round2(c.in), c.out) << c.in;
}

TEST(Rollup, PctSafeClampsAndTreatsEmptyDenominatorAsCovered) {
  // A non-positive denominator means there is nothing to cover, so coverage is full.
  EXPECT_EQ(pctSafe(5, 0), 1);
  EXPECT_EQ(pctSafe(5, -3), 1);
  EXPECT_EQ(pctSafe(-5, 10), 0);
  EXPECT_EQ(pctSafe(20, 10), 1);
  EXPECT_EQ(pctSafe(4800, 9600), 0.5);
}

TEST(Rollup, ScoreIsCappedWhileRequiredDemandIsShort) {
  // 0.6 + 0.3 + 0.1 summed in double gives 0.9999999999999999, not 1.
  EXPECT_EQ(score(1, 1, 1), 0.9999999999999999);
  // A base of 0.3 + 0.3 = 0.6 exceeds the cap of 0.6 x 0.5 = 0.3, so both cases give 0.3.
  EXPECT_EQ(score(0.5, 1, 0), 0.3);
  EXPECT_EQ(score(0.5, 0, 0), 0.3);
  EXPECT_EQ(score(1, 1, 440.0 / 2080), (0.6 + 0.3) + 0.1 * (440.0 / 2080));
}

TEST(Rollup, ReserveTargetRoundsHalfAwayAndRejectsUnrepresentableProducts) {
  // 4 x 0.1 rounds to 0, and 5 x 0.1 = 0.5 rounds away from zero to 1.
  EXPECT_EQ(reserveTargetMinutes(4, 0.1), 0);
  EXPECT_EQ(reserveTargetMinutes(5, 0.1), 1);
  EXPECT_EQ(reserveTargetMinutes(20800, 0.1), 2080);
  EXPECT_EQ(reserveTargetMinutes(100, 0), 0);
  // A product of 1e302 does not fit 64 bits and NaN is not a number; only non-positivity is
  // asserted.
  EXPECT_LE(reserveTargetMinutes(100, 1e300), 0);
  EXPECT_LE(reserveTargetMinutes(100, std::numeric_limits<double>::quiet_NaN()), 0);
}

// Capacity serves required demand first, then optional demand, then the
// reserve; each coverage and the score are rounded to two decimals.
TEST(Rollup, OverallValuesServeRequiredThenOptionalThenTheReserve) {
  // February case: demand 20800 leaves 440 of 21240 against a 2080 target, so reserve coverage is
  // 0.21 and the score 0.9 + 0.021 rounds to 0.92. In the 1500 case, 500 is left for 1000 optional
  // minutes, giving 0.5 and 0.75.
  struct Case {
    const char* what;
    int64_t req, nice, cap;
    double reserveFraction;
    records::Overall expected;
  } cases[] = {
      {"the february-2021 example: 440 minutes left for a 2080-minute reserve target",
       18000, 2800, 21240, 0.1, {1, 1, 0.21, 0.92}},
      {"a required shortfall caps the score at 0.6 times the required coverage",
       9600, 0, 4800, 0.1, {0.5, 1, 0, 0.3}},
      {"no demand at all: everything is covered", 0, 0, 0, 0.1, {1, 1, 1, 1}},
      {"optional demand gets only what required demand leaves",
       1000, 1000, 1500, 0.1, {1, 0.5, 0, 0.75}},
      {"the reserve gets only what both leave: 60 of a 200-minute target",
       1000, 1000, 2060, 0.1, {1, 1, 0.3, 0.93}},
      {"capacity beyond everything covers the reserve once, not more",
       1000, 1000, 10000, 0.1, {1, 1, 1, 1}},
      {"a reserve fraction of 0 has no target, so the reserve is covered",
       1000, 0, 500, 0, {0.5, 1, 1, 0.3}},
  };
  for (const Case& c : cases) {
    const records::Overall o = overallValues(c.req, c.nice, c.cap, c.reserveFraction);
    EXPECT_EQ(o.RequiredCoveragePct, c.expected.RequiredCoveragePct) << c.what;
    EXPECT_EQ(o.NiceCoveragePct, c.expected.NiceCoveragePct) << c.what;
    EXPECT_EQ(o.ReserveCoveragePct, c.expected.ReserveCoveragePct) << c.what;
    EXPECT_EQ(o.ProgressScore, c.expected.ProgressScore) << c.what;
  }
}

// Rows follow list order and roleIndex maps each id to its row. Each week gets the total divided
// by weeks, truncated, so weekly rows can sum to less than the totals.
Demand demandOf(const std::vector<std::tuple<int64_t, int64_t, int64_t>>& roleReqNice,
                size_t weeks) {
  Demand d;
  d.weekCount = weeks;
  for (const auto& [role, req, nice] : roleReqNice) {
    d.roleIndex[role] = d.roleIds.size();
    d.roleIds.push_back(role);
    d.reqByRole.push_back(req);
    d.niceByRole.push_back(nice);
    for (size_t w = 0; w < weeks; ++w) {
      d.reqByRoleWeek.push_back(req / static_cast<int64_t>(weeks));
      d.niceByRoleWeek.push_back(nice / static_cast<int64_t>(weeks));
    }
    d.totalReq += req;
    d.totalNice += nice;
  }
  return d;
}

TEST(Rollup, RoleAssessmentsOfTheFebruary2021Example) {
  // Role 3 needs 6000 against 4800, so it is 1200 short with nothing left for its 800 optional.
  // Role 1 (4000 of 4620) and role 2 (8000 plus 2000 of 11820) are short by nothing.
  const Demand d = demandOf({{2, 8000, 2000}, {1, 4000, 0}, {3, 6000, 800}}, 4);
  Capacity cap;
  cap.perWeekByRole = {1155, 2955, 1200};
  cap.byRole = {4620, 11820, 4800};
  cap.totalCap = 21240;
  const auto roles = roleAssessments(d, {1, 2, 3}, cap);
  ASSERT_EQ(roles.size(), 3u);
  // Role 3 is short by 2000 minutes and comes first; 1 and 2 keep id order.
  EXPECT_EQ(roles[0].RoleId, 3);
  EXPECT_EQ(roles[0].RequiredShortfallMinutes, 1200);
  EXPECT_EQ(roles[0].NiceShortfallMinutes, 800);
  // 1200 and 800 each round up to one FTE, and their unrounded sum of 2000 still fits one.
  EXPECT_EQ(roles[0].FTENeededForRequired, 1);
  EXPECT_EQ(roles[0].FTENeededForNice, 1);
  EXPECT_EQ(roles[0].FTENeededTotal, 1);
  EXPECT_EQ(roles[1].RoleId, 1);
  EXPECT_EQ(roles[2].RoleId, 2);
  EXPECT_EQ(roles[2].NiceShortfallMinutes, 0);
}

TEST(Rollup, FteCeilingsOfExactMultiplesAndTheUnroundedTotal) {
  // 2310 minutes is one FTE and 2311 needs two. In the last case capacity 1200 covers the required
  // 1000 and leaves 200 for 500 optional, 300 short, one FTE.
  struct Case {
    int64_t req, nice, cap;
    double fteReq, fteNice, fteTotal;
  } cases[] = {
      {2310, 0, 0, 1, 0, 1},     {2311, 0, 0, 2, 0, 2},  {4800, 0, 0, 3, 0, 3},
      {1200, 800, 0, 1, 1, 1},   {0, 500, 0, 0, 1, 1},   {1000, 500, 1200, 0, 1, 1},
  };
  for (const Case& c : cases) {
    const Demand d = demandOf({{1, c.req, c.nice}}, 1);
    Capacity cap;
    cap.perWeekByRole = {c.cap};
    cap.byRole = {c.cap};
    cap.totalCap = c.cap;
    const auto roles = roleAssessments(d, {1}, cap);
    EXPECT_EQ(roles[0].FTENeededForRequired, c.fteReq) << c.req;
    EXPECT_EQ(roles[0].FTENeededForNice, c.fteNice) << c.req;
    EXPECT_EQ(roles[0].FTENeededTotal, c.fteTotal) << c.req;
  }
}

// Multiples of 3 are short 500 and come first; the stable sort keeps ties in roleList order,
// ascending here.
TEST(Rollup, EqualShortfallsKeepAscendingRoleIdBeyondTwelveRoles) {
  std::vector<std::tuple<int64_t, int64_t, int64_t>> rows;
  std::vector<int64_t> roleList;
  for (int64_t r = 1; r <= 30; ++r) {
    rows.emplace_back(r, r % 3 == 0 ? 500 : 100, 0);
    roleList.push_back(r);
  }
  const Demand d = demandOf(rows, 1);
  Capacity cap;
  cap.perWeekByRole.assign(30, 0);
  cap.byRole.assign(30, 0);
  const auto roles = roleAssessments(d, roleList, cap);
  std::vector<int64_t> order;
  for (const auto& r : roles) order.push_back(r.RoleId);
  std::vector<int64_t> expected;
  for (int64_t r = 3; r <= 30; r += 3) expected.push_back(r);
  for (int64_t r = 1; r <= 30; ++r) {
    if (r % 3 != 0) expected.push_back(r);
  }
  EXPECT_EQ(order, expected);
}

}  // namespace
}  // namespace capacity::assessment

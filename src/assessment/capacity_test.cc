#include "assessment/capacity.h"

#include <gtest/gtest.h>

#include <limits>

namespace capacity::assessment {
namespace {

TEST(Capacity, WeeklyHoursBecomeMinuteTargets) {
  struct Case {
    double hours;
    int64_t minutes;
  } cases[] = {
      {38.5, 2310},   {40, 2400},      {37.51, 2251},    {0.125, 8},
      {-0.125, 2310}, {0, 2310},       {0.005, 2310},    {0.00833, 2310},  // 0.4998 min
      {0.0084, 1},    {1.54e17, 2310}, {1e300, 2310},
      {std::numeric_limits<double>::infinity(), 2310},
      {std::numeric_limits<double>::quiet_NaN(), 2310},
  };
  for (const Case& c : cases) EXPECT_EQ(weeklyTargetMinutes(c.hours), c.minutes) << c.hours;
}

TEST(Capacity, EvenShareRoundsHalfAwayFromZero) {
  struct Case {
    int64_t target;
    size_t roles;
    int64_t share;
  } cases[] = {{2310, 4, 578}, {1000, 3, 333}, {1, 3, 0}, {2310, 2, 1155}, {2310, 1, 2310}};
  for (const Case& c : cases) EXPECT_EQ(evenShare(c.target, c.roles), c.share);
}

TEST(Capacity, EmployeesWithDuplicateRolesAndUsersListedTwice) {
  records::User u1{0, "U1", {2, 1, 2}, 38.5};
  records::User u2{0, "U2", {3, 7}, 20};
  records::User noRoles{0, "none", {}, 40};
  const std::vector<Emp> emps = {makeEmp(u1), makeEmp(u1), makeEmp(u2), makeEmp(noRoles)};
  EXPECT_EQ(emps[0].Roles, (std::vector<int64_t>{1, 2}));

  // Roles 1, 2 and 3 received demand; role 7 did not.
  const Capacity cap = distributeCapacity(emps, {1, 2, 3}, 4);
  EXPECT_EQ(cap.perWeekByRole, (std::vector<int64_t>{2310, 2310, 1200}));
  EXPECT_EQ(cap.byRole, (std::vector<int64_t>{9240, 9240, 4800}));
  EXPECT_EQ(cap.totalCap, (2310 + 2310 + 1200) * 4);
}

TEST(Capacity, SharesOverFourRolesCanExceedTheTarget) {
  const Capacity cap = distributeCapacity({makeEmp({0, "", {1, 2, 3, 4}, 38.5})}, {1, 2, 3, 4}, 5);
  EXPECT_EQ(cap.perWeekByRole, (std::vector<int64_t>{578, 578, 578, 578}));
  EXPECT_EQ(cap.totalCap, 2312 * 5);
}

TEST(Capacity, NoEligibleRolesGiveNoCapacity) {
  const Capacity cap = distributeCapacity({makeEmp({0, "", {}, 0})}, {5}, 4);
  EXPECT_EQ(cap.byRole, (std::vector<int64_t>{0}));
  EXPECT_EQ(cap.totalCap, 0);
}

TEST(Capacity, NegativeAndZeroRoleIdsAreOrdinaryRoles) {
  const Capacity cap = distributeCapacity({makeEmp({0, "", {0, -3}, 10})}, {-3, 0}, 4);
  EXPECT_EQ(cap.perWeekByRole, (std::vector<int64_t>{300, 300}));
}

}  // namespace
}  // namespace capacity::assessment

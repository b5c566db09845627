/*
 * Checks the capacity rules: how weekly hours become minute targets, how a target is split evenly,
 * and that distributeUserCapacity matches a plain reference model. The model builds one Emp per
 * user, holding its distinct sorted roles, and walks every week and every employee. That tests the
 * production path against simple sorting and binary search: its role table, its marking of
 * repeated roles, its reading from both users and roster, and its once-a-week-then-multiply
 * shortcut. capacityOfUsers passes an empty roster, so the rule tests can feed in users alone.
 */
#include "assessment/capacity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace capacity::assessment {
namespace {

// --- Reference model: one employee record per user, as the rules read ----

// The employee capacity record: the distinct role ids a user holds,
// ascending, and the weekly target in minutes.
struct Emp {
  std::vector<int64_t> Roles;
  int64_t WeeklyTargetMins = 0;
};

// Sorting and then unique drop repeated role ids, so {2, 1, 2} becomes {1, 2}. The binary_search
// in distributeCapacity needs this ascending order.
Emp makeEmp(const records::User& user) {
  Emp e;
  e.Roles = user.Roles;
  std::sort(e.Roles.begin(), e.Roles.end());
  e.Roles.erase(std::unique(e.Roles.begin(), e.Roles.end()), e.Roles.end());
  e.WeeklyTargetMins = weeklyTargetMinutes(user.RequiredHoursPerWeek);
  return e;
}

// For every week and every employee, the even share of the weekly target
// goes to each demanded role the employee holds.
Capacity distributeCapacity(const std::vector<Emp>& emps, const std::vector<int64_t>& roleList,
                            size_t weekCount) {
  Capacity cap;
  cap.perWeekByRole.assign(roleList.size(), 0);
  cap.byRole.assign(roleList.size(), 0);
  // Every week is summed rather than multiplied. perWeekByRole takes only week 0, while byRole and
  // totalCap add up all weeks, which must equal the production multiplication by weekCount.
  for (size_t week = 0; week < weekCount; ++week) {
    for (const Emp& e : emps) {
      std::vector<size_t> eligible;
      // Each roleList entry is tested once against the employee's roles, so eligible follows
      // roleList order and a role never counts twice.
      for (size_t i = 0; i < roleList.size(); ++i) {
        if (std::binary_search(e.Roles.begin(), e.Roles.end(), roleList[i])) eligible.push_back(i);
      }
      if (eligible.empty()) continue;
      const int64_t share = evenShare(e.WeeklyTargetMins, eligible.size());
      for (const size_t i : eligible) {
        if (week == 0) cap.perWeekByRole[i] += share;
        cap.byRole[i] += share;
        cap.totalCap += share;
      }
    }
  }
  return cap;
}

// The run's function on a list of users alone.
Capacity capacityOfUsers(const std::vector<records::User>& users,
                         const std::vector<int64_t>& roleList, size_t weekCount) {
  return distributeUserCapacity(users, records::UserRoster{}, roleList, weekCount);
}

// --- The rules -------------------------------------------------------------

TEST(Capacity, WeeklyHoursBecomeMinuteTargetsRoundedHalfAwayFromZero) {
  // The cases at and above 2^63 minutes, infinity and NaN are all expected to give the default
  // week of 2310 minutes, as are zero, negative and sub-half-minute hours.
  constexpr double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    double hours;
    int64_t minutes;
  } cases[] = {
      {"the full-time week", 38.5, 2310},
      {"whole hours", 40, 2400},
      {"37.51 hours are 2250.6 minutes", 37.51, 2251},
      {"an eighth of an hour", 0.125, 8},
      {"0.525 minutes round up", 0.00875, 1},
      {"exactly half a minute rounds up", 1.0 / 120, 1},
      {"1.5 minutes", 0.025, 2},
      {"2.5 minutes after the product's rounding", 0.041666666666666664, 3},
      {"0.504 minutes", 0.0084, 1},
      {"0.4998 minutes round to 0: the default week", 0.00833, 2310},
      {"0.3 minutes round to 0: the default week", 0.005, 2310},
      {"zero hours: the default week", 0, 2310},
      {"negative hours: the default week", -0.125, 2310},
      {"above 2^52 every double is whole", 75059993789509.0, 4503599627370540},
      {"1.54e17 hours are 2^63 minutes and more: the default week", 1.54e17, 2310},
      {"just at 2^63 minutes: the default week", 1.5372286728091292e17, 2310},
      {"1e300 hours: the default week", 1e300, 2310},
      {"infinite hours: the default week", kInf, 2310},
      {"not a number: the default week", std::numeric_limits<double>::quiet_NaN(), 2310},
  };
  for (const Case& c : cases) EXPECT_EQ(weeklyTargetMinutes(c.hours), c.minutes) << c.what;
}

TEST(Capacity, EvenShareRoundsHalfAwayFromZero) {
  struct Case {
    const char* what;
    int64_t target;
    size_t roles;
    int64_t share;
  } cases[] = {
      {"one role takes the whole week", 2310, 1, 2310},
      {"two roles split it exactly", 2310, 2, 1155},
      {"577.5 rounds up", 2310, 4, 578},
      {"333.33 rounds down", 1000, 3, 333},
      {"2.5 rounds up", 5, 2, 3},
      {"3.5 rounds up", 7, 2, 4},
      {"0.5 rounds up", 1, 2, 1},
      {"0.33 rounds to nothing", 1, 3, 0},
      {"0.25 rounds to nothing", 1, 4, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(evenShare(c.target, c.roles), c.share) << c.what;
}

TEST(Capacity, EmployeesWithDuplicateRolesAndUsersListedTwice) {
  records::User u1{0, "U1", {2, 1, 2}, 38.5};
  records::User u2{0, "U2", {3, 7}, 20};
  records::User noRoles{0, "none", {}, 40};
  EXPECT_EQ(makeEmp(u1).Roles, (std::vector<int64_t>{1, 2}));

  // Roles 1, 2 and 3 received demand; role 7 did not.
  const Capacity cap = capacityOfUsers({u1, u1, u2, noRoles}, {1, 2, 3}, 4);
  // U1 is listed twice and splits 2310 over roles 1 and 2 at 1155 each, so each of those roles
  // gets 2310. U2 holds only role 3 of the list, so 20 hours give it 1200 minutes. The user with
  // no roles adds nothing.
  EXPECT_EQ(cap.perWeekByRole, (std::vector<int64_t>{2310, 2310, 1200}));
  EXPECT_EQ(cap.byRole, (std::vector<int64_t>{9240, 9240, 4800}));
  EXPECT_EQ(cap.totalCap, (2310 + 2310 + 1200) * 4);
}

TEST(Capacity, SharesOverFourRolesCanExceedTheTarget) {
  // 2310 over 4 roles is 577.5, which rounds to 578, so the four shares add up to 2312 a week, two
  // minutes above the target.
  const Capacity cap = capacityOfUsers({{0, "", {1, 2, 3, 4}, 38.5}}, {1, 2, 3, 4}, 5);
  EXPECT_EQ(cap.perWeekByRole, (std::vector<int64_t>{578, 578, 578, 578}));
  EXPECT_EQ(cap.totalCap, 2312 * 5);
}

TEST(Capacity, NoEligibleRolesGiveNoCapacity) {
  // Zero hours still turn into the default week, but with no eligible role nothing is added
  // anywhere.
  const Capacity cap = capacityOfUsers({{0, "", {}, 0}}, {5}, 4);
  EXPECT_EQ(cap.byRole, (std::vector<int64_t>{0}));
  EXPECT_EQ(cap.totalCap, 0);
}

TEST(Capacity, NegativeAndZeroRoleIdsAreOrdinaryRoles) {
  // Ids -3 and 0 span 3, which is under 4 times the two roles, so they take the direct table with
  // minId -3. Ten hours are 600 minutes, split 300 each.
  const Capacity cap = capacityOfUsers({{0, "", {0, -3}, 10}}, {-3, 0}, 4);
  EXPECT_EQ(cap.perWeekByRole, (std::vector<int64_t>{300, 300}));
}

// The capacity straight from the input records (a list of users and a roster)
// is the capacity of their employee records, user for user.
TEST(Capacity, UsersAndRosterGiveTheCapacityOfTheirEmployeeRecords) {
  const std::vector<records::User> users = {
      {0, "", {2, 1, 2}, 38.5}, {0, "", {3, 7}, 20}, {0, "", {}, 10}, {0, "", {9, 9, 9}, 0}};
  records::UserRoster roster;
  const std::vector<std::vector<int64_t>> rosterRoles = {{1}, {}, {7, 3, 3, 1}, {2, 1, 3, 7}};
  // -1 hours fall back to the default week; 39.99 hours are 2399.4 minutes, which round to 2399.
  const std::vector<double> rosterHours = {12.5, 40, -1, 39.99};
  for (size_t i = 0; i < rosterRoles.size(); ++i) {
    records::addRosterUser(roster, rosterRoles[i], rosterHours[i]);
  }
  std::vector<Emp> emps;
  for (const records::User& u : users) emps.push_back(makeEmp(u));
  for (size_t i = 0; i < rosterRoles.size(); ++i) {
    emps.push_back(makeEmp({0, "", rosterRoles[i], rosterHours[i]}));
  }
  // Dense ids, ids spread too far apart for a direct table, negative ids.
  const std::vector<std::vector<int64_t>> roleLists = {
      {1, 2, 3}, {1, 3, 7}, {3}, {1, 2, 3, 7, 1000000}, {-5, 1, 7, 9},
      {std::numeric_limits<int64_t>::min(), 2, std::numeric_limits<int64_t>::max()}};
  // {1, 2, 3} has span 2, so it is direct; {1, 2, 3, 7, 1000000} spans far more than 20, so it is
  // hashed. In the last list the span is computed in unsigned arithmetic and comes to 2^64 - 1,
  // which also takes the hashed table.
  for (const std::vector<int64_t>& roleList : roleLists) {
    const Capacity expected = distributeCapacity(emps, roleList, 5);
    const Capacity got = distributeUserCapacity(users, roster, roleList, 5);
    EXPECT_EQ(got.perWeekByRole, expected.perWeekByRole) << roleList.size();
    EXPECT_EQ(got.byRole, expected.byRole);
    EXPECT_EQ(got.totalCap, expected.totalCap);
  }
  const Capacity cap = distributeUserCapacity(users, roster, {1, 3}, 1);
  // U1: {1} eligible -> 2310; U2: {3} -> 1200; roster 0: {1} -> 750;
  // roster 2: {1, 3} of a default week -> 1155 each; roster 3: {1, 3} of
  // 2399.4 minutes -> 2399 / 2 = 1199.5 -> 1200 each.
  EXPECT_EQ(cap.perWeekByRole, (std::vector<int64_t>{2310 + 750 + 1155 + 1200, 1200 + 1155 + 1200}));
}

}  // namespace
}  // namespace capacity::assessment

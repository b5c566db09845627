// Weekly capacity: each employee's weekly minutes spread evenly over the
// demanded roles the employee holds, the same for every week key of the
// window (capacity is never prorated by the days inside the month).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "assessment/demand.h"
#include "records/records.h"

namespace capacity::assessment {

// Minutes of one full-time equivalent per week (38.5 hours), also the weekly
// target of a user without usable hours.
inline constexpr int64_t kDefaultWeeklyMinutes = 2310;

struct Emp {
  std::vector<int64_t> Roles;    // distinct role ids held, ascending
  int64_t WeeklyTargetMins = 0;  // at least 1
};

// Hours times 60, rounded half away from zero; values that are not positive
// or do not fit 64 bits give the default week.
int64_t weeklyTargetMinutes(double hoursPerWeek);

Emp makeEmp(const records::User& user);

// The demanded roles, each once, ascending.
std::vector<int64_t> rolesFromMap(const Demand& demand);

// The even share of a weekly target over n eligible roles (n >= 1), rounded
// half away from zero, never negative: 2310 over 4 roles gives 578 each.
int64_t evenShare(int64_t weeklyTarget, size_t roleCount);

// Capacity aligned with roleList: every week key receives the same minutes.
struct Capacity {
  std::vector<int64_t> perWeekByRole;  // capacity of roleList[i] in each week
  std::vector<int64_t> byRole;         // perWeekByRole[i] times the number of weeks
  int64_t totalCap = 0;
};

Capacity distributeCapacity(const std::vector<Emp>& emps, const std::vector<int64_t>& roleList,
                            size_t weekCount);

// The same as makeEmp for every user of `users` and then of `roster`
// followed by distributeCapacity, straight from the input records: no
// employee record or role list is built per user.
Capacity distributeUserCapacity(const std::vector<records::User>& users,
                                const records::UserRoster& roster,
                                const std::vector<int64_t>& roleList, size_t weekCount);

}  // namespace capacity::assessment

#include "assessment/capacity.h"

#include <algorithm>

#include "common/arith.h"

namespace capacity::assessment {

int64_t weeklyTargetMinutes(double hoursPerWeek) {
  const int64_t target = roundToInt64(hoursPerWeek * 60.0);
  return target > 0 ? target : kDefaultWeeklyMinutes;
}

Emp makeEmp(const records::User& user) {
  Emp e;
  e.Roles = user.Roles;
  std::sort(e.Roles.begin(), e.Roles.end());
  e.Roles.erase(std::unique(e.Roles.begin(), e.Roles.end()), e.Roles.end());
  e.WeeklyTargetMins = weeklyTargetMinutes(user.RequiredHoursPerWeek);
  return e;
}

std::vector<int64_t> rolesFromMap(const Demand& demand) {
  std::vector<int64_t> roles = demand.roleIds;
  std::sort(roles.begin(), roles.end());
  return roles;
}

int64_t evenShare(int64_t weeklyTarget, size_t roleCount) {
  const int64_t share =
      roundToInt64(static_cast<double>(weeklyTarget) / static_cast<double>(roleCount));
  return share < 0 ? 0 : share;
}

Capacity distributeCapacity(const std::vector<Emp>& emps, const std::vector<int64_t>& roleList,
                            size_t weekCount) {
  Capacity cap;
  cap.perWeekByRole.assign(roleList.size(), 0);
  cap.byRole.assign(roleList.size(), 0);
  if (roleList.empty()) return cap;

  // An employee's eligible roles and share are the same in every week, so
  // they are found once per employee from the roles the employee holds (both
  // lists ascending), not by testing every demanded role.
  std::vector<size_t> eligible;
  int64_t perWeekTotal = 0;
  for (const Emp& e : emps) {
    eligible.clear();
    auto from = roleList.begin();
    for (int64_t rid : e.Roles) {
      from = std::lower_bound(from, roleList.end(), rid);
      if (from == roleList.end()) break;
      if (*from == rid) eligible.push_back(static_cast<size_t>(from - roleList.begin()));
    }
    if (eligible.empty()) continue;
    const int64_t share = evenShare(e.WeeklyTargetMins, eligible.size());
    for (size_t i : eligible) {
      cap.perWeekByRole[i] = wrapAdd(cap.perWeekByRole[i], share);
      perWeekTotal = wrapAdd(perWeekTotal, share);
    }
  }
  const auto weeks = static_cast<int64_t>(weekCount);
  for (size_t i = 0; i < roleList.size(); ++i) cap.byRole[i] = wrapMul(cap.perWeekByRole[i], weeks);
  cap.totalCap = wrapMul(perWeekTotal, weeks);
  return cap;
}

}  // namespace capacity::assessment

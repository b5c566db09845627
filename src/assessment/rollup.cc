#include "assessment/rollup.h"

#include <algorithm>
#include <cmath>

#include "calendar/civil_time.h"
#include "common/arith.h"

namespace capacity::assessment {

double pctSafe(int64_t num, int64_t den) {
  if (den <= 0) return 1;
  const double p = static_cast<double>(num) / static_cast<double>(den);
  if (p < 0) return 0;
  if (p > 1) return 1;
  return p;
}

double score(double reqCov, double niceCov, double reserveCov) {
  // Each product is stored before it is added so no fused multiply-add can
  // merge them (the build also forbids contraction).
  const double reqPart = 0.6 * reqCov;
  const double nicePart = 0.3 * niceCov;
  const double reservePart = 0.1 * reserveCov;
  const double base = (reqPart + nicePart) + reservePart;
  if (reqCov < 1) {
    const double maxAllowed = 0.6 * reqCov;
    if (base > maxAllowed) return maxAllowed;
  }
  return base;
}

double round2(double f) { return std::round(f * 100.0) / 100.0; }

int64_t reserveTargetMinutes(int64_t totalDemand, double reserveFraction) {
  return roundToInt64(static_cast<double>(totalDemand) * reserveFraction);
}

std::string weekStartText(const std::string& weekKey, const calendar::Zone& zone) {
  if (const auto start = calendar::readDateText(weekKey, zone)) return calendar::rfc3339(*start);
  return "0001-01-01T00:00:00Z";
}

std::vector<records::WeekRollup> weekRollups(const Demand& demand,
                                             const std::vector<int64_t>& roleList,
                                             const Capacity& capacity,
                                             const std::vector<std::string>& weekKeys,
                                             const calendar::Zone& zone) {
  // Each role's row of weekly minutes is found once, not once per week.
  std::vector<size_t> rows;
  rows.reserve(roleList.size());
  for (const int64_t rid : roleList) {
    const auto it = demand.roleIndex.find(rid);
    if (it != demand.roleIndex.end()) rows.push_back(it->second);
  }
  int64_t capSum = 0;
  for (size_t i = 0; i < roleList.size(); ++i) capSum = wrapAdd(capSum, capacity.perWeekByRole[i]);

  std::vector<records::WeekRollup> weeks;
  weeks.reserve(weekKeys.size());
  for (size_t w = 0; w < weekKeys.size(); ++w) {
    int64_t reqSum = 0, niceSum = 0;
    if (w < demand.weekCount) {
      for (const size_t row : rows) {
        reqSum = wrapAdd(reqSum, demand.reqByRoleWeek[row * demand.weekCount + w]);
        niceSum = wrapAdd(niceSum, demand.niceByRoleWeek[row * demand.weekCount + w]);
      }
    }
    weeks.push_back({weekStartText(weekKeys[w], zone), reqSum, niceSum, capSum});
  }
  return weeks;
}

std::vector<records::RoleAssessment> roleAssessments(const Demand& demand,
                                                     const std::vector<int64_t>& roleList,
                                                     const Capacity& capacity) {
  std::vector<records::RoleAssessment> roles;
  roles.reserve(roleList.size());
  for (size_t i = 0; i < roleList.size(); ++i) {
    const int64_t rid = roleList[i];
    const int64_t reqMin = reqMinutesOfRole(demand, rid);
    const int64_t niceMin = niceMinutesOfRole(demand, rid);
    const int64_t cap = capacity.byRole[i];
    const int64_t reqShort = std::max<int64_t>(wrapSub(reqMin, cap), 0);
    // Capacity serves required demand first: the optional shortfall counts
    // only the capacity left after it, never the whole capacity.
    const int64_t rem = std::max<int64_t>(wrapSub(cap, reqMin), 0);
    const int64_t niceShort = std::max<int64_t>(wrapSub(niceMin, rem), 0);
    constexpr double kFteMinutes = static_cast<double>(kFullTimeWeekMinutes);
    const double fteReq = static_cast<double>(reqShort) / kFteMinutes;
    const double fteNice = static_cast<double>(niceShort) / kFteMinutes;
    // The total is the ceiling of the sum of the two unrounded quotients, not
    // the sum of their ceilings: 0.52 and 0.35 FTE give 1, 1 and a total of 1.
    roles.push_back({rid, reqMin, niceMin, cap, reqShort, niceShort, std::ceil(fteReq),
                     std::ceil(fteNice), std::ceil(fteReq + fteNice)});
  }
  std::stable_sort(roles.begin(), roles.end(),
                   [](const records::RoleAssessment& a, const records::RoleAssessment& b) {
                     return wrapAdd(a.RequiredShortfallMinutes, a.NiceShortfallMinutes) >
                            wrapAdd(b.RequiredShortfallMinutes, b.NiceShortfallMinutes);
                   });
  return roles;
}

records::Overall overallValues(int64_t totalReq, int64_t totalNice, int64_t totalCap,
                               double reserveFraction) {
  const double requiredCov = pctSafe(std::min(totalCap, totalReq), totalReq);
  // As per role, optional demand is covered only by what required demand
  // leaves, and the reserve only by what both leave.
  const int64_t remAfterReq = std::max<int64_t>(wrapSub(totalCap, totalReq), 0);
  const double niceCov = pctSafe(std::min(remAfterReq, totalNice), totalNice);
  const int64_t totalDemand = wrapAdd(totalReq, totalNice);
  const int64_t reserveTargetMin = reserveTargetMinutes(totalDemand, reserveFraction);
  const int64_t remAfterNice = std::max<int64_t>(wrapSub(remAfterReq, totalNice), 0);
  const double reserveCov = pctSafe(std::min(remAfterNice, reserveTargetMin), reserveTargetMin);
  const double progress = score(requiredCov, niceCov, reserveCov);
  return {round2(requiredCov), round2(niceCov), round2(reserveCov), round2(progress)};
}

}  // namespace capacity::assessment

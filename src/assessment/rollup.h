// Week rollups, role shortfalls with full-time equivalents, and the overall
// coverage values with the progress score.
//
// Worked example (February 2021, reserve 0.1): required 18000, optional 2800
// and capacity 21240 minutes give coverages 1, 1, 0.21 and a score of 0.92.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "assessment/capacity.h"
#include "assessment/demand.h"
#include "calendar/zone.h"
#include "records/records.h"

namespace capacity::assessment {

// num / den clamped to [0, 1], a fraction despite the name (which is the
// documented one, like the report's ...Pct keys); 1 when den is not positive.
double pctSafe(int64_t num, int64_t den);

// (0.6 req + 0.3 nice) + 0.1 reserve, each product rounded on its own; capped
// at 0.6 req while required demand is not fully covered.
double score(double reqCov, double niceCov, double reserveCov);

// f rounded to two decimals, halves away from zero, in double arithmetic:
// 0.125 gives 0.13 but 0.285 gives 0.28 (0.285 * 100 is 28.499999999999996).
double round2(double f);

// Total demand times the reserve fraction, rounded half away from zero; a
// product that is not a number or does not fit 64 bits is not positive.
int64_t reserveTargetMinutes(int64_t totalDemand, double reserveFraction);

// 00:00 of the week key's Monday in the zone as RFC 3339 text, or
// 0001-01-01T00:00:00Z when the key does not read back as a date.
std::string weekStartText(const std::string& weekKey, const calendar::Zone& zone);

std::vector<records::WeekRollup> weekRollups(const Demand& demand,
                                             const std::vector<int64_t>& roleList,
                                             const Capacity& capacity,
                                             const std::vector<std::string>& weekKeys,
                                             const calendar::Zone& zone);

// One assessment per role of roleList, sorted by descending total shortfall;
// equal totals keep ascending role id.
std::vector<records::RoleAssessment> roleAssessments(const Demand& demand,
                                                     const std::vector<int64_t>& roleList,
                                                     const Capacity& capacity);

records::Overall overallValues(int64_t totalReq, int64_t totalNice, int64_t totalCap,
                               double reserveFraction);

}  // namespace capacity::assessment

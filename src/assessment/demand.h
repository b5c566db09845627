// Daily demand: every shift template expanded over every day of the month
// window into paid minutes per role, required (must-have) and optional
// (nice-to-have), for the month and per week of the shift's start.
//
// Glossary, for this unit and the assessment after it: must-have =
// required (a template's "zst_must_have_roles", `req...` names), nice-to-have
// = optional (its "zst_nice_to_have_roles", `nice...` names).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "calendar/civil_time.h"
#include "calendar/holiday.h"
#include "calendar/month.h"
#include "records/records.h"

namespace capacity::assessment {

// Roles are held under a dense index in order of first demand; per-week
// values sit in a row of `weekCount` columns per role, one column per week
// start of the window.
struct Demand {
  std::vector<int64_t> roleIds;                     // the demanded roles, by dense index
  std::unordered_map<int64_t, size_t> roleIndex;    // role id -> dense index
  std::vector<int64_t> reqByRole;                   // required minutes, by dense index
  std::vector<int64_t> niceByRole;                  // optional minutes, by dense index
  size_t weekCount = 0;
  std::vector<int64_t> reqByRoleWeek;               // [index * weekCount + week]
  std::vector<int64_t> niceByRoleWeek;
  int64_t totalReq = 0;
  int64_t totalNice = 0;
  records::RepeatedTexts issues;                    // data-issue texts in the order found
};

// Minutes of a role in a week, 0 when the role received none.
int64_t reqMinutesInWeek(const Demand& d, int64_t roleId, size_t week);
int64_t niceMinutesInWeek(const Demand& d, int64_t roleId, size_t week);
int64_t reqMinutesOfRole(const Demand& d, int64_t roleId);
int64_t niceMinutesOfRole(const Demand& d, int64_t roleId);

// The text recorded for a counted shift whose must-have counts exceed its
// minimum staffing.
std::string dataIssueText(const records::ShiftTemplate& st, int64_t sumMust, int64_t minW);

// Walks every day of the window: holiday variants displace their parents on
// their holidays, parentless holiday-mode templates run daily, the others by
// weekday mask; each counted shift adds count times paid minutes.
Demand accumulateDemand(const std::vector<records::ShiftTemplate>& templates,
                        const calendar::HolidayTable& holidayData,
                        const calendar::MonthWindow& window,
                        const std::vector<calendar::Instant>& weekStarts,
                        const calendar::Zone& zone);

}  // namespace capacity::assessment

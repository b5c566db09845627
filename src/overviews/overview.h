// src/overviews: the year and the organisation at a glance, as page, text and CSV.
//
// The year at a glance: several months, each a report or a month read by
// capacity_view, side by side. What the overview page and its text show,
// worked out once: the months in calendar order with their verdicts and
// coverage, a role x month grid of the people needed, and totals per role.
//
//   Role   Mar 2024  Apr 2024  May 2024     short of required  optional  peak
//      1          0         2         1                  0.0     254.3     2
//
// A cell holds the full-time people who close the role's whole shortfall,
// required and optional, over the weeks of that month (figures.h,
// peopleNeeded); an empty cell means the role has no demand that month.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "inputs/load.h"
#include "month_view/figures.h"

namespace capacity::view {

// The grid's shades: 0 people, then six steps up to the largest cell.
inline constexpr int kGridShades = 6;
// The largest cells named in a list above the grid.
inline constexpr size_t kLargestGaps = 5;

struct OverviewMonth {
  const Loaded* input = nullptr;
  Figures figures;
  std::string title;       // "March 2024"
  std::string shortTitle;  // "Mar 2024"
  std::string pageFile;    // "2024-03.html" with -o, else empty
  size_t warnings = 0;     // findings of a month, data-issue shifts of a report
};

struct RoleRow {
  int64_t roleId = 0;
  // Per month, in the order of Overview::months: nothing when the role has
  // no line in that month's report.
  std::vector<std::optional<uint64_t>> people;
  std::vector<uint64_t> shortfallMinutes;  // per month, required and optional
  std::vector<int> shades;  // 0 to kGridShades, per month
  uint64_t requiredShortfallMinutes = 0;
  uint64_t optionalShortfallMinutes = 0;
  uint64_t peakPeople = 0;
  size_t monthsShort = 0;
};

struct Gap {
  size_t role = 0;   // index into Overview::roles
  size_t month = 0;  // index into Overview::months
  uint64_t people = 0;
  uint64_t shortfallMinutes = 0;  // required and optional: breaks ties of people
};

struct Overview {
  std::vector<OverviewMonth> months;  // by the month's start, then by input order
  std::vector<RoleRow> roles;         // largest total shortfall first, then by id
  size_t hiddenRoles = 0;             // beyond kShownRoles
  uint64_t largestCell = 0;
  std::vector<Gap> largestGaps;       // at most kLargestGaps, largest first
  std::vector<const Loaded*> failed;  // inputs that gave no report, in input order
  std::string verdict;                // one sentence over all months, without full stop
  // The department the months belong to (organisation.h): its name (empty
  // when it is the only one given), the department_ids its months name, and
  // what the organisation says about its inputs, sentences without full stop.
  std::string department;
  std::vector<int64_t> departmentIds;
  std::vector<std::string> departmentFindings;
  std::string upPage;  // with -o in an organisation: the organisation's page
  // The language of the texts above and of the page and summary written
  // from them; the CSV files stay as they are in every language.
  i18n::Language lang = i18n::Language::English;
};

// With pages true, each month gets the name of its page in -o's folder:
// "YYYY-MM.html", or "YYYY-MM-2.html" for a second input of the same month,
// after pagePrefix ("department-3-" in an organisation).
Overview computeOverview(const std::vector<const Loaded*>& inputs, bool pages,
                         const std::string& pagePrefix = "",
                         i18n::Language lang = i18n::Language::English);

// "department_id 3", "department_ids 3 and 4", or empty.
std::string departmentIdsText(const std::vector<int64_t>& ids,
                              i18n::Language lang = i18n::Language::English);

// The shade of a cell: 0 for no one, else 1 to kGridShades in proportion to
// the largest cell.
int shadeOf(uint64_t people, uint64_t largest);

}  // namespace capacity::view

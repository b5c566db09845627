// src/month_view: one month shown: its figures, verdict, findings, page and summary.
//
// What the page and the summary show, worked out once from a report: the
// verdict, the month, the weeks, the roles with the people they need, the
// data issues grouped. The writers only lay these out.
//
// People needed for the month. The report's FTE fields are person-weeks:
// the month's shortfall over one week's 2310 minutes. The ward example's
// role 1 lacks 15255 optional minutes, which the report gives as 7 FTE; over
// the 5 weeks of March 2024 that is 15255 / (2310 x 5) = 1.3, so 2 people
// working 38.5 hours a week close the gap.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/gregorian.h"
#include "i18n/language.h"
#include "inputs/findings.h"
#include "records/records.h"

namespace capacity::view {

// A report's minutes as an unsigned count, a negative figure (a shortfall
// that is a surplus) as 0. Sums of these wrap as unsigned numbers do.
inline uint64_t atLeastZero(int64_t minutes) {
  return minutes > 0 ? static_cast<uint64_t>(minutes) : 0;
}

// The page shows the roles with the largest shortfalls; more would make a
// page nobody reads (and one of megabytes on a large month).
inline constexpr size_t kShownRoles = 500;
// Distinct data-issue texts shown, most frequent first.
inline constexpr size_t kShownIssueTexts = 2000;

struct WeekFigures {
  const records::WeekRollup* line = nullptr;
  std::optional<calendar::CivilDate> start;  // nothing when weekStartISO names no date
  bool startsBeforeMonth = false;            // the week's Monday lies in the previous month
  bool endsAfterMonth = false;               // the week's Sunday lies in the next month
};

struct RoleFigures {
  const records::RoleAssessment* line = nullptr;
  // Full-time people (38.5 hours a week) who close the shortfall over the
  // weeks of the month, rounded up; nothing when the report has no weeks.
  std::optional<uint64_t> peopleForRequired;
  std::optional<uint64_t> peopleForAll;  // required and optional shortfall together
};

struct IssueGroup {
  std::string_view text;
  uint64_t shifts = 0;  // how often the report lists the text: once per shift
};

struct Figures {
  const records::AssessResponse* report = nullptr;
  // The month's findings, when the month itself was read (nothing for a report).
  const CheckedMonth* checked = nullptr;
  // What a planner reads first: the cautions of the findings, each a
  // sentence, then the figures' own sentence (figuresVerdict), which follows
  // as "Of what was read: ..." after a caution and is left out when nothing
  // was assessed. Without a final full stop.
  std::string verdict;
  std::string figuresVerdict;
  std::vector<std::string> cautions;  // from checked
  std::string monthTitle;  // "March 2024", or the window's start text when it names no date
  std::optional<calendar::CivilDate> monthStart;

  std::vector<WeekFigures> weeks;
  size_t partialWeeks = 0;      // weeks that reach beyond the month, at either end
  double weekScaleMinutes = 0;  // the longest bar of the weekly chart

  std::vector<RoleFigures> shownRoles;  // the first kShownRoles roles, in report order
  size_t hiddenRoles = 0;
  double roleScaleMinutes = 0;  // the largest demand among the shown roles
  size_t rolesShortOfRequired = 0;
  size_t rolesShortOfOptional = 0;
  uint64_t requiredShortfallMinutes = 0;  // summed over all roles
  uint64_t optionalShortfallMinutes = 0;

  std::vector<std::string_view> assumptions;  // the texts before "DATA ISSUES:"
  std::vector<IssueGroup> issues;             // most shifts first, then in order of appearance
  uint64_t issueShifts = 0;                   // all data-issue texts of the report
  size_t hiddenIssueTexts = 0;                // distinct texts beyond kShownIssueTexts
  uint64_t hiddenIssueShifts = 0;
  // The language the texts above are in, and the writers write in.
  i18n::Language lang = i18n::Language::English;
};

// The figures point into the report and the findings, which must outlive them.
Figures computeFigures(const records::AssessResponse& report, const CheckedMonth* checked = nullptr,
                       i18n::Language lang = i18n::Language::English);

// One of the report's four overall values, labelled and written as both the
// page and the summary show it: "Required coverage", 0.87, "87%".
struct OverallMeasure {
  std::string_view label;
  double value;       // 0 to 1
  std::string shown;  // a percentage, or two decimals for the progress score
};
std::array<OverallMeasure, 4> overallMeasures(const records::Overall& overall,
                                              i18n::Language lang = i18n::Language::English);

// ceil(shortfall / (2310 x weeks)); nothing when weeks is 0.
std::optional<uint64_t> peopleNeeded(uint64_t shortfallMinutes, size_t weeks);

}  // namespace capacity::view

// src/what_if: a planner's changes to a month, assessed by the engine; its gaps closed.
//
// What if: a planner's changes applied to a department month's document, and
// the changed month's figures set beside the original ones. The changed month
// is assessed by the same engine as any month (capacity_view -what-if), so no
// rule of the run is restated here: this unit only edits the document.
//
// A change is written as KIND:ARGUMENTS, several joined by ';':
//
//   add:ROLE:N[:HOURS]        N people holding only ROLE, HOURS a week (38.5)
//   hours:USER:HOURS          the user's weekly hours
//   roles:USER:R1,R2          the user's roles (none when empty)
//   drop-user:USER            the user left out
//   required:TEMPLATE:ROLE:N  the template's required count for ROLE (0 drops it)
//   optional:TEMPLATE:ROLE:N  the same for its optional count
//   days:TEMPLATE:MASK        the template's weekdays, Monday the lowest bit
//   drop-template:TEMPLATE    the template left out
//
// USER is a user_id and TEMPLATE a zst_id as the month holds them. The
// changes are written into the month's document by applyChanges
// (month_edit.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/civil_time.h"
#include "calendar/zone.h"
#include "engine/engine.h"
#include "month_view/figures.h"
#include "what_if/month_edit.h"

namespace capacity::view {

struct ParsedChanges {
  bool ok = false;
  std::vector<MonthChange> changes;
  std::string problem;  // when not ok: which change and why, one line without a full stop
};

// Reads "add:1:2;hours:201:30"; empty parts between the ';' are skipped.
// The problem is worded in `lang`, for a person to read.
ParsedChanges parseChanges(std::string_view text,
                           i18n::Language lang = i18n::Language::English);

// The change in words for the page's list: "2 people added with role 1, 38.5 hours a week".
std::string describeChange(const MonthChange& change,
                           i18n::Language lang = i18n::Language::English);

// One figure of the original and the changed month, as the page and the
// summary show it: "Required coverage", "85%", "100%", "+15 points".
struct ComparedFigure {
  std::string label;
  std::string original;
  std::string changed;
  std::string difference;  // empty when the two are equal
  bool overall = false;    // one of the month's overall measures, shown moved or not
};

// The overall measures, the shortfalls and people needed of the month and of
// every role either month lists, and each week's demand and capacity.
std::vector<ComparedFigure> compareFigures(const Figures& original, const Figures& changed);

// Close the gaps: for each role short of required demand, then for each
// role short of optional demand, the smallest number of full-time people
// holding only that role that closes its shortfall, up to kMostPeopleTried.
// Found by assessing the month with such people added (1, 2, 4, ... until
// the gap closes, then narrowing down), never by a formula: the month is
// decoded and its demand run once (engine::prepareMonth), each trial only
// adds the people and reports again.
inline constexpr int64_t kMostPeopleTried = 200;
struct GapClosure {
  int64_t role = 0;
  bool required = true;  // false: the required and optional shortfall together
  int64_t people = 0;    // 0: not closed by kMostPeopleTried people
  std::string change;    // "add:ROLE:N", for -what-if
};
std::vector<GapClosure> closeGaps(std::string_view month, const records::AssessResponse& report,
                                  const engine::RunOptions& options, const calendar::Zone& zone,
                                  const calendar::Instant& now);

// The section (id "close-gaps", an item per closure with the change as its
// data-change and the demand it closes as its data-demand, "required" or
// "all") and the lines for the terminal.
std::string closeGapsSection(const std::vector<GapClosure>& closures,
                             i18n::Language lang = i18n::Language::English);
std::string closeGapsText(const std::vector<GapClosure>& closures,
                          i18n::Language lang = i18n::Language::English);

// The what-if section of the changed month's page: that it is a changed
// month, the list of changes (ids "change-N") and the table of figures
// (id "what-if-figures", a row per figure: label, original, changed,
// difference): the overall measures, then every figure that moved, and
// how many others stayed as they were. A month of 2,000 roles has 12,000
// figures of its roles alone, most of which one change leaves; a row for
// each made the page of a change too slow to lay out.
std::string whatIfSection(const std::vector<MonthChange>& changes,
                          const std::vector<ComparedFigure>& figures,
                          i18n::Language lang = i18n::Language::English);

// The same for the terminal, before the changed month's summary.
std::string whatIfText(const std::vector<MonthChange>& changes,
                       const std::vector<ComparedFigure>& figures,
                       i18n::Language lang = i18n::Language::English);

}  // namespace capacity::view

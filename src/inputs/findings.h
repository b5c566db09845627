// src/inputs: what capacity_view reads (reports, months checked) and its departments.
//
// What capacity_check finds in a month, as the page and the summary show it:
// each finding with its place and an excerpt of the line it points at, and
// the sentences that open the verdict while the figures leave out or change
// data that the month holds.
//
//   "zst_end_time": "7:00",          a template whose clock text cannot be read:
//   line 41, column 25               the finding, its place and the excerpt
//     "zst_end_time": "7:00",        with a caret under the value
//                     ^
//   the verdict then opens with
//   "1 shift template was left out because its clock texts cannot be read:
//    the figures below do not include it"
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "checker/check.h"
#include "checker/excerpt.h"
#include "i18n/language.h"

namespace capacity::view {

// Findings shown with their excerpts; a large month can have thousands.
inline constexpr size_t kShownFindings = 200;

struct ShownFinding {
  const check::Finding* finding = nullptr;
  // The finding's line around its place, as capacity_check's text form
  // shows it (checker/excerpt.h).
  check::Excerpt excerpt;
};

struct CheckedMonth {
  const check::FileCheck* check = nullptr;
  std::vector<ShownFinding> shown;  // in the checker's order, the first kShownFindings
  size_t hidden = 0;
  // One sentence each, without a final full stop, for every kind of finding
  // whose data the figures leave out or change; empty when none does.
  std::vector<std::string> cautions;
  // The month has nothing the figures could show: no envelope, no
  // templates, an empty document. The verdict then says only that.
  bool nothingAssessed = false;
};

// The findings of `check` on the document read through `doc`;
// `monthTitle` names the month the report covers ("December 2024"), for the
// cautions that say which month the tool assessed instead of the one
// written. The cautions are worded in `lang`.
CheckedMonth checkedMonth(const check::FileCheck& check, const check::ReadAt& doc,
                          std::string_view monthTitle,
                          i18n::Language lang = i18n::Language::English);

// "line 41, column 25"
std::string placeText(const check::Finding& finding, i18n::Language lang = i18n::Language::English);

// "error", "warning" or "note"
std::string_view severityText(const check::Finding& finding,
                              i18n::Language lang = i18n::Language::English);

}  // namespace capacity::view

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

namespace capacity::view {

// Findings shown with their excerpts; a large month can have thousands.
inline constexpr size_t kShownFindings = 200;

struct ShownFinding {
  const check::Finding* finding = nullptr;
  // The finding's line, at most about 72 columns of it around the place, made
  // safe to print (controls and tabs as shown in text_layout.h); empty when
  // the place lies beyond the document.
  std::string excerpt;
  size_t caretColumn = 0;  // columns before the caret under the excerpt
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

// The findings of `check` on `document`; `monthTitle` names the month the
// report covers ("December 2024"), for the cautions that say which month
// the tool assessed instead of the one written.
CheckedMonth checkedMonth(const check::FileCheck& check, std::string_view document,
                          std::string_view monthTitle);

// An excerpt of `document` at a 1-based line and byte column.
ShownFinding excerptAt(std::string_view document, const std::vector<size_t>& lineStarts,
                       uint64_t line, uint64_t column);

// Byte offsets where each line starts: [0] is line 1.
std::vector<size_t> lineStartsOf(std::string_view document);

// "line 41, column 25"
std::string placeText(const check::Finding& finding);

// "warning" or "error"
std::string_view severityText(const check::Finding& finding);

}  // namespace capacity::view

// src/inputs: what capacity_view reads (reports, months checked) and its departments.
//
// Tells a report of capacity_analysis from a department month by the keys of
// the document's top-level object, so capacity_view takes either without
// being told. The first key that belongs to one of the two decides:
//
//   {"runId":"capacity","createdAtISO":...}           a report
//   {"user_id":9001,"payload":{...}}                   a month
//   {"year":2024,"month":12,"shift_templates":[...]}   a month without its envelope
//   {"notes":"...","payload":{...}}                    a month: "notes" is neither's
//   [1,2] or {} or "x"                                 undecided
//
// Month keys match as the tool's own reader matches them (its key tables,
// escapes decoded, any letter case): {"payl\u006fad":{...}} is a month.
#pragma once

#include <string_view>

namespace capacity::view {

enum class InputKind {
  Report,
  Month,
  Undecided,  // no deciding key yet, or the bytes are not an object
};

struct KindGuess {
  InputKind kind = InputKind::Undecided;
  // The bytes end before the first value does: more may decide it.
  bool needMore = false;
};

// Looks at the first JSON value of `bytes`, which may be cut short.
KindGuess guessKind(std::string_view bytes);

}  // namespace capacity::view

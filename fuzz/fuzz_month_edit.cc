// What if's edits of a month's bytes (what_if/month_edit.h) against the same
// changes made on the records the reader reads (what_if/month_edit_testing.h).
//
// Input: the changes as What if takes them, up to the first newline
// ("add:1:2:20;hours:7:30"), then the month's bytes:
//
//   hours:7:30;drop-template:3
//   {"payload":{"users":[{"user_id":7}],"shift_templates":[{"zst_id":3}]}}
//
// Changes that do not parse are not tried. Otherwise:
// 1. The edits refuse with a message and no document, or give a document.
// 2. A document given for a month the reader reads, the reader reads it too,
//    as the month's records with exactly the changes made and nothing else.
// 3. Refused changes are refused again, and accepted ones give the same
//    bytes again: the edits keep no state between calls.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "common/escape.h"
#include "fuzz_check.h"
#include "what_if/month_edit.h"
#include "what_if/month_edit_testing.h"
#include "what_if/what_if.h"

namespace view = capacity::view;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const size_t newline = bytes.find('\n');
  if (newline == std::string_view::npos) return 0;
  const view::ParsedChanges parsed = view::parseChanges(bytes.substr(0, newline));
  if (!parsed.ok) return 0;
  const std::string_view month = bytes.substr(newline + 1);

  const view::ChangedMonth out = view::applyChanges(month, parsed.changes);
  FUZZ_CHECK(out.ok ? out.problem.empty() : !out.problem.empty() && out.document.empty());
  const view::ChangedMonth again = view::applyChanges(month, parsed.changes);
  FUZZ_CHECK(again.ok == out.ok && again.document == out.document && again.problem == out.problem);
  if (!out.ok) return 0;

  const std::string wrong = view::testing::editDifference(month, parsed.changes, out.document);
  if (!wrong.empty()) {
    std::fprintf(stderr, "%s\nedited month (%zu bytes): %s\n",
                 capacity::escapeUntrusted(wrong).c_str(), out.document.size(),
                 capacity::escapeUntrusted(std::string_view(out.document).substr(0, 4000)).c_str());
  }
  FUZZ_CHECK(wrong.empty());
  return 0;
}

// The excerpt under a finding: the finding's line around its place, as
// compilers show it, with a caret under the place. capacity_check's text
// form and capacity_view's page and summary all show this one excerpt.
//
//   <stdin>:1:270: warning: /payload/shift_templates/0/zst_dya_mask: ...
//       …"count":1}],"zst_dya_mask":127}]}}
//                    ^
//
// - The line is windowed to a few bytes around the place, so a document on
//   one line of 64 MB still gives a short excerpt; an ellipsis marks each
//   side that was cut. A window never splits a UTF-8 character.
// - The blanks that indent the line are left out: they say nothing about the
//   place, and a line of JSON nested ten deep would otherwise show mostly
//   indentation. Blanks alone before a cut are no cut.
// - Lines end at line feeds, as the checker counts them; a carriage return
//   before the line feed is left out, any other is shown escaped.
// - Every control character, bidi control, invisible character and byte of
//   invalid UTF-8 is escaped (common/escape.h), tabs between tokens too.
// - The caret stands under the place by display width: a wide CJK character
//   before it counts two columns, a combining mark none (common/display_width.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "checker/check.h"

namespace capacity::check {

struct ExcerptWindow {
  size_t bytesBefore = 32;  // bytes of the line before the place at most
  size_t bytesFrom = 40;    // bytes from the place on at most
  std::string_view ellipsis = "\xE2\x80\xA6";  // …
};

// With the default window an excerpt fits an 80-column line with a 4-column
// indent, unless escapes lengthen it.
struct Excerpt {
  bool shown = false;  // false when the document cannot be read at the place
  std::string text;    // made safe to print
  size_t caretColumn = 0;  // columns of text before the place
};

// The excerpt at byte `offset` of the document read through `doc`, whose
// byte column (from 1) is `column`: column 0 means the place is unknown.
Excerpt excerptAt(const ReadAt& doc, uint64_t offset, uint64_t column,
                  const ExcerptWindow& window = {});

// Its two lines as text output shows them, each indented by four spaces and
// ending in a line feed: the excerpt and the caret. Empty when not shown.
std::string excerptLines(const Excerpt& excerpt);

}  // namespace capacity::check

// The excerpt under a finding in text output: the finding's line around its
// place, as compilers show it, with a caret under the place.
//
//   <stdin>:1:270: warning: /payload/shift_templates/0/zst_dya_mask: ...
//       ...,"zst_must_have_roles":[{"role_id":1,"count":1}],"zst_dya_mask":127}]}}
//                                                           ^
// The line is windowed to at most kExcerptBytes bytes around the place, so a
// document on one line of 64 MB still gives a short excerpt; "..." marks a
// cut. Every control character, bidi control and byte of invalid UTF-8 from
// the document is escaped (common/escape.h), and the caret counts the
// escaped text's characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include "checker/check.h"
#include <string>

namespace capacity::check {

// Bytes of the window: before the place, and from the place on.
inline constexpr size_t kExcerptBefore = 40;
inline constexpr size_t kExcerptAfter = 56;

// Two lines, each ending in a line feed and indented by four spaces: the
// excerpt and the caret. Empty when the document cannot be read there.
// `column` is the place's byte column, from 1.
std::string excerptLines(const ReadAt& readAt, uint64_t offset, uint64_t column);

}  // namespace capacity::check

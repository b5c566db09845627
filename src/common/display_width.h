// Columns that UTF-8 text takes in a terminal or a monospaced page, so that
// a caret or a padded column lines up under it:
//
//   displayWidth("Straße")        6
//   displayWidth("病棟")          4    East Asian wide characters take two columns
//   displayWidth("e\u0301")       1    a combining mark sits on the letter before it
//   displayWidth("\xFF")          1    a byte of invalid UTF-8 counts one
#pragma once

#include <cstddef>
#include <string_view>

namespace capacity {

// Columns of one code point: 2 for East Asian wide and fullwidth characters,
// 0 for combining marks, 1 for the rest.
size_t runeColumns(char32_t rune);

size_t displayWidth(std::string_view text);

}  // namespace capacity

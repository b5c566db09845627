// File names read from disk are the user's bytes: before one reaches the
// terminal, a control byte (an escape sequence could rewrite the screen),
// DEL, a backslash and each byte that is not valid UTF-8 is written as \xhh;
// letters of every script and spaces stay as they are.
//
//   "shop april.json" -> "shop april.json"
//   "a\x1b[2Jb.json"  -> "a\x1b[2Jb.json" (the four characters \ x 1 b)
#pragma once

#include <string>
#include <string_view>

namespace capacity::batch {

std::string shownName(std::string_view name);

}  // namespace capacity::batch

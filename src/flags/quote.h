// Double-quoted form of a text for option error messages: '"' and '\\'
// escaped, \a \b \f \n \r \t \v, \xhh for other control bytes, DEL and each
// byte that is not valid UTF-8, \uhhhh / \Uhhhhhhhh for characters that are
// not printable (printable: Unicode letters, marks, numbers, punctuation and
// symbols, plus the ASCII space), everything else as it is.
#pragma once

#include <string>
#include <string_view>

namespace capacity::flags {

std::string quoteText(std::string_view text);

// Letters, marks, numbers, punctuation, symbols and U+0020.
bool isPrintableRune(char32_t rune);

}  // namespace capacity::flags

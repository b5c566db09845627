#include "common/escape.h"

#include <gtest/gtest.h>

#include <string>

namespace capacity {
namespace {

// Several cases sit just outside an escaped range (U+00A0, U+2027, U+206A), so the table pins both
// the last escaped code point of a range and the first one kept.
TEST(EscapeUntrusted, EscapesWhatCanSteerATerminalAndNothingElse) {
  struct Case {
    const char* why;
    std::string text;
    std::string shown;
  } cases[] = {
      {"plain ASCII stays as it is", "Nurse 7", "Nurse 7"},
      {"letters beyond ASCII stay as they are", "Grüße 東京", "Grüße 東京"},
      {"backslashes and quotes stay: a person reads the result", "a\\b\"c", "a\\b\"c"},
      {"a tab is a C0 control", "a\tb", "a\\x09b"},
      {"an escape starts terminal sequences", "\x1b[31mred", "\\x1b[31mred"},
      {"a NUL byte is a control", std::string("a\0b", 3), "a\\x00b"},
      {"DEL is a control", "\x7F", "\\x7f"},
      {"C1 controls read as code points", "x\xC2\x85y\xC2\x9B", "x\\u0085y\\u009b"},
      {"U+00A0 after the C1 range is shown", "\xC2\xA0", "\xC2\xA0"},
      {"right-to-left override", "\xE2\x80\xAEgpj.exe", "\\u202egpj.exe"},
      {"left-to-right embedding, first of its range", "\xE2\x80\xAA", "\\u202a"},
      {"U+2029, a paragraph break, is invisible where it stands", "\xE2\x80\xA9", "\\u2029"},
      {"U+2027 just before the line and paragraph breaks is shown", "\xE2\x80\xA7", "\xE2\x80\xA7"},
      {"invisible characters: soft hyphen, zero width space, word joiner, byte-order mark",
       "a\xC2\xAD" "b\xE2\x80\x8B" "c\xE2\x81\xA0" "d\xEF\xBB\xBF", "a\\u00adb\\u200bc\\u2060d\\ufeff"},
      {"zero width joiners stay: emoji and scripts use them", "\xE2\x80\x8D", "\xE2\x80\x8D"},
      {"isolates U+2066 and U+2069", "\xE2\x81\xA6" "a" "\xE2\x81\xA9", "\\u2066a\\u2069"},
      {"U+206A just after the isolates is shown", "\xE2\x81\xAA", "\xE2\x81\xAA"},
      {"left-to-right and right-to-left marks", "\xE2\x80\x8E\xE2\x80\x8F", "\\u200e\\u200f"},
      {"the Arabic letter mark", "\xD8\x9C", "\\u061c"},
      {"each byte of an invalid sequence on its own", "a\xE2\x82z\xFF", "a\\xe2\\x82z\\xff"},
      {"an overlong slash is invalid", "\xC0\xAF", "\\xc0\\xaf"},
      {"an encoded surrogate is invalid", "\xED\xA0\x80", "\\xed\\xa0\\x80"},
  };
  for (const Case& c : cases) {
    // The why text goes into the failure message, so a failure names its case rather than only the
    // two strings.
    EXPECT_EQ(escapeUntrusted(c.text), c.shown) << c.why;
  }
}

TEST(EscapeUntrusted, AppendsToWhatIsThere) {
  std::string out = "key ";
  // The prefix must survive: the escaped text goes after what the string already holds, not in its
  // place.
  appendEscapedUntrusted(out, "\x07!");
  EXPECT_EQ(out, "key \\x07!");
}

// Only the low `digits` nibbles are written: 0x1AB with 2 digits keeps the low byte and gives
// "ab", and 0x7 with 4 digits is padded to "0007".
TEST(AppendHex, WritesTheDigitsAskedForMostSignificantFirst) {
  struct Case {
    const char* why;
    uint32_t value;
    int digits;
    const char* text;
  } cases[] = {
      {"a byte", 0x2F, 2, "2f"},
      {"leading zeros are kept", 0x7, 4, "0007"},
      {"a code point above the BMP", 0x10FFFF, 8, "0010ffff"},
      {"digits beyond the width are dropped", 0x1AB, 2, "ab"},
  };
  for (const Case& c : cases) {
    // A fresh string for each case, since appendHex appends and would otherwise carry the digits
    // of the case before.
    std::string out;
    appendHex(out, c.value, c.digits);
    EXPECT_EQ(out, c.text) << c.why;
  }
}

}  // namespace
}  // namespace capacity

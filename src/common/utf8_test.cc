/*
 * Checks decodeRune at each boundary of valid UTF-8, then by walking whole strings, and checks
 * appendUtf8 at each width boundary and on the values it replaces. The walk shows that an invalid
 * sequence yields one U+FFFD per byte and that decoding resumes at the next lead byte.
 */
#include "common/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace capacity {
namespace {

// Valid cases pair the smallest and largest code point of each width. Invalid cases reach each
// path of rejection: a lead with no length, a second byte outside its range, and a missing
// continuation byte. Every invalid case expects width 1.
TEST(Utf8, DecodeRuneAcceptsOnlyShortestFormsOfScalarValues) {
  struct Case {
    std::string bytes;
    char32_t rune;  // kReplacementChar when invalid
    int width;
    bool valid;
  } cases[] = {
      {"A", U'A', 1, true},
      {std::string(1, '\0'), 0, 1, true},
      {"\x7F", 0x7F, 1, true},
      {"\xC2\x80", 0x80, 2, true},            // smallest two-byte form
      {"\xDF\xBF", 0x7FF, 2, true},
      {"\xE0\xA0\x80", 0x800, 3, true},       // smallest three-byte form
      {"\xE2\x86\x92", 0x2192, 3, true},
      {"\xED\x9F\xBF", 0xD7FF, 3, true},      // just below the surrogates
      {"\xEE\x80\x80", 0xE000, 3, true},      // just above them
      {"\xEF\xBF\xBF", 0xFFFF, 3, true},
      {"\xF0\x90\x80\x80", 0x10000, 4, true}, // smallest four-byte form
      {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4, true},
      // overlong forms
      {"\xC0\x80", kReplacementChar, 1, false},
      {"\xC1\xBF", kReplacementChar, 1, false},
      {"\xE0\x80\x80", kReplacementChar, 1, false},
      {"\xE0\x9F\xBF", kReplacementChar, 1, false},
      {"\xF0\x80\x80\x80", kReplacementChar, 1, false},
      {"\xF0\x8F\xBF\xBF", kReplacementChar, 1, false},
      // encoded surrogates
      {"\xED\xA0\x80", kReplacementChar, 1, false},
      {"\xED\xBF\xBF", kReplacementChar, 1, false},
      // beyond U+10FFFF
      {"\xF4\x90\x80\x80", kReplacementChar, 1, false},
      {"\xF5\x80\x80\x80", kReplacementChar, 1, false},
      {"\xFF", kReplacementChar, 1, false},
      // stray continuation bytes and cut-short sequences
      {"\x80", kReplacementChar, 1, false},
      {"\xBF\xBF", kReplacementChar, 1, false},
      {"\xC3", kReplacementChar, 1, false},
      {"\xC3" "A", kReplacementChar, 1, false},
      {"\xE2\x82", kReplacementChar, 1, false},
      {"\xE2\x82" "b", kReplacementChar, 1, false},
      {"\xF0\x9F\x98", kReplacementChar, 1, false},
      {"\xF0\x9F\x98" "A", kReplacementChar, 1, false},
  };
  for (const Case& c : cases) {
    const DecodedRune r =
        decodeRune(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size());
    EXPECT_EQ(static_cast<uint32_t>(r.rune), static_cast<uint32_t>(c.rune)) << testing::PrintToString(c.bytes);
    EXPECT_EQ(r.width, c.width) << testing::PrintToString(c.bytes);
    EXPECT_EQ(r.valid, c.valid) << testing::PrintToString(c.bytes);
  }
  // A null pointer with zero length is allowed: decodeRune returns before reading p.
  const DecodedRune empty = decodeRune(nullptr, 0);
  EXPECT_EQ(empty.width, 0);
  EXPECT_FALSE(empty.valid);
}

TEST(Utf8, EveryByteOutsideAValidSequenceIsOneReplacement) {
  // Walking a text rune by rune, as the JSON reader and writer do.
  auto runes = [](const std::string& text) {
    std::vector<uint32_t> out;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    size_t n = text.size();
    // The loop advances only because width is never 0 while n > 0.
    while (n > 0) {
      const DecodedRune r = decodeRune(p, n);
      out.push_back(static_cast<uint32_t>(r.rune));
      p += r.width;
      n -= static_cast<size_t>(r.width);
    }
    return out;
  };
  EXPECT_EQ(runes("a\xE2\x82" "b"), (std::vector<uint32_t>{'a', 0xFFFD, 0xFFFD, 'b'}));
  // An encoded surrogate gives three replacements: its lead is rejected by the second-byte range,
  // and the two bytes after it are stray continuation bytes.
  EXPECT_EQ(runes("\xED\xA0\x80x"), (std::vector<uint32_t>{0xFFFD, 0xFFFD, 0xFFFD, 'x'}));
  // A complete four-byte sequence is one rune; the two bytes after it, cut short, become one
  // replacement each.
  EXPECT_EQ(runes("\xF0\x9F\x98\x80\xF0\x9F"), (std::vector<uint32_t>{0x1F600, 0xFFFD, 0xFFFD}));
}

// The last three values are the first and last surrogate and the first value past U+10FFFF; each
// is written as the three bytes of U+FFFD.
TEST(Utf8, AppendWritesScalarValuesAndReplacesTheRest) {
  struct Case {
    char32_t rune;
    std::string bytes;
  } cases[] = {
      {U'A', "A"},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0xE9, "\xC3\xA9"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0x20AC, "\xE2\x82\xAC"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
      {0xD800, "\xEF\xBF\xBD"},
      {0xDFFF, "\xEF\xBF\xBD"},
      {0x110000, "\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    // out starts non-empty, which shows that appendUtf8 appends rather than replaces.
    std::string out = "x";
    appendUtf8(out, c.rune);
    EXPECT_EQ(out, "x" + c.bytes) << std::hex << static_cast<uint32_t>(c.rune);
  }
}

}  // namespace
}  // namespace capacity

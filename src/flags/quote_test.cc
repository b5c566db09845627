#include "flags/quote.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace capacity::flags {
namespace {

struct QuoteCase {
  std::string text;
  std::string quoted;  // written as a raw string: exactly the bytes expected
};

TEST(QuoteText, EscapesQuotesBackslashesAndControls) {
  const QuoteCase cases[] = {
      {"", R"("")"},
      {"abc", R"("abc")"},
      {"0.1 x", R"("0.1 x")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"'single'", R"("'single'")"},
      {"\a\b\f\n\r\t\v", R"("\a\b\f\n\r\t\v")"},
      {"tab\there", R"("tab\there")"},
      {std::string(1, '\0'), R"("\x00")"},
      {"\x01\x1b\x1f", R"("\x01\x1b\x1f")"},
      {"del\x7f", R"("del\x7f")"},
      {"~ !#$%&()*+,-./:;<=>?@[]^_`{|}", R"("~ !#$%&()*+,-./:;<=>?@[]^_`{|}")"},
  };
  for (const auto& c : cases) EXPECT_EQ(quoteText(c.text), c.quoted) << c.quoted;
}

TEST(QuoteText, ShowsEachInvalidUtf8ByteAsHex) {
  const QuoteCase cases[] = {
      {"\xff", R"("\xff")"},
      {"\x80", R"("\x80")"},                               // lone continuation byte
      {"a\xE2\x82" "b", R"("a\xe2\x82b")"},                // sequence cut short
      {"\xF0\x9F\x98", R"("\xf0\x9f\x98")"},               // emoji missing its last byte
      {"\xC0\x80", R"("\xc0\x80")"},                       // overlong NUL
      {"\xED\xA0\x80", R"("\xed\xa0\x80")"},               // encoded surrogate U+D800
      {"\xF4\x90\x80\x80", R"("\xf4\x90\x80\x80")"},       // above U+10FFFF
      {"\xEF\xBF\xBD", "\"\xEF\xBF\xBD\""},                // a real U+FFFD is printable
  };
  for (const auto& c : cases) EXPECT_EQ(quoteText(c.text), c.quoted) << c.quoted;
}

TEST(QuoteText, KeepsPrintableCharactersAndEscapesTheRest) {
  const QuoteCase cases[] = {
      // Letters, marks, numbers, punctuation, symbols: kept as they are.
      {"caf\xC3\xA9", "\"caf\xC3\xA9\""},                     // é
      {"\xE4\xB8\xAD", "\"\xE4\xB8\xAD\""},                   // CJK U+4E2D
      {"\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},           // emoji U+1F600
      {"e\xCC\x81", "\"e\xCC\x81\""},                         // combining acute U+0301
      {"\xE2\x82\xAC", "\"\xE2\x82\xAC\""},                   // euro sign U+20AC
      {"\xD9\xA1", "\"\xD9\xA1\""},                           // Arabic-Indic one U+0661
      // Other spaces, separators, formats, controls, private use, unassigned.
      {"\xC2\xA0", R"("\u00a0")"},                            // no-break space
      {"\xC2\xAD", R"("\u00ad")"},                            // soft hyphen
      {"\xC2\x85", R"("\u0085")"},                            // C1 control NEL
      {"\xE2\x80\xA8", R"("\u2028")"},                        // line separator
      {"\xE2\x80\x8B", R"("\u200b")"},                        // zero width space
      {"\xE3\x80\x80", R"("\u3000")"},                        // ideographic space
      {"\xEF\xBB\xBF", R"("\ufeff")"},                        // byte order mark
      {"\xEE\x80\x80", R"("\ue000")"},                        // private use
      {"\xCD\xB8", R"("\u0378")"},                            // unassigned
      {"\xF3\xA0\x80\x81", R"("\U000e0001")"},                // language tag
      {"\xF3\xB0\x80\x80", R"("\U000f0000")"},                // plane 15 private use
      {"\xF4\x8F\xBF\xBF", R"("\U0010ffff")"},                // noncharacter
      {"a\xC2\xA0" "b\"\xE2\x80\xA8\xff", R"("a\u00a0b\"\u2028\xff")"},
  };
  for (const auto& c : cases) EXPECT_EQ(quoteText(c.text), c.quoted) << c.quoted;
}

struct RuneCase {
  char32_t rune;
  bool printable;
};

TEST(IsPrintableRune, FollowsTheUnicodeCategories) {
  const RuneCase cases[] = {
      {0x0000, false}, {0x001F, false}, {0x0020, true},   {0x007E, true},
      {0x007F, false}, {0x009F, false}, {0x00A0, false},  {0x00A1, true},
      {0x00AD, false}, {0x00AE, true},  {0x0300, true},   {0x0378, false},
      {0x0600, false},  // Arabic number sign, a format character
      {0x1680, false}, {0x2000, false}, {0x200D, false},  {0x2028, false},
      {0x2029, false}, {0x202F, false}, {0x2060, false},  {0x3000, false},
      {0x3400, true},  {0x4DBF, true},  {0x4E00, true},   {0x9FFF, true},  // CJK blocks
      {0xAC00, true},  {0xD7A3, true},  {0xD7A4, false},  // Hangul syllables end
      {0xD800, false}, {0xDFFF, false}, {0xE000, false},  {0xF8FF, false},
      {0xF900, true},  {0xFEFF, false}, {0xFFFC, true},   {0xFFFD, true},
      {0xFFFE, false}, {0xFFFF, false}, {0x1F600, true},  {0x1F6DC, true},
      {0x20000, true}, {0x2A6DF, true}, {0x31350, true},  {0x323AF, true},  // CJK ext. B, H
      {0x2FFC, false},  // assigned only after Unicode 15.0
      {0xE0001, false}, {0xE0100, true}, {0xF0000, false}, {0x10FFFD, false},
      {0x10FFFF, false}, {0x110000, false}, {0xFFFFFFFF, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isPrintableRune(c.rune), c.printable) << std::hex << static_cast<uint32_t>(c.rune);
  }
}

TEST(IsPrintableRune, AsciiIsPrintableFromSpaceToTilde) {
  for (char32_t r = 0; r < 0x80; ++r) {
    EXPECT_EQ(isPrintableRune(r), r >= 0x20 && r <= 0x7E) << static_cast<uint32_t>(r);
  }
}

}  // namespace
}  // namespace capacity::flags

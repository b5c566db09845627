/*
 * Tests excerptAt and excerptLines on documents read through readAtMemory or made up on the fly as
 * they are read. Table cases fix the expected text and caret column for windowing, indentation,
 * line ends, UTF-8 cuts, display width and escaping. Other tests cover places where no excerpt is
 * shown, the two-line layout, a one-line document of 64 MB whose reads are counted, and a sweep
 * over every place and small window of a mixed document. columnOf gives each case the column the
 * checker would report.
 */
#include "checker/excerpt.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

#include "checker/places.h"
#include "common/display_width.h"
#include "common/utf8.h"

namespace capacity::check {
namespace {

// The byte column of `offset`, from 1, counted as the checker counts lines:
// from the last line feed before it.
uint64_t columnOf(const std::string& doc, uint64_t offset) {
  if (offset == 0) return 1;
  // Searching from offset - 1 keeps a line feed at the place itself on the line before it; for
  // "ab\ncd" at offset 4 the line feed at 2 gives line start 3 and column 2.
  const size_t lineFeed = doc.rfind('\n', std::min<size_t>(offset, doc.size()) - 1);
  const uint64_t lineStart = lineFeed == std::string::npos ? 0 : lineFeed + 1;
  return offset - lineStart + 1;
}

// 4 bytes before, 6 from the place, and a three-byte ellipsis: for "abcdefghijklmnop" at 8 the
// window is "efghijklmn", and the caret column is 3 + 4 = 7.
const ExcerptWindow kSmall{4, 6, "..."};

TEST(Excerpt, TheLineAroundThePlaceWindowedEscapedAndMarked) {
  const std::string e = "\xC3\xA9";            // é, two bytes
  const std::string sick = "\xE7\x97\x85";     // 病, three bytes, two columns
  const std::string ward = "\xE6\xA3\x9F";     // 棟
  const struct {
    const char* what;
    std::string doc;
    uint64_t offset;
    ExcerptWindow window;
    std::string text;
    size_t caret;
    // No case below sets it, so every column comes from columnOf.
    std::optional<uint64_t> column = std::nullopt;  // else counted from the document
  } cases[] = {
      {"a short line whole, the caret under the place", R"({"a":1})", 5, {}, R"({"a":1})", 5},
      {"a long line cut on both sides", "abcdefghijklmnop", 8, kSmall, "...efghijklmn...", 7},
      {"the window reaching both ends of the line: nothing cut", "abcdefghij", 4, kSmall,
       "abcdefghij", 4},
      {"the default window: 32 bytes before, 40 from the place, one-column ellipses",
       std::string(100, 'x') + "!" + std::string(100, 'y'), 100, {},
       "\xE2\x80\xA6" + std::string(32, 'x') + "!" + std::string(39, 'y') + "\xE2\x80\xA6", 33},
      {"the line's indentation left out", "{\n    \"a\": 1\n}", 6, {}, "\"a\": 1", 0},
      {"a tab of indentation left out too", "\t \"a\"", 2, {}, "\"a\"", 0},
      {"blanks alone before a cut are no cut", std::string(60, ' ') + "abc", 61, kSmall, "abc", 1},
      {"blanks after text are shown", "a      b", 7, kSmall, "...    b", 7},
      {"a line feed ends the line", "ab\ncd", 1, {}, "ab", 1},
      {"a place on a later line", "ab\ncd", 4, {}, "cd", 1},
      {"CR LF: the carriage return left out", "ab\r\ncd", 1, {}, "ab", 1},
      {"the place on that carriage return: shown escaped", "ab\r\ncd", 2, {}, "ab\\x0d", 2},
      {"a lone carriage return is inside the line, escaped", "a\rb", 2, {}, "a\\x0db", 5},
      {"the place at the line's end", "ab\ncd", 2, {}, "ab", 2},
      {"the place at the document's end", "ab", 2, {}, "ab", 2},
      {"an empty document: an empty line and the caret", "", 0, {}, "", 0},
      {"a character cut at the window's start is left out whole", "abcd" + e + "fghij", 9, kSmall,
       "...fghij", 6},
      {"a character cut at the window's end is left out whole", "abcdefgh" + sick + "ij", 0,
       {4, 9, "..."}, "abcdefgh...", 0},
      {"a character that fits the window's end is kept", "abcdefgh" + sick + "ij", 0,
       {4, 11, "..."}, "abcdefgh" + sick + "...", 0},
      {"wide characters before the place count two columns each", sick + ward + "=1", 6, {},
       sick + ward + "=1", 4},
      {"a combining mark counts no column", "e\xCC\x81=1", 3, {}, "e\xCC\x81=1", 1},
      {"a tab between tokens escaped, the caret moved with it", "a\tb", 2, {}, "a\\x09b", 5},
      {"an escape sequence at the place", "\x1b[2J", 0, {}, "\\x1b[2J", 0},
      {"a bidi control escaped", "a\xE2\x80\xAE" "b", 4, {}, "a\\u202eb", 7},
      {"an invisible character escaped", "a\xE2\x80\x8B" "b", 4, {}, "a\\u200bb", 7},
      {"a byte of invalid UTF-8 escaped", "a\xFF" "b", 2, {}, "a\\xffb", 5},
      {"a character cut by the document's end escaped byte by byte", "a" + sick.substr(0, 2), 0,
       {}, "a\\xe7\\x97", 0},
  };
  // The caret column counts the display columns before the place, ellipsis included; it is not the
  // byte column.
  for (const auto& c : cases) {
    const Excerpt x = excerptAt(readAtMemory(c.doc), c.offset,
                                c.column.value_or(columnOf(c.doc, c.offset)), c.window);
    EXPECT_TRUE(x.shown) << c.what;
    EXPECT_EQ(x.text, c.text) << c.what;
    EXPECT_EQ(x.caretColumn, c.caret) << c.what;
  }
}

// Each case must give no excerpt and empty lines: the column is 0, the offset lies past the bytes,
// or column - 1 exceeds the offset.
TEST(Excerpt, NoneWhereThePlaceIsUnknownOrBeyondTheDocument) {
  const struct {
    const char* what;
    std::string doc;
    uint64_t offset;
    uint64_t column;
  } cases[] = {
      {"column 0: the place is unknown", "ab", 1, 0},
      {"a place beyond the document", "ab", 10, 11},
      {"a column before the document's start", "ab", 1, 5},
  };
  for (const auto& c : cases) {
    const Excerpt x = excerptAt(readAtMemory(c.doc), c.offset, c.column);
    EXPECT_FALSE(x.shown) << c.what;
    EXPECT_EQ(excerptLines(x), "") << c.what;
  }
  EXPECT_FALSE(excerptAt(ReadAt(), 0, 1).shown) << "no document to read";
}

TEST(Excerpt, TwoLinesIndentedTheCaretUnderThePlace) {
  const Excerpt x = excerptAt(readAtMemory(R"({"yaer":2024})"), 2, 3);
  // The place is the 'y' at column 3, so two columns of text precede it: four spaces of indent
  // plus two more put the caret under it.
  EXPECT_EQ(excerptLines(x), "    {\"yaer\":2024}\n      ^\n");
}

// A document of 64 MB on one line, made up as it is read: the excerpt reads
// a window around the place, and a run of blanks is followed back only so far.
TEST(Excerpt, AOneLineDocumentOf64MBIsReadInAWindow) {
  constexpr uint64_t kSize = 64ull << 20;
  const struct {
    const char* what;
    char fill;
    std::string end;  // the document's last bytes
    uint64_t offset;
    std::string text;
    size_t caret;
  } cases[] = {
      {"text: both sides cut", 'x', "", kSize / 2,
       "\xE2\x80\xA6" + std::string(72, 'x') + "\xE2\x80\xA6", 33},
      {"blanks up to the place, then the end: a long run of blanks is taken as a cut", ' ', "ab",
       kSize - 1, "\xE2\x80\xA6" + std::string(31, ' ') + "ab", 33},
  };
  for (const auto& c : cases) {
    uint64_t bytesRead = 0;
    // Makes every byte from its offset alone, filling with c.fill and ending with c.end, and
    // counts all bytes handed out.
    const ReadAt doc = [&](uint64_t offset, char* buf, size_t n) -> size_t {
      if (offset >= kSize) return 0;
      const size_t got = static_cast<size_t>(std::min<uint64_t>(n, kSize - offset));
      for (size_t i = 0; i < got; ++i) {
        const uint64_t at = offset + i;
        const uint64_t fromEnd = kSize - at;
        buf[i] = fromEnd <= c.end.size() ? c.end[c.end.size() - fromEnd] : c.fill;
      }
      bytesRead += got;
      return got;
    };
    // Column offset + 1: the whole document is one line starting at offset 0.
    const Excerpt x = excerptAt(doc, c.offset, c.offset + 1);
    EXPECT_EQ(x.text, c.text) << c.what;
    EXPECT_EQ(x.caretColumn, c.caret) << c.what;
    // Well below the document's size: only the window and a bounded check of the run before it are
    // read.
    EXPECT_LT(bytesRead, 128u * 1024) << c.what;
  }
}

// Whatever the place and window, an excerpt is valid UTF-8 with nothing a
// terminal acts on, and its caret stands at the start of a character.
TEST(Excerpt, EveryPlaceOfAMixedDocumentGivesSafeText) {
  // Holds a tab, wide characters, a combining mark, CR LF, a lone CR, an invalid byte, a bidi
  // override, ESC and a four-byte character, so every place meets some escape or character
  // boundary.
  const std::string doc = "\t{\"\xE7\x97\x85\xE6\xA3\x9F\": \"Gr\xC3\xBC\xC3\x9F" "e\xCC\x81\",\r\n"
                          "  \"x\xFF\xE2\x80\xAE\x1b\": [1,\t2]\r\"\xF0\x9F\x98\x80\"}";
  // Windows of 0 to 8 bytes on each side, at every offset up to one past the last byte.
  for (size_t before = 0; before <= 8; ++before) {
    for (size_t from = 0; from <= 8; ++from) {
      for (uint64_t offset = 0; offset <= doc.size(); ++offset) {
        const Excerpt x =
            excerptAt(readAtMemory(doc), offset, columnOf(doc, offset), {before, from, "..."});
        const std::string where = std::to_string(before) + "/" + std::to_string(from) + " at " +
                                  std::to_string(offset) + ": " + x.text;
        ASSERT_TRUE(x.shown) << where;
        const auto* p = reinterpret_cast<const unsigned char*>(x.text.data());
        size_t columns = 0;
        // A caret at column 0 stands at the text's start; any other must equal the running width
        // after some whole character.
        bool caretOnACharacter = x.caretColumn == 0;
        for (size_t i = 0; i < x.text.size();) {
          const DecodedRune d = decodeRune(p + i, x.text.size() - i);
          ASSERT_TRUE(d.valid) << where;
          // C0 controls, DEL and C1 controls, the right-to-left override and the line separator
          // must all arrive escaped.
          ASSERT_GE(d.rune, 0x20u) << where;
          ASSERT_FALSE(d.rune >= 0x7F && d.rune <= 0x9F) << where;
          ASSERT_FALSE(d.rune == 0x202E || d.rune == 0x2028) << where;
          columns += runeColumns(d.rune);
          caretOnACharacter = caretOnACharacter || columns == x.caretColumn;
          i += static_cast<size_t>(d.width);
        }
        EXPECT_TRUE(caretOnACharacter) << where;
        EXPECT_LE(x.caretColumn, displayWidth(x.text)) << where;
      }
    }
  }
}

}  // namespace
}  // namespace capacity::check

#include "view/findings.h"

#include <gtest/gtest.h>

#include <string>

#include "checker/places.h"

namespace capacity::view {
namespace {

// The excerpt is read through the document's ReadAt in a window around the
// place, so the line's start and end may lie outside what was read.
TEST(Findings, ExcerptIsTheLineAroundThePlaceReadInAWindow) {
  const std::string longLine = std::string(100, 'x') + "!" + std::string(100, 'y');
  const std::string indented = std::string(60, ' ') + "abc";
  const std::string dots = "\xE2\x80\xA6";
  const struct {
    const char* what;
    std::string document;
    uint64_t offset;
    uint64_t column;
    std::string excerpt;
    size_t caret;
  } cases[] = {
      {"a short line whole", R"({"a":1})", 5, 6, R"({"a":1})", 5},
      {"an indented line without its indentation", "{\n    \"a\": 1\n}", 6, 5, "\"a\": 1", 0},
      {"a long line cut on both sides", longLine, 100, 101,
       dots + std::string(32, 'x') + "!" + std::string(39, 'y') + dots, 33},
      {"blanks alone before the window are no cut", indented, 61, 62,
       std::string(31, ' ') + "abc", 32},
      {"the place at the line's end", "ab\ncd", 2, 3, "ab", 2},
      {"a line ending in CR LF", "ab\r\ncd", 1, 2, "ab", 1},
      {"a place beyond the document", "ab", 10, 11, "", 0},
  };
  for (const auto& c : cases) {
    const ShownFinding shown = excerptAt(check::readAtMemory(c.document), c.offset, c.column);
    EXPECT_EQ(shown.excerpt, c.excerpt) << c.what;
    EXPECT_EQ(shown.caretColumn, c.caret) << c.what;
  }
}

}  // namespace
}  // namespace capacity::view

#include "common/display_width.h"

#include <gtest/gtest.h>

namespace capacity {
namespace {

TEST(DisplayWidth, ColumnsOfUtf8Text) {
  const struct {
    const char* text;
    size_t columns;
  } cases[] = {
      {"", 0},
      {"abc", 3},
      {"Stra\xC3\x9F" "e", 6},                  // ß is one column
      {"\xE7\x97\x85\xE6\xA3\x9F", 4},          // 病棟: wide
      {"e\xCC\x81", 1},                         // e and a combining acute accent
      {"\xE2\x86\x92", 1},                      // →
      {"\xF0\x9F\x98\x80", 2},                  // an emoji
      {"a\xFF" "b", 3},                         // a byte of invalid UTF-8 counts one
      {"\xE7\x97", 2},                          // so does each byte of a cut character
  };
  for (const auto& c : cases) EXPECT_EQ(displayWidth(c.text), c.columns) << c.text;
}

}  // namespace
}  // namespace capacity

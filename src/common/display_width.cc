#include "common/display_width.h"

#include <algorithm>
#include <iterator>

#include "common/utf8.h"

namespace capacity {

namespace {

struct RuneRange {
  char32_t first;
  char32_t last;
};

// The main blocks of East Asian wide and fullwidth characters: Hangul Jamo,
// CJK, Hiragana and Katakana, Hangul syllables, fullwidth forms, the common
// emoji blocks and the supplementary ideographic planes.
constexpr RuneRange kWide[] = {
    {0x1100, 0x115F},   {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},
    {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},
    {0xFE30, 0xFE4F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x1F300, 0x1F64F},
    {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

// Combining marks that sit on the character before them.
constexpr RuneRange kCombining[] = {
    {0x0300, 0x036F}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x20D0, 0x20FF}, {0xFE20, 0xFE2F},
};

bool inRanges(char32_t rune, const RuneRange* first, const RuneRange* last) {
  return std::any_of(first, last,
                     [&](const RuneRange& r) { return r.first <= rune && rune <= r.last; });
}

}  // namespace

size_t runeColumns(char32_t rune) {
  if (inRanges(rune, std::begin(kCombining), std::end(kCombining))) return 0;
  if (inRanges(rune, std::begin(kWide), std::end(kWide))) return 2;
  return 1;
}

size_t displayWidth(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  size_t left = text.size();
  size_t columns = 0;
  while (left > 0) {
    const DecodedRune d = decodeRune(p, left);
    columns += d.valid ? runeColumns(d.rune) : 1;
    p += d.width;
    left -= static_cast<size_t>(d.width);
  }
  return columns;
}

}  // namespace capacity

/*
 * Measures and lays out terminal text by display columns rather than bytes. Each decoded character
 * counts 0 columns for a combining mark, 2 for a wide East Asian or emoji character, 1 otherwise,
 * and 1 for a sequence that does not decode. displayWidth sums these counts, and the wrapping,
 * padding and cutting functions build on it. appendWrapped escapes untrusted text before wrapping
 * it at kTerminalColumns.
 */
#include "view/text_layout.h"

#include <algorithm>
#include <iterator>

#include "common/escape.h"
#include "common/utf8.h"

namespace capacity::view {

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
  return std::any_of(first, last, [&](const RuneRange& r) { return r.first <= rune && rune <= r.last; });
}

size_t runeWidth(char32_t rune) {
  // Combining marks are tested before the wide ranges, so a mark always counts zero columns.
  if (inRanges(rune, std::begin(kCombining), std::end(kCombining))) return 0;
  if (inRanges(rune, std::begin(kWide), std::end(kWide))) return 2;
  return 1;
}

// Calls visit(bytes, columns) for each character of a text.
template <class Visit>
void forEachRune(std::string_view text, Visit visit) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  size_t left = text.size();
  while (left > 0) {
    const DecodedRune d = decodeRune(p, left);
    const size_t width = static_cast<size_t>(d.width);
    // The loop advances by the bytes decodeRune reports for each character, so it ends once every
    // byte has been visited.
    visit(std::string_view(reinterpret_cast<const char*>(p), width), d.valid ? runeWidth(d.rune) : 1);
    p += width;
    left -= width;
  }
}

}  // namespace

size_t displayWidth(std::string_view text) {
  size_t columns = 0;
  forEachRune(text, [&](std::string_view, size_t width) { columns += width; });
  return columns;
}

namespace {

// The lines being filled by wrapText.
struct LineFiller {
  size_t width;
  std::string restIndent;
  std::vector<std::string> lines;
  std::string line;
  size_t used = 0;
  bool hasWord = false;

  void startLine(std::string_view indent) {
    line = std::string(indent);
    used = displayWidth(indent);
    hasWord = false;
  }

  void finishLine() {
    lines.push_back(line);
    startLine(restIndent);
  }

  // A word too long for any line is cut into pieces that fill lines.
  void addWord(std::string_view word) {
    const size_t wordWidth = displayWidth(word);
    // A word joins the current line after one space only when it fits: with width 10, used 6 and a
    // word of 3 columns, 6+1+3=10 fits.
    if (hasWord && used + 1 + wordWidth <= width) {
      line += ' ';
      line += word;
      used += 1 + wordWidth;
      return;
    }
    if (hasWord) finishLine();
    // A word that does not fit starts a fresh line and is added a character at a time. A word
    // wider than the line is therefore split across lines. The first character of a line always
    // goes in, even when it alone is wider than the line.
    forEachRune(word, [this](std::string_view bytes, size_t columns) {
      if (hasWord && used + columns > width) finishLine();
      line += bytes;
      used += columns;
      hasWord = true;
    });
  }
};

}  // namespace

std::vector<std::string> wrapText(std::string_view text, size_t width,
                                  std::string_view firstIndent, std::string_view restIndent) {
  LineFiller filler{width, std::string(restIndent), {}, {}, 0, false};
  filler.startLine(firstIndent);
  size_t at = 0;
  while (at < text.size()) {
    // Runs of spaces give empty words, which are skipped, so several spaces become one.
    size_t space = text.find(' ', at);
    if (space == std::string_view::npos) space = text.size();
    if (space > at) filler.addWord(text.substr(at, space - at));
    at = space + 1;
  }
  // The last line is kept when it holds a word. An empty text still gives one line holding only
  // firstIndent.
  if (filler.hasWord || filler.lines.empty()) filler.lines.push_back(filler.line);
  return filler.lines;
}

std::string padLeft(std::string_view text, size_t width) {
  const size_t used = displayWidth(text);
  // Text already at or past the width comes back unpadded and is never cut.
  return std::string(used < width ? width - used : 0, ' ') + std::string(text);
}

std::string fitWidth(std::string_view text, size_t width) {
  if (displayWidth(text) <= width) return std::string(text);
  std::string out;
  size_t used = 0;
  bool full = false;
  // One column is kept for the ellipsis.
  forEachRune(text, [&](std::string_view bytes, size_t columns) {
    // With width 5, "abcdefg" keeps "abcd", since 4+1 columns fill the width, and returns "abcd…".
    // Once full, even narrower later characters are dropped.
    if (full || used + columns + 1 > width) {
      full = true;
      return;
    }
    out += bytes;
    used += columns;
  });
  return out + "\xE2\x80\xA6";
}

std::string padRight(std::string_view text, size_t width) {
  const size_t used = displayWidth(text);
  return std::string(text) + std::string(used < width ? width - used : 0, ' ');
}

void appendLine(std::string& out, std::string_view line) {
  out += line;
  out += '\n';
}

void appendWrapped(std::string& out, std::string_view text, std::string_view firstIndent,
                   std::string_view restIndent) {
  for (const std::string& line :
       wrapText(escapeUntrusted(text), kTerminalColumns, firstIndent, restIndent)) {
    appendLine(out, line);
  }
}

void appendHeading(std::string& out, std::string_view title) {
  out += '\n';
  appendLine(out, title);
  // The underline has one dash per column of the title, so a wide character gets two dashes.
  appendLine(out, std::string(displayWidth(title), '-'));
}

}  // namespace capacity::view

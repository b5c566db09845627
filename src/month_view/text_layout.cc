// src/month_view: one month shown: its figures, verdict, findings, page and summary.

#include "month_view/text_layout.h"

#include "common/display_width.h"
#include "common/escape.h"
#include "common/utf8.h"

namespace capacity::view {

namespace {

// Calls visit(bytes, columns) for each character of a text.
template <class Visit>
void forEachRune(std::string_view text, Visit visit) {
  // Measures and lays out UTF-8 text by terminal columns. forEachRune walks a text one character
  // at a time, with each character's column count. LineFiller uses it to fill lines word by word
  // for wrapText, cutting words that are too long for a line, and fitWidth uses it to cut a text
  // and end it with an ellipsis. appendWrapped escapes untrusted text before wrapping it, so
  // widths are those of the escaped form.
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  size_t left = text.size();
  while (left > 0) {
    const DecodedRune d = decodeRune(p, left);
    const size_t width = static_cast<size_t>(d.width);
    // A byte sequence that doesn't decode is passed on as its own piece and counted as one column.
    visit(std::string_view(reinterpret_cast<const char*>(p), width), d.valid ? runeColumns(d.rune) : 1);
    p += width;
    left -= width;
  }
}

// The lines being filled by wrapText.
struct LineFiller {
  size_t width;
  std::string restIndent;
  std::vector<std::string> lines;
  std::string line;
  // Columns already taken on the line, its indent included.
  size_t used = 0;
  // Whether the line holds text beyond its indent. A line without any takes its next character
  // even if that character overflows, so a character wider than the whole line is still placed.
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
    // A word joins the current line after one space only when the line already has text and both
    // the space and the word fit.
    if (hasWord && used + 1 + wordWidth <= width) {
      line += ' ';
      line += word;
      used += 1 + wordWidth;
      return;
    }
    if (hasWord) finishLine();
    // Otherwise the word starts a fresh line and goes in character by character. With width 4 and
    // a rest indent of two spaces, "abcdefghij" gives "abcd", "  ef", "  gh", "  ij".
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
    size_t space = text.find(' ', at);
    if (space == std::string_view::npos) space = text.size();
    // A run of spaces gives empty pieces, which are skipped, so the run collapses to one space;
    // only ' ' separates words.
    if (space > at) filler.addWord(text.substr(at, space - at));
    at = space + 1;
  }
  // Every added word leaves hasWord set, so this keeps the last line. For empty or all-space text
  // it keeps one line that holds only firstIndent.
  if (filler.hasWord || filler.lines.empty()) filler.lines.push_back(filler.line);
  return filler.lines;
}

std::string padLeft(std::string_view text, size_t width) {
  const size_t used = displayWidth(text);
  // A text already wider than width comes back whole, not cut; padRight does the same.
  return std::string(used < width ? width - used : 0, ' ') + std::string(text);
}

std::string fitWidth(std::string_view text, size_t width) {
  if (displayWidth(text) <= width) return std::string(text);
  std::string out;
  size_t used = 0;
  bool full = false;
  // One column is kept for the ellipsis.
  forEachRune(text, [&](std::string_view bytes, size_t columns) {
    // Once one character doesn't fit, full stops all later ones, so a narrower character can't
    // slip in after it. "ab病棟" at width 4 keeps "ab" (2 columns), since 病 would need 2+2+1=5
    // columns, and gives "ab…".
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
  appendLine(out, std::string(displayWidth(title), '-'));
}

}  // namespace capacity::view

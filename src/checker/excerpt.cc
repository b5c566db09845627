#include "checker/excerpt.h"

#include <algorithm>

#include "common/display_width.h"
#include "common/escape.h"

namespace capacity::check {

namespace {

bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Bytes read past each side of the window: enough for the longest UTF-8
// character and a carriage return, to keep whole characters and to see
// whether the line goes on.
constexpr size_t kSlack = 8;

// How far back the blanks before a window are followed to the line's start.
// A longer run is taken as a cut: the excerpt stays a bounded read even on a
// line of 64 MB of blanks with findings at its end.
constexpr uint64_t kBlankRunRead = 64 * 1024;

// Whether [from, to) holds a byte other than a blank, or more than
// kBlankRunRead bytes, or bytes that cannot be read.
bool textIn(const ReadAt& doc, uint64_t from, uint64_t to) {
  if (to - from > kBlankRunRead) return true;
  char block[4096];
  for (uint64_t at = from; at < to;) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(sizeof block, to - at));
    const size_t got = doc(at, block, want);
    if (got == 0) return true;
    if (!std::all_of(block, block + got, isBlank)) return true;
    at += got;
  }
  return false;
}

}  // namespace

Excerpt excerptAt(const ReadAt& doc, uint64_t offset, uint64_t column,
                  const ExcerptWindow& window) {
  Excerpt excerpt;
  if (!doc || column == 0 || column - 1 > offset) return excerpt;
  const uint64_t lineStart = offset - (column - 1);

  // The bytes read: the window and kSlack more on each side.
  const uint64_t readFrom = offset - std::min<uint64_t>(column - 1, window.bytesBefore + kSlack);
  const size_t place = static_cast<size_t>(offset - readFrom);
  std::string w(place + window.bytesFrom + kSlack, '\0');
  w.resize(doc(readFrom, w.data(), w.size()));
  if (w.size() < place) return excerpt;  // the place lies beyond the document
  size_t lineEnd = std::min(w.find('\n', place), w.size());
  if (lineEnd > place + 1 && lineEnd < w.size() && w[lineEnd - 1] == '\r') --lineEnd;

  // The window's start: whole characters; the line's indentation left out.
  size_t from = place - std::min(window.bytesBefore, place);
  for (int skipped = 0; skipped < 3 && from < place && readFrom + from > lineStart &&
                        isContinuation(w[from]);
       ++skipped) {
    ++from;
  }
  const bool textBefore =
      !std::all_of(w.begin(), w.begin() + static_cast<ptrdiff_t>(from), isBlank) ||
      (readFrom > lineStart && textIn(doc, lineStart, readFrom));
  if (!textBefore) {
    while (from < place && isBlank(w[from])) ++from;
  }

  // The window's end: whole characters, up to the line's end.
  size_t to = place + std::min(window.bytesFrom, lineEnd - place);
  while (to > place && to < lineEnd && isContinuation(w[to])) --to;

  const std::string_view bytes(w);
  if (textBefore) excerpt.text = window.ellipsis;
  appendEscapedUntrusted(excerpt.text, bytes.substr(from, place - from));
  excerpt.caretColumn = displayWidth(excerpt.text);
  appendEscapedUntrusted(excerpt.text, bytes.substr(place, to - place));
  if (to < lineEnd) excerpt.text += window.ellipsis;
  excerpt.shown = true;
  return excerpt;
}

std::string excerptLines(const Excerpt& excerpt) {
  if (!excerpt.shown) return "";
  return "    " + excerpt.text + "\n    " + std::string(excerpt.caretColumn, ' ') + "^\n";
}

}  // namespace capacity::check

#include "checker/excerpt.h"

#include <algorithm>
#include <vector>

#include "common/escape.h"

namespace capacity::check {

namespace {

bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Characters a terminal shows for UTF-8 text: one per lead byte.
size_t characters(const std::string& text) {
  return static_cast<size_t>(std::count_if(text.begin(), text.end(),
                                           [](char c) { return !isContinuation(c); }));
}

}  // namespace

std::string excerptLines(const ReadAt& readAt, uint64_t offset, uint64_t column) {
  if (column == 0 || !readAt) return "";
  const uint64_t lineStart = offset - std::min<uint64_t>(offset, column - 1);
  uint64_t from = std::max<uint64_t>(lineStart, offset >= kExcerptBefore ? offset - kExcerptBefore : 0);
  std::vector<char> buf(static_cast<size_t>(offset - from) + kExcerptAfter);
  const size_t got = readAt(from, buf.data(), buf.size());
  if (got < offset - from) return "";
  size_t begin = 0;
  // A window that starts inside a character starts at the next one.
  while (from + begin > lineStart && begin < offset - from && isContinuation(buf[begin])) ++begin;
  const size_t place = static_cast<size_t>(offset - from);
  size_t end = place;
  while (end < got && buf[end] != '\n' && buf[end] != '\r') ++end;
  const bool cutAfter = end == buf.size() && end == got;
  if (cutAfter) {
    while (end > place && isContinuation(buf[end - 1])) --end;
    if (end > place) --end;  // the last lead byte may miss its continuation
  }
  std::string before = from + begin > lineStart ? "..." : "";
  appendEscapedUntrusted(before, std::string_view(buf.data() + begin, place - begin));
  std::string line = "    " + before;
  appendEscapedUntrusted(line, std::string_view(buf.data() + place, end - place));
  if (cutAfter) line += "...";
  return line + "\n    " + std::string(characters(before), ' ') + "^\n";
}

}  // namespace capacity::check

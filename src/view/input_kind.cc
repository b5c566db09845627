#include "view/input_kind.h"

#include <cstddef>

namespace capacity::view {

namespace {

constexpr std::string_view kReportKeys[] = {"runId",   "createdAtISO", "window", "reserveTargetPct",
                                            "overall", "roles",        "weeks",  "assumptions"};
// The envelope's keys, and the payload's for a month written without its
// envelope.
constexpr std::string_view kMonthKeys[] = {"user_id", "payload",         "department_id",
                                           "year",    "month",           "users",
                                           "shift_templates", "holidays"};

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameLettersIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  }
  return true;
}

InputKind kindOfKey(std::string_view key) {
  for (std::string_view k : kReportKeys) {
    if (key == k) return InputKind::Report;
  }
  for (std::string_view k : kMonthKeys) {
    if (sameLettersIgnoringCase(key, k)) return InputKind::Month;
  }
  return InputKind::Undecided;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A cursor over the bytes; running off the end sets `cut`.
struct Cursor {
  std::string_view bytes;
  size_t at = 0;
  bool cut = false;

  bool skipSpace() {
    while (at < bytes.size() && isSpace(bytes[at])) ++at;
    cut = at == bytes.size();
    return !cut;
  }
  // The raw text of a string whose opening quote is at `at`; ends after the
  // closing quote.
  bool string(std::string_view& raw) {
    const size_t start = ++at;
    while (at < bytes.size()) {
      const char c = bytes[at];
      if (c == '"') {
        raw = bytes.substr(start, at - start);
        ++at;
        return true;
      }
      at += c == '\\' ? 2 : 1;
    }
    cut = true;
    return false;
  }
  // Skips one value of any kind, nested or not, without checking it.
  bool value() {
    size_t depth = 0;
    while (skipSpace()) {
      const char c = bytes[at];
      if (c == '"') {
        std::string_view ignored;
        if (!string(ignored)) return false;
      } else if (c == '{' || c == '[') {
        ++depth;
        ++at;
        continue;
      } else if (c == '}' || c == ']') {
        if (depth == 0) return true;  // the end of the enclosing object
        --depth;
        ++at;
      } else if (c == ',' || c == ':') {
        if (depth == 0) return true;
        ++at;
        continue;
      } else {
        ++at;  // a letter or digit of a literal or number
        continue;
      }
      if (depth == 0) return true;
    }
    return false;
  }
};

}  // namespace

KindGuess guessKind(std::string_view bytes) {
  Cursor c{bytes};
  if (!c.skipSpace()) return {InputKind::Undecided, true};
  if (bytes[c.at] != '{') return {};
  ++c.at;
  while (c.skipSpace()) {
    if (bytes[c.at] != '"') return {};  // "}" or not JSON: nothing decides
    std::string_view key;
    if (!c.string(key)) break;
    if (const InputKind kind = kindOfKey(key); kind != InputKind::Undecided) return {kind, false};
    if (!c.skipSpace()) break;
    if (bytes[c.at] != ':') return {};
    ++c.at;
    if (!c.value()) break;
    if (!c.skipSpace()) break;
    if (bytes[c.at] != ',') return {};
    ++c.at;
  }
  return {InputKind::Undecided, true};
}

}  // namespace capacity::view

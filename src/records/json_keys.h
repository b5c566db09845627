// Matching member keys against a record's key table: the names, and the
// comparison the scanner makes (json_scanner.h, forEachMember).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "records/json_input.h"

namespace capacity::json {

// A name keys are matched against: lowercase ASCII, zero-padded like KeySink.
struct KeyName {
  char text[kMaxKeyLength];
  size_t length;
};

template <size_t N>
constexpr KeyName keyName(const char (&text)[N]) {
  static_assert(N - 1 <= kMaxKeyLength);
  KeyName k{};
  for (size_t i = 0; i + 1 < N; ++i) k.text[i] = text[i];
  k.length = N - 1;
  return k;
}

inline constexpr int kNoKey = -1;   // the key matches no row
inline constexpr int kBadKey = -2;  // the key is no valid string (failure recorded)

// Compares short byte strings eight bytes at a time (keys are at most 32).
[[gnu::always_inline]] inline bool sameBytes(const char* a, const char* b, size_t n) {
  if (n < 8) {
    for (size_t i = 0; i < n; ++i) {
      if (a[i] != b[i]) return false;
    }
    return true;
  }
  uint64_t x = 0;
  uint64_t y = 0;
  for (size_t i = 0; i + 8 < n; i += 8) {
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    if (x != y) return false;
  }
  std::memcpy(&x, a + n - 8, 8);  // the last eight bytes, overlapping if need be
  std::memcpy(&y, b + n - 8, 8);
  return x == y;
}

// The row whose key a folded key names, or kNoKey.
template <class Row, size_t N>
int findKey(const Row (&rows)[N], const KeySink& k) {
  if (!k.matchable) return kNoKey;
  for (size_t i = 0; i < N; ++i) {
    if (rows[i].key.length == k.length &&
        std::memcmp(rows[i].key.text, k.text, kMaxKeyLength) == 0) {
      return static_cast<int>(i);
    }
  }
  return kNoKey;
}

// The row whose key the n plain ASCII bytes at `text` name, byte for byte
// first, else after folding A-Z; kNoKey when none does.
template <class Row, size_t N>
int findPlainKey(const Row (&rows)[N], const char* text, size_t n) {
  for (size_t i = 0; i < N; ++i) {
    if (rows[i].key.length == n && sameBytes(rows[i].key.text, text, n)) {
      return static_cast<int>(i);
    }
  }
  for (size_t i = 0; i < N; ++i) {
    if (rows[i].key.length != n) continue;
    size_t j = 0;
    while (j < n && foldAscii(text[j]) == rows[i].key.text[j]) ++j;
    if (j == n) return static_cast<int>(i);
  }
  return kNoKey;
}

// A member's key as written and where it starts, for callers that report on
// members (capacity_check).
struct MemberKey {
  std::string text;
  uint64_t offset = 0;  // of the opening quote
  Position at;          // the same, with tracking
};

}  // namespace capacity::json

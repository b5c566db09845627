// UTF-8 decoding and encoding shared by the JSON reader and writer, the
// option error quoting, the escaping of untrusted text and the page and
// summary writers. Each byte that is not part of a valid sequence (overlong
// forms, encoded surrogates and code points above U+10FFFF included) decodes
// as U+FFFD with width 1, so the bytes "a E2 82 b" read as a, U+FFFD, U+FFFD, b.
#pragma once

#include <cstddef>
#include <string>

namespace capacity {

inline constexpr char32_t kReplacementChar = 0xFFFD;

// Bytes a sequence starting with `lead` claims: 2 for C2..DF, 3 for E0..EF,
// 4 for F0..F4, 1 for every other byte (ASCII, and bytes that start no
// sequence). Whether the claimed bytes follow is decodeRune's question.
constexpr size_t utf8SequenceLength(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 1;
}

// The bytes that may follow `lead` as the second byte of a valid sequence:
// 80..BF, narrowed after E0 to A0..BF (no overlong forms), after ED to
// 80..9F (no surrogates), after F0 to 90..BF (no overlong forms) and after
// F4 to 80..8F (nothing past U+10FFFF).
struct ByteRange {
  unsigned char lo;
  unsigned char hi;
};
constexpr ByteRange utf8SecondByteRange(unsigned char lead) {
  if (lead == 0xE0) return {0xA0, 0xBF};
  if (lead == 0xED) return {0x80, 0x9F};
  if (lead == 0xF0) return {0x90, 0xBF};
  if (lead == 0xF4) return {0x80, 0x8F};
  return {0x80, 0xBF};
}

// Whether n bytes at p, fewer than the sequence their lead byte claims, can
// still begin a valid sequence: a reader of pieces then waits for the rest.
constexpr bool isUtf8Prefix(const unsigned char* p, size_t n) {
  if (n >= 2) {
    const ByteRange second = utf8SecondByteRange(p[0]);
    if (p[1] < second.lo || p[1] > second.hi) return false;
  }
  if (n >= 3 && (p[2] & 0xC0) != 0x80) return false;
  return true;
}

struct DecodedRune {
  char32_t rune;  // kReplacementChar for an invalid byte
  int width;      // bytes consumed, 1 to 4; 0 only for empty input
  bool valid;     // false when the byte at p starts no valid sequence
};

DecodedRune decodeRune(const unsigned char* p, size_t n);

// Appends the UTF-8 form of a code point (surrogates and values above
// U+10FFFF are written as U+FFFD).
void appendUtf8(std::string& out, char32_t rune);

}  // namespace capacity

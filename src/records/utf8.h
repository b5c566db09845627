// UTF-8 decoding shared by the JSON reader, the JSON writer and the option
// error quoting. Each byte that is not part of a valid sequence (overlong
// forms, encoded surrogates and code points above U+10FFFF included) decodes
// as U+FFFD with width 1, so the bytes "a E2 82 b" read as a, U+FFFD, U+FFFD, b.
#pragma once

#include <cstddef>
#include <string>

namespace capacity::records {

inline constexpr char32_t kReplacementChar = 0xFFFD;

struct DecodedRune {
  char32_t rune;  // kReplacementChar for an invalid byte
  int width;      // bytes consumed, 1 to 4; 0 only for empty input
  bool valid;     // false when the byte at p starts no valid sequence
};

DecodedRune decodeRune(const unsigned char* p, size_t n);

// Appends the UTF-8 form of a code point (surrogates and values above
// U+10FFFF are written as U+FFFD).
void appendUtf8(std::string& out, char32_t rune);

}  // namespace capacity::records

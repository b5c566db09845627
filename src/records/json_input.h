// The parts the JSON scanner (json_scanner.h) is built from: the window of
// input bytes it reads through, and the string lexer's byte tables and sinks.
// Only the scanner touches an Input; callers ask the scanner.
#pragma once

#include <sys/types.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/utf8.h"

namespace capacity::json {

// Fills buf with up to n bytes; returns the count, 0 at end of input, or -1
// on a read error with errno saying why (as read(2) does).
using ByteSource = std::function<ssize_t(char* buf, size_t n)>;

// The bytes of a document held in memory, handed out in order; they must
// outlive the source.
inline ByteSource memorySource(std::string_view bytes) {
  return [rest = bytes](char* buf, size_t n) mutable -> ssize_t {
    const size_t take = std::min(n, rest.size());
    std::memcpy(buf, rest.data(), take);
    rest.remove_prefix(take);
    return static_cast<ssize_t>(take);
  };
}

// Input is pulled in chunks of this size; a pipe rarely hands over more at once.
inline constexpr size_t kChunkSize = 64 * 1024;

// Keys longer than this are never matched against a key table.
inline constexpr size_t kMaxKeyLength = 32;

// A place in the input as a person looks for it.
struct Position {
  uint64_t offset = 0;
  uint64_t line = 0;    // from 1; 0 for a place never seen
  uint64_t column = 0;  // from 1, counting bytes
};

struct OpenContainer {
  char bracket;  // '{' or '['
  Position at;
};

// Kept only for a caller that wants places (capacity_check); the decoding of
// the tool runs without. Lines are counted as the bytes stream past, before
// each refill drops them, so the document is never held whole; every open
// array and object is remembered with its place.
struct Tracking {
  uint64_t countedTo = 0;  // newlines are counted up to this offset
  uint64_t line = 1;       // the line of countedTo
  uint64_t lineStart = 0;  // offset of that line's first byte
  std::vector<OpenContainer> open;
  std::string token;  // the text of a number that failed, when still at hand
};

// The input window: [pos, end) are bytes read but not yet consumed. With a
// source, they live in buf; for in-memory input they point into the caller's
// bytes and nothing is ever fetched. buf[0] (or the first in-memory byte) is
// byte number `origin` of the input.
struct Input {
  const char* pos = nullptr;
  const char* end = nullptr;
  const char* base = nullptr;
  uint64_t origin = 0;
  const ByteSource* source = nullptr;
  Tracking* track = nullptr;
  std::unique_ptr<char[]> buf;  // kChunkSize bytes, left unfilled: reads fill what is used
  bool eof = false;
  bool readError = false;  // the source failed
  int readErrno = 0;       // errno right after it failed

  uint64_t offsetOf(const char* p) const { return origin + static_cast<uint64_t>(p - base); }
};

// Makes at least `want` unconsumed bytes available (want is small). Each call
// of the source may return fewer bytes than asked for; we ask again only while
// we still lack bytes, so we never wait for input the value does not need.
// False when the input ends (or fails) first.
bool fetch(Input& in, size_t want);

// Counts the newlines of [countedTo, offset) while those bytes are at hand.
void countLines(Input& in, uint64_t offset);

// The one rule for lines, wherever bytes are counted (here as they stream,
// and by capacity_check when it finds places again): each line feed in
// [p, e) starts a new line at the byte after it. `origin` is the offset of
// p; line and lineStart (the offset of the line's first byte) move along.
void countLineFeeds(const char* p, const char* e, uint64_t origin, uint64_t& line,
                    uint64_t& lineStart);

// The next byte without consuming it, or -1 at the end of the input.
inline int peekByte(Input& in) {
  if (in.pos == in.end && !fetch(in, 1)) return -1;
  return static_cast<unsigned char>(*in.pos);
}

inline bool ensure(Input& in, size_t want) {
  return static_cast<size_t>(in.end - in.pos) >= want || fetch(in, want);
}

inline bool isJsonSpace(unsigned char c) {
  return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// ---------------------------------------------------------------------------
// Strings. One lexer serves every sink: decoded text, a folded key, a string
// that is only checked.

struct ByteTables {
  bool stringStop[256];      // ends a plain run while decoding text
  bool skipStringStop[256];  // ends a plain run while only checking a string
};

constexpr ByteTables makeByteTables() {
  ByteTables t{};
  for (int c = 0; c < 256; ++c) {
    const bool quoteOrControl = c == '"' || c == '\\' || c < 0x20;
    t.stringStop[c] = quoteOrControl || c >= 0x80;
    t.skipStringStop[c] = quoteOrControl;
  }
  return t;
}

inline constexpr ByteTables kBytes = makeByteTables();

// Word-at-a-time search for the end of a plain run inside a string. Each
// helper sets the high bit of the bytes it looks for; bits above the lowest
// true hit may be spurious (borrows), but the lowest one is always exact.
inline constexpr uint64_t kOnes = 0x0101010101010101ULL;
inline constexpr uint64_t kHighBits = 0x8080808080808080ULL;

inline uint64_t zeroBytes(uint64_t v) { return (v - kOnes) & ~v & kHighBits; }

template <bool HighBytesStop>
inline uint64_t stopBytes(uint64_t v) {
  uint64_t m = zeroBytes(v ^ (kOnes * '"')) | zeroBytes(v ^ (kOnes * '\\')) |
               ((v - kOnes * 0x20) & ~v & kHighBits);  // bytes below 0x20
  if constexpr (HighBytesStop) m |= v & kHighBits;
  return m;
}

// The first byte in [p, e) that ends a plain run: a quote, a backslash, a
// control byte and, when HighBytesStop, any byte above 0x7F.
template <bool HighBytesStop>
inline const char* scanPlain(const char* p, const char* e) {
  if constexpr (std::endian::native == std::endian::little) {
    while (e - p >= 8) {
      uint64_t v = 0;
      std::memcpy(&v, p, 8);
      const uint64_t m = stopBytes<HighBytesStop>(v);
      if (m != 0) return p + (std::countr_zero(m) >> 3);
      p += 8;
    }
  }
  const bool* stop = HighBytesStop ? kBytes.stringStop : kBytes.skipStringStop;
  while (p < e && !stop[static_cast<unsigned char>(*p)]) ++p;
  return p;
}

// Receives the decoded text as it is, in UTF-8.
struct TextSink {
  static constexpr bool kDecodesUtf8 = true;
  std::string& out;
  void plain(const char* p, size_t n) { out.append(p, n); }
  void encoded(const char* p, size_t n, char32_t) { out.append(p, n); }
  void rune(char32_t r) { appendUtf8(out, r); }
};

// Letters A-Z as a-z; every other byte as it is.
inline char foldAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

// Collects a key folded for matching against lowercase ASCII names. Unicode
// simple case folding maps only two non-ASCII characters onto ASCII letters:
// U+017F (long s) onto s and U+212A (Kelvin sign) onto k. Any other non-ASCII
// character, or a key longer than kMaxKeyLength, matches no such name.
struct KeySink {
  static constexpr bool kDecodesUtf8 = true;
  char text[kMaxKeyLength] = {};  // zero-padded, compared as a whole
  size_t length = 0;
  bool matchable = true;

  void add(char c) {
    if (length == kMaxKeyLength) {
      matchable = false;
      return;
    }
    text[length++] = foldAscii(c);
  }
  void plain(const char* p, size_t n) {
    if (!matchable) return;
    if (n > kMaxKeyLength - length) {
      matchable = false;
      return;
    }
    for (size_t i = 0; i < n; ++i) text[length + i] = foldAscii(p[i]);
    length += n;
  }
  void encoded(const char*, size_t, char32_t r) { rune(r); }
  void rune(char32_t r) {
    if (r < 0x80) {
      add(static_cast<char>(r));
    } else if (r == 0x017F) {
      add('s');
    } else if (r == 0x212A) {
      add('k');
    } else {
      matchable = false;
    }
  }
};

// Checks a string whose text nobody needs; invalid UTF-8 is no error, so the
// bytes above 0x7F need no decoding.
struct SkipSink {
  static constexpr bool kDecodesUtf8 = false;
  void plain(const char*, size_t) {}
  void encoded(const char*, size_t, char32_t) {}
  void rune(char32_t) {}
};

// Collects a key as written (escapes resolved) and folded for matching.
struct KeyTextSink {
  static constexpr bool kDecodesUtf8 = true;
  std::string& text;
  KeySink folded;
  void plain(const char* p, size_t n) {
    text.append(p, n);
    folded.plain(p, n);
  }
  void encoded(const char* p, size_t n, char32_t r) {
    text.append(p, n);
    folded.rune(r);
  }
  void rune(char32_t r) {
    appendUtf8(text, r);
    folded.rune(r);
  }
};

// The escape at pos (which holds the backslash), resolved. `rune` is set for
// \u escapes (U+FFFD for an unpaired surrogate), `simple` for the others.
struct Escape {
  char simple = 0;
  char32_t rune = 0;
};

}  // namespace capacity::json

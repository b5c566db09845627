// A streaming JSON scanner: bytes in, tokens and typed values out. It knows
// JSON and nothing of the documents built from it; the input records are
// decoded on top of it (json_reader.cc).
//
// Bytes are pulled from a source in chunks, and never more than the value
// being read needs, so a caller can stop the moment the first value is
// complete. Values nobody needs are checked and dropped (skipValue) with a
// stack of open containers of its own, so deep nesting costs no native stack.
//
// Every failure is recorded once, where it is found, as a kind and the byte
// offset it concerns:
//   {"year": 2.0}    NotAnInteger at offset 9, the number's first byte
//   {"a":1 "b":2}    ExpectedCommaOrBrace at offset 7, the unexpected quote
//   {"payload":{     EndOfInput at offset 12, just past the last byte
// so that a caller can say where and what. Functions return false after a
// failure and the first recorded failure stands.
//
// The hot paths (whitespace, integers, plain string runs, keys) are inline
// here: the records' decoder calls them once per value.
#pragma once

#include <sys/types.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "common/ascii.h"
#include "common/utf8.h"

namespace capacity::json {

// Fills buf with up to n bytes; returns the count, 0 at end of input, or -1 on
// a read error.
using ByteSource = std::function<ssize_t(char* buf, size_t n)>;

// Input is pulled in chunks of this size; a pipe rarely hands over more at once.
inline constexpr size_t kChunkSize = 64 * 1024;

// Arrays and objects may nest this deep, the top-level value counting as one.
inline constexpr int kMaxDepth = 10000;

// A double needs at most 767 significant decimal digits to be rounded
// correctly; keeping a few more and remembering whether anything non-zero was
// dropped after them keeps every rounding decision exact.
inline constexpr int kMaxSignificantDigits = 800;

// Keys longer than this are never matched against a key table.
inline constexpr size_t kMaxKeyLength = 32;

enum class ErrorKind : uint8_t {
  None,
  ReadError,               // the source failed
  EndOfInput,              // the input ended inside the value
  ExpectedValue,           // a byte that starts no JSON value
  ExpectedKey,             // an object member must start with a quoted key
  ExpectedColon,           // a key must be followed by a colon
  ExpectedCommaOrBrace,    // after an object member
  ExpectedCommaOrBracket,  // after an array element
  BadLiteral,              // true, false or null misspelt
  BadNumber,               // a digit is missing in a number
  BadEscape,               // a backslash followed by no JSON escape
  ControlInString,         // a raw byte below 0x20 inside a string
  TooDeep,                 // more than kMaxDepth open arrays and objects
  WrongType,               // a valid value, but not of the type asked for
  NotAnInteger,            // an integer asked for, written with fraction or exponent
  IntegerOutOfRange,       // an integer outside the signed 64-bit range
  NumberOutOfRange,        // a number beyond the double range
};

// The type a typed read asked for, when it found another one (WrongType).
enum class Expected : uint8_t { None, Integer, Number, Text, Bool, Array, Object, ObjectOrNull };

struct Error {
  ErrorKind kind = ErrorKind::None;
  Expected expected = Expected::None;
  uint64_t offset = 0;  // of the offending byte or value, or the input's length at its end
  int byte = -1;        // the byte at offset, -1 at the end of the input
};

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
  bool readError = false;
};

struct Scanner {
  Input in;
  int depth = 0;
  Error error;
  std::vector<char> skipStack;  // open containers of a value being skipped
  char digits[kMaxSignificantDigits];
};

// A scanner over bytes held by the caller (which must outlive it).
void startInMemory(Scanner& s, std::string_view bytes);
// A scanner that pulls from `source` (which must outlive it).
void startStreaming(Scanner& s, const ByteSource& source);

inline uint64_t offsetOf(const Scanner& s, const char* p) {
  return s.in.origin + static_cast<uint64_t>(p - s.in.base);
}

// With tracking: the line and column of `offset`, which must not lie before
// the last place asked for unless both share a line (a token's first byte
// after a refill inside the token).
Position positionOf(Scanner& s, uint64_t offset);

// Records a failure of `kind` at the read position (unless one is recorded
// already) and returns false. At the end of the input the failure is
// EndOfInput, or ReadError when the source failed.
[[gnu::cold]] bool fail(Scanner& s, ErrorKind kind, Expected expected = Expected::None);
// The same for a value that started at `offset` (numbers, whose first byte
// is the place to point at).
[[gnu::cold]] bool failAt(Scanner& s, ErrorKind kind, uint64_t offset);
// For a typed read that found the byte at pos: WrongType when it starts a
// JSON value of another type, otherwise the syntax error it is.
[[gnu::cold]] bool failType(Scanner& s, Expected expected);

// Makes at least `want` unconsumed bytes available (want is small). Each call
// of the source may return fewer bytes than asked for; we ask again only while
// we still lack bytes, so we never wait for input the value does not need.
// False when the input ends (or fails) first.
bool fetch(Input& in, size_t want);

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

// Skips whitespace and returns the next byte without consuming it (so pos
// points at it), or -1 at the end of the input. Always inlined: it runs
// between any two tokens, and a call costs the reader about a tenth of its
// speed (decodeKind/users in bench/reader_bench.cc).
[[gnu::always_inline]] inline int skipSpace(Scanner& s) {
  Input& in = s.in;
  for (;;) {
    const char* p = in.pos;
    const char* e = in.end;
    while (p < e && isJsonSpace(static_cast<unsigned char>(*p))) ++p;
    in.pos = p;
    if (p < e) return static_cast<unsigned char>(*p);
    if (!fetch(in, 1)) return -1;
  }
}

[[gnu::cold]] void noteOpen(Scanner& s);

// Counts an array or object opening at pos towards the nesting limit (and,
// with Tracked, remembers where it opened). Callers that know whether they
// track pass it at compile time; skipValue does, since deep nesting is all
// containers.
template <bool Tracked>
inline bool enterContainer(Scanner& s) {
  if (++s.depth > kMaxDepth) return fail(s, ErrorKind::TooDeep);
  if constexpr (Tracked) noteOpen(s);
  return true;
}

template <bool Tracked>
inline void leaveContainer(Scanner& s) {
  --s.depth;
  if constexpr (Tracked) s.in.track->open.pop_back();
}

inline bool enterContainer(Scanner& s) {
  return s.in.track == nullptr ? enterContainer<false>(s) : enterContainer<true>(s);
}

inline void leaveContainer(Scanner& s) {
  if (s.in.track == nullptr) {
    leaveContainer<false>(s);
  } else {
    leaveContainer<true>(s);
  }
}

// Consumes the literal `word` (true, false or null) whose first byte is next.
bool consumeLiteralSlow(Scanner& s, const char* word, size_t n);

inline bool consumeLiteral(Scanner& s, const char* word, size_t n) {
  Input& in = s.in;
  if (static_cast<size_t>(in.end - in.pos) >= n && std::memcmp(in.pos, word, n) == 0) {
    in.pos += n;
    return true;
  }
  return consumeLiteralSlow(s, word, n);
}

inline bool consumeNull(Scanner& s) { return consumeLiteral(s, "null", 4); }

// ---------------------------------------------------------------------------
// Strings. One lexer serves every sink: decoded text, a folded key, a string
// that is only checked. The opening quote is already consumed.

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

// The escape at pos (which holds the backslash), resolved. `rune` is set for
// \u escapes (U+FFFD for an unpaired surrogate), `simple` for the others.
struct Escape {
  char simple = 0;
  char32_t rune = 0;
};
bool lexEscape(Scanner& s, Escape& out);

// The non-ASCII byte at pos: a valid sequence as it is (valid, width bytes at
// pos before the call), or U+FFFD for a byte that belongs to none. Consumes it.
DecodedRune lexUtf8(Scanner& s, const char*& start);

template <class Sink>
bool lexString(Scanner& s, Sink& sink) {
  Input& in = s.in;
  for (;;) {
    const char* p = scanPlain<Sink::kDecodesUtf8>(in.pos, in.end);
    if (p != in.pos) sink.plain(in.pos, static_cast<size_t>(p - in.pos));
    in.pos = p;
    if (p == in.end) {
      if (!fetch(in, 1)) return fail(s, ErrorKind::EndOfInput);
      continue;
    }
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '"') {
      ++in.pos;
      return true;
    }
    if (c == '\\') {
      Escape e;
      if (!lexEscape(s, e)) return false;
      if (e.simple != 0) {
        sink.plain(&e.simple, 1);
      } else {
        sink.rune(e.rune);
      }
      continue;
    }
    if (c < 0x20) return fail(s, ErrorKind::ControlInString);
    const char* start = nullptr;
    const DecodedRune r = lexUtf8(s, start);
    if (r.valid) {
      sink.encoded(start, static_cast<size_t>(r.width), r.rune);
    } else {
      sink.rune(kReplacementChar);
    }
  }
}

// Checks the string whose opening quote is at pos.
bool skipString(Scanner& s);

// ---------------------------------------------------------------------------
// Numbers: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?

bool readIntegerSlow(Scanner& s, int64_t& out);

// Reads an integer: no fraction, no exponent, inside int64. A value of
// another type is WrongType.
inline bool readInteger(Scanner& s, int64_t& out) {
  constexpr uint64_t kMaxPositive = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  // Fast path: when the buffer surely holds the whole number and the byte
  // after it (a sign, at most 20 digits, one more byte), no bounds checks are
  // needed. 19 digits cannot overflow uint64; a 20th means the number is out
  // of range anyway. Anything unusual takes the careful path.
  if (s.in.end - s.in.pos >= 22) {
    const char* p = s.in.pos;
    const bool negative = *p == '-';
    if (negative) ++p;
    uint64_t magnitude = 0;
    if (*p == '0') {
      ++p;
    } else if (*p >= '1' && *p <= '9') {
      const char* first = p;
      do {
        magnitude = magnitude * 10 + static_cast<uint64_t>(*p - '0');
        ++p;
      } while (isDigit(*p) && p - first < 19);
      if (isDigit(*p)) return readIntegerSlow(s, out);
    } else {
      return readIntegerSlow(s, out);
    }
    if (*p == '.' || *p == 'e' || *p == 'E') return readIntegerSlow(s, out);
    if (magnitude > kMaxPositive + (negative ? 1 : 0)) return readIntegerSlow(s, out);
    s.in.pos = p;
    out = static_cast<int64_t>(negative ? 0 - magnitude : magnitude);
    return true;
  }
  return readIntegerSlow(s, out);
}

// Reads any number, correctly rounded to a double. A magnitude beyond the
// double range fails; one too small for it becomes (signed) zero.
bool readDouble(Scanner& s, double& out);

// ---------------------------------------------------------------------------
// Containers.

// Walks the array (Open '[') or object (Open '{') whose first byte is at pos:
// calls item() with pos at the first byte of each element or member (after
// whitespace), and consumes the commas between them and the closing bracket.
// item() returns false to fail. The container counts towards the nesting
// limit while it is open. A value that is no such container is WrongType.
// Each nesting level is a call here, which suits values of a fixed shape;
// values of unknown shape go through skipValue.
template <char Open, class Item>
bool forEachItem(Scanner& s, Item&& item) {
  constexpr int kClose = Open == '[' ? ']' : '}';
  constexpr ErrorKind kBadSeparator =
      Open == '[' ? ErrorKind::ExpectedCommaOrBracket : ErrorKind::ExpectedCommaOrBrace;
  Input& in = s.in;
  if (*in.pos != Open) return failType(s, Open == '[' ? Expected::Array : Expected::Object);
  if (!enterContainer(s)) return false;
  ++in.pos;
  int next = skipSpace(s);
  if (next != kClose) {
    for (;;) {
      if (next < 0) return fail(s, ErrorKind::EndOfInput);
      if (!item()) return false;
      next = skipSpace(s);
      if (next == kClose) break;
      if (next != ',') return fail(s, kBadSeparator);
      ++in.pos;
      next = skipSpace(s);
    }
  }
  ++in.pos;
  leaveContainer(s);
  return true;
}

// Checks a value of any type whose first byte is at pos, keeping nothing.
bool skipValue(Scanner& s);

// ---------------------------------------------------------------------------
// Keys.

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

// Reads a member's key (opening quote consumed) and returns the index of the
// row whose `key` it names: byte for byte first, else after case folding. A
// key that names no row is kNoKey; kBadKey after a failure. Most keys are
// short plain ASCII with the closing quote already in the buffer: those are
// compared in place. Everything else (escapes, non-ASCII, long keys, keys cut
// by the buffer's end) goes through the string lexer and full folding.
// `guess` is the row most likely named (members tend to come in table order).
template <class Row, size_t N>
int readKey(Scanner& s, const Row (&rows)[N], size_t guess) {
  Input& in = s.in;
  const char* start = in.pos;
  if (guess < N) {
    const size_t n = rows[guess].key.length;
    if (static_cast<size_t>(in.end - start) > n && start[n] == '"' &&
        sameBytes(rows[guess].key.text, start, n)) {
      in.pos = start + n + 1;
      return static_cast<int>(guess);
    }
  }
  const char* p = scanPlain<true>(start, in.end);
  const size_t n = static_cast<size_t>(p - start);
  if (p < in.end && *p == '"' && n <= kMaxKeyLength) {
    in.pos = p + 1;
    for (size_t i = 0; i < N; ++i) {
      if (rows[i].key.length == n && sameBytes(rows[i].key.text, start, n)) {
        return static_cast<int>(i);
      }
    }
    for (size_t i = 0; i < N; ++i) {
      if (rows[i].key.length != n) continue;
      size_t j = 0;
      while (j < n && foldAscii(start[j]) == rows[i].key.text[j]) ++j;
      if (j == n) return static_cast<int>(i);
    }
    return kNoKey;
  }
  KeySink k;
  if (!lexString(s, k)) return kBadKey;
  return findKey(rows, k);
}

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

// A member's key as written and where it starts, for callers that report on
// members (capacity_check).
struct MemberKey {
  std::string text;
  uint64_t offset = 0;  // of the opening quote
  Position at;          // the same, with tracking
};

// Walks the object at pos: for each member, reads its key against `rows` and
// the colon after it, then calls member(index) with pos at the value's first
// byte (index kNoKey for a key that names no row). member() returns false to
// fail. With KeepKeys, each key is also kept as written in *key: it then
// always goes through the string lexer, which matches it exactly as the
// in-place comparison does. The tool reads without; the variant costs it
// nothing, being another instantiation.
template <bool KeepKeys = false, class Row, size_t N, class Member>
bool forEachMember(Scanner& s, const Row (&rows)[N], Member&& member, MemberKey* key = nullptr) {
  Input& in = s.in;
  size_t guess = 0;  // the row expected next
  return forEachItem<'{'>(s, [&] {
    if (*in.pos != '"') return fail(s, ErrorKind::ExpectedKey);
    int row = kNoKey;
    if constexpr (KeepKeys) {
      key->offset = offsetOf(s, in.pos);
      if (in.track != nullptr) key->at = positionOf(s, key->offset);
      key->text.clear();
      ++in.pos;
      KeyTextSink sink{key->text, {}};
      row = lexString(s, sink) ? findKey(rows, sink.folded) : kBadKey;
    } else {
      ++in.pos;
      row = readKey(s, rows, guess);
    }
    if (row == kBadKey) return false;
    if (row >= 0) guess = static_cast<size_t>(row) + 1;
    if (skipSpace(s) != ':') return fail(s, ErrorKind::ExpectedColon);
    ++in.pos;
    if (skipSpace(s) < 0) return fail(s, ErrorKind::EndOfInput);
    return member(row);
  });
}

}  // namespace capacity::json

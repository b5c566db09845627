// A streaming JSON scanner: bytes in, tokens and typed values out. It knows
// JSON and nothing of the documents built from it; the input records are
// decoded on top of it (json_reader.cc). Its position and buffer are its
// own: callers look at the next byte (skipSpace, peek, atNull), read typed
// values, walk containers, and ask where it stands (offset, position).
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

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "common/ascii.h"
#include "common/utf8.h"
#include "records/json_input.h"
#include "records/json_keys.h"

namespace capacity::json {

// Arrays and objects may nest this deep, the top-level value counting as one.
inline constexpr int kMaxDepth = 10000;

// A double needs at most 767 significant decimal digits to be rounded
// correctly; keeping a few more and remembering whether anything non-zero was
// dropped after them keeps every rounding decision exact.
inline constexpr int kMaxSignificantDigits = 800;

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
  int readErrno = 0;    // ReadError: errno of the failed read (0 when the source set none)
};

class Scanner {
 public:
  Scanner() = default;
  Scanner(const Scanner&) = delete;
  Scanner& operator=(const Scanner&) = delete;

  // Over bytes held by the caller, or pulling from `source`; either must
  // outlive the scanner.
  void startInMemory(std::string_view bytes);
  void startStreaming(const ByteSource& source);
  // Keeps lines and open containers in `tracking` from here on (before the
  // first read), so that position() can say where the scanner stands.
  void track(Tracking& tracking) { in_.track = &tracking; }
  bool tracking() const { return in_.track != nullptr; }

  // --- Where it stands ------------------------------------------------------
  uint64_t offset() const { return in_.offsetOf(in_.pos); }  // of the next byte
  // With tracking: the line and column of `offset`, which must not lie before
  // the last place asked for unless both share a line (a token's first byte
  // after a refill inside the token).
  Position positionOf(uint64_t offset);
  Position position() { return positionOf(offset()); }
  const Error& error() const { return error_; }
  bool readFailed() const { return in_.readError; }

  // --- The next byte ----------------------------------------------------------
  // Skips whitespace and returns the next byte without consuming it, or -1 at
  // the end of the input. Always inlined: it runs between any two tokens, and
  // a call costs the reader about a tenth of its speed (decodeKind/users in
  // bench/reader_bench.cc).
  [[gnu::always_inline]] int skipSpace() {
    for (;;) {
      const char* p = in_.pos;
      const char* e = in_.end;
      while (p < e && isJsonSpace(static_cast<unsigned char>(*p))) ++p;
      in_.pos = p;
      if (p < e) return static_cast<unsigned char>(*p);
      if (!fetch(in_, 1)) return -1;
    }
  }
  // The next byte without consuming it, or -1 at the end of the input.
  int peek() { return peekByte(in_); }
  // The value that starts at the next byte (which skipSpace has shown is
  // there) is null. The reads below all start at a value's first byte.
  bool atNull() const { return *in_.pos == 'n'; }

  // --- Values ----------------------------------------------------------------
  bool readNull() { return consumeLiteral("null", 4); }
  // true or false; another value is WrongType.
  bool readBool(bool& out);
  // An integer: no fraction, no exponent, inside int64. Another value is WrongType.
  [[gnu::always_inline]] inline bool readInteger(int64_t& out);
  // Any number, correctly rounded to a double. A magnitude beyond the double
  // range fails; one too small for it becomes (signed) zero.
  bool readDouble(double& out);
  // A string, escapes resolved, into out (cleared first).
  bool readText(std::string& out);
  // A string whose text nobody needs, checked.
  bool skipText();
  // A value of any type, checked, keeping nothing.
  bool skipValue();

  // Walks the array (Open '[') or object (Open '{') that starts here: calls
  // item() with the scanner at the first byte of each element or member
  // (after whitespace), and consumes the commas between them and the closing
  // bracket. item() returns false to fail. The container counts towards the
  // nesting limit while it is open. A value that is no such container is
  // WrongType. Each nesting level is a call here, which suits values of a
  // fixed shape; values of unknown shape go through skipValue.
  template <char Open, class Item>
  [[gnu::always_inline]] bool forEachItem(Item&& item);

  // Walks the object here: for each member, reads its key against `rows`
  // (byte for byte first, else after case folding) and the colon after it,
  // then calls member(index) at the value's first byte (index kNoKey for a
  // key that names no row). member() returns false to fail. With KeepKeys,
  // each key is also kept as written in *key: it then always goes through the
  // string lexer, which matches it exactly as the in-place comparison does.
  // The tool reads without; the variant costs it nothing, being another
  // instantiation.
  template <bool KeepKeys = false, class Row, size_t N, class Member>
  [[gnu::always_inline]] bool forEachMember(const Row (&rows)[N], Member&& member,
                                            MemberKey* key = nullptr);

  // --- Failures ----------------------------------------------------------------
  // Records a failure of `kind` at the next byte (unless one is recorded
  // already) and returns false. At the end of the input the failure is
  // EndOfInput, or ReadError when the source failed.
  [[gnu::cold]] bool fail(ErrorKind kind, Expected expected = Expected::None);
  // For a typed read that found the next byte: WrongType when it starts a
  // JSON value of another type, otherwise the syntax error it is.
  [[gnu::cold]] bool failType(Expected expected);

 private:
  // The same as fail for a value that started at `offset` (numbers, whose
  // first byte is the place to point at).
  [[gnu::cold]] bool failAt(ErrorKind kind, uint64_t offset);
  [[gnu::cold]] void noteOpen();

  // Counts an array or object opening here towards the nesting limit (and,
  // with Tracked, remembers where it opened). Callers that know whether they
  // track pass it at compile time; skipValue does, since deep nesting is all
  // containers.
  template <bool Tracked>
  bool enterContainer() {
    if (++depth_ > kMaxDepth) return fail(ErrorKind::TooDeep);
    if constexpr (Tracked) noteOpen();
    return true;
  }
  template <bool Tracked>
  void leaveContainer() {
    --depth_;
    if constexpr (Tracked) in_.track->open.pop_back();
  }
  bool enterContainer() { return tracking() ? enterContainer<true>() : enterContainer<false>(); }
  void leaveContainer() { tracking() ? leaveContainer<true>() : leaveContainer<false>(); }

  // Consumes the literal `word` (true, false or null) whose first byte is next.
  bool consumeLiteral(const char* word, size_t n) {
    if (static_cast<size_t>(in_.end - in_.pos) >= n && std::memcmp(in_.pos, word, n) == 0) {
      in_.pos += n;
      return true;
    }
    return consumeLiteralSlow(word, n);
  }
  bool consumeLiteralSlow(const char* word, size_t n);

  // The string after its opening quote, into `sink`.
  template <class Sink>
  bool lexString(Sink& sink);
  bool lexEscape(Escape& out);
  // The non-ASCII byte here: a valid sequence as it is (valid, width bytes at
  // start), or U+FFFD for a byte that belongs to none. Consumes it.
  DecodedRune lexUtf8(const char*& start);
  // Checks the string whose opening quote is here.
  bool skipString();
  bool readIntegerSlow(int64_t& out);
  template <bool Tracked>
  bool skipValueImpl();
  // A number reduced to its digits and exponent (json_scanner.cc).
  struct Decimal;
  template <bool Collect>
  bool lexNumber(Decimal& dec);
  bool toDouble(const Decimal& dec, double& out) const;
  bool skipKey(int first);
  // A member's key after its opening quote: the index of the row it names,
  // kNoKey, or kBadKey after a failure. `guess` is the row most likely named.
  template <class Row, size_t N>
  int readKey(const Row (&rows)[N], size_t guess);

  Input in_;
  int depth_ = 0;
  Error error_;
  std::vector<char> skipStack_;  // open containers of a value being skipped
  char digits_[kMaxSignificantDigits];
};

// ---------------------------------------------------------------------------
// The hot paths, inline.

inline bool Scanner::readInteger(int64_t& out) {
  constexpr uint64_t kMaxPositive = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  // Fast path: when the buffer surely holds the whole number and the byte
  // after it (a sign, at most 20 digits, one more byte), no bounds checks are
  // needed. 19 digits cannot overflow uint64; a 20th means the number is out
  // of range anyway. Anything unusual takes the careful path.
  if (in_.end - in_.pos < 22) return readIntegerSlow(out);
  const char* p = in_.pos;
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
    if (isDigit(*p)) return readIntegerSlow(out);
  } else {
    return readIntegerSlow(out);
  }
  if (*p == '.' || *p == 'e' || *p == 'E') return readIntegerSlow(out);
  if (magnitude > kMaxPositive + (negative ? 1 : 0)) return readIntegerSlow(out);
  in_.pos = p;
  out = static_cast<int64_t>(negative ? 0 - magnitude : magnitude);
  return true;
}

template <class Sink>
bool Scanner::lexString(Sink& sink) {
  for (;;) {
    const char* p = scanPlain<Sink::kDecodesUtf8>(in_.pos, in_.end);
    if (p != in_.pos) sink.plain(in_.pos, static_cast<size_t>(p - in_.pos));
    in_.pos = p;
    if (p == in_.end) {
      if (!fetch(in_, 1)) return fail(ErrorKind::EndOfInput);
      continue;
    }
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '"') {
      ++in_.pos;
      return true;
    }
    if (c == '\\') {
      Escape e;
      if (!lexEscape(e)) return false;
      if (e.simple != 0) {
        sink.plain(&e.simple, 1);
      } else {
        sink.rune(e.rune);
      }
      continue;
    }
    if (c < 0x20) return fail(ErrorKind::ControlInString);
    const char* start = nullptr;
    const DecodedRune r = lexUtf8(start);
    if (r.valid) {
      sink.encoded(start, static_cast<size_t>(r.width), r.rune);
    } else {
      sink.rune(kReplacementChar);
    }
  }
}

template <char Open, class Item>
inline bool Scanner::forEachItem(Item&& item) {
  constexpr int kClose = Open == '[' ? ']' : '}';
  constexpr ErrorKind kBadSeparator =
      Open == '[' ? ErrorKind::ExpectedCommaOrBracket : ErrorKind::ExpectedCommaOrBrace;
  if (*in_.pos != Open) return failType(Open == '[' ? Expected::Array : Expected::Object);
  if (!enterContainer()) return false;
  ++in_.pos;
  int next = skipSpace();
  if (next != kClose) {
    for (;;) {
      if (next < 0) return fail(ErrorKind::EndOfInput);
      if (!item()) return false;
      next = skipSpace();
      if (next == kClose) break;
      if (next != ',') return fail(kBadSeparator);
      ++in_.pos;
      next = skipSpace();
    }
  }
  ++in_.pos;
  leaveContainer();
  return true;
}

// Most keys are short plain ASCII with the closing quote already in the
// buffer: those are compared in place. Everything else (escapes, non-ASCII,
// long keys, keys cut by the buffer's end) goes through the string lexer and
// full folding.
template <class Row, size_t N>
int Scanner::readKey(const Row (&rows)[N], size_t guess) {
  const char* start = in_.pos;
  if (guess < N) {
    const size_t n = rows[guess].key.length;
    if (static_cast<size_t>(in_.end - start) > n && start[n] == '"' &&
        sameBytes(rows[guess].key.text, start, n)) {
      in_.pos = start + n + 1;
      return static_cast<int>(guess);
    }
  }
  const char* p = scanPlain<true>(start, in_.end);
  const size_t n = static_cast<size_t>(p - start);
  if (p < in_.end && *p == '"' && n <= kMaxKeyLength) {
    in_.pos = p + 1;
    return findPlainKey(rows, start, n);
  }
  KeySink k;
  if (!lexString(k)) return kBadKey;
  return findKey(rows, k);
}

template <bool KeepKeys, class Row, size_t N, class Member>
inline bool Scanner::forEachMember(const Row (&rows)[N], Member&& member, MemberKey* key) {
  size_t guess = 0;  // the row expected next
  return forEachItem<'{'>([&] {
    if (*in_.pos != '"') return fail(ErrorKind::ExpectedKey);
    int row = kNoKey;
    if constexpr (KeepKeys) {
      key->offset = offset();
      if (tracking()) key->at = positionOf(key->offset);
      key->text.clear();
      ++in_.pos;
      KeyTextSink sink{key->text, {}};
      row = lexString(sink) ? findKey(rows, sink.folded) : kBadKey;
    } else {
      ++in_.pos;
      row = readKey(rows, guess);
    }
    if (row == kBadKey) return false;
    if (row >= 0) guess = static_cast<size_t>(row) + 1;
    if (skipSpace() != ':') return fail(ErrorKind::ExpectedColon);
    ++in_.pos;
    if (skipSpace() < 0) return fail(ErrorKind::EndOfInput);
    return member(row);
  });
}

}  // namespace capacity::json

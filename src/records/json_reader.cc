#include "records/json_reader.h"

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <system_error>
#include <vector>

#include "io/fd_io.h"
#include "records/utf8.h"

namespace capacity::records {
namespace {

// Input is pulled in chunks of this size; a pipe rarely hands over more at once.
constexpr size_t kChunkSize = 64 * 1024;

// Arrays and objects may nest this deep, the top-level object counting as one.
constexpr int kMaxDepth = 10000;

// A double needs at most 767 significant decimal digits to be rounded
// correctly; keeping a few more and remembering whether anything non-zero was
// dropped after them keeps every rounding decision exact.
constexpr int kMaxSignificantDigits = 800;

// Decimal exponents are only counted up to this magnitude: far beyond it every
// value has long overflowed or become zero, and the sums stay inside int64.
constexpr int64_t kExponentClamp = 1'000'000'000'000'000;

// No field key is longer than this; a longer key can match nothing.
constexpr size_t kMaxKeyLength = 32;

// ---------------------------------------------------------------------------
// Byte classes.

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

constexpr ByteTables kBytes = makeByteTables();

// Word-at-a-time search for the end of a plain run inside a string. Each
// helper sets the high bit of the bytes it looks for; bits above the lowest
// true hit may be spurious (borrows), but the lowest one is always exact.
constexpr uint64_t kOnes = 0x0101010101010101ULL;
constexpr uint64_t kHighBits = 0x8080808080808080ULL;

inline uint64_t zeroBytes(uint64_t v) { return (v - kOnes) & ~v & kHighBits; }

template <bool HighBytesStop>
inline uint64_t stopBytes(uint64_t v) {
  uint64_t m = zeroBytes(v ^ (kOnes * '"')) | zeroBytes(v ^ (kOnes * '\\')) |
               ((v - kOnes * 0x20) & ~v & kHighBits);  // bytes below 0x20
  if constexpr (HighBytesStop) m |= v & kHighBits;
  return m;
}

// The first byte in [s, e) that ends a plain run: a quote, a backslash, a
// control byte and, when HighBytesStop, any byte above 0x7F.
template <bool HighBytesStop>
inline const char* scanPlain(const char* s, const char* e) {
  if constexpr (std::endian::native == std::endian::little) {
    while (e - s >= 8) {
      uint64_t v = 0;
      std::memcpy(&v, s, 8);
      const uint64_t m = stopBytes<HighBytesStop>(v);
      if (m != 0) return s + (std::countr_zero(m) >> 3);
      s += 8;
    }
  }
  const bool* stop = HighBytesStop ? kBytes.stringStop : kBytes.skipStringStop;
  while (s < e && !stop[static_cast<unsigned char>(*s)]) ++s;
  return s;
}

inline bool isDigit(int c) { return c >= '0' && c <= '9'; }

inline bool isJsonSpace(unsigned char c) {
  return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

inline int hexValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// ---------------------------------------------------------------------------
// The input window: [pos, end) are bytes read but not yet consumed. With a
// source, they live in buf; for in-memory input they point into the caller's
// bytes and nothing is ever fetched.

struct Input {
  const char* pos = nullptr;
  const char* end = nullptr;
  const ByteSource* source = nullptr;
  std::vector<char> buf;
  bool eof = false;
  bool readError = false;
};

// Makes at least `want` unconsumed bytes available (want is small), moving
// the unconsumed tail to the front of the buffer first. Each call of the
// source may return fewer bytes than asked for; we ask again only while we
// still lack bytes, so we never wait for input the value does not need.
// False when the input ends (or fails) first.
bool fetch(Input& in, size_t want) {
  if (in.eof || in.source == nullptr) return false;
  size_t avail = static_cast<size_t>(in.end - in.pos);
  char* base = in.buf.data();
  if (avail > 0 && in.pos != base) std::memmove(base, in.pos, avail);
  in.pos = base;
  in.end = base + avail;
  while (avail < want) {
    const size_t room = in.buf.size() - avail;
    const ssize_t n = (*in.source)(base + avail, room);
    if (n < 0) {
      in.readError = true;
      in.eof = true;
      return false;
    }
    if (n == 0) {
      in.eof = true;
      return false;
    }
    avail += static_cast<size_t>(n) < room ? static_cast<size_t>(n) : room;
    in.end = base + avail;
  }
  return true;
}

// The next byte without consuming it, or -1 at the end of the input.
inline int peekByte(Input& in) {
  if (in.pos == in.end && !fetch(in, 1)) return -1;
  return static_cast<unsigned char>(*in.pos);
}

inline bool ensure(Input& in, size_t want) {
  return static_cast<size_t>(in.end - in.pos) >= want || fetch(in, want);
}

// ---------------------------------------------------------------------------
// Parser state shared by all the decoding functions. Scratch space lives here
// so that no value needs an allocation of its own.

struct Parser {
  Input in;
  bool keepAll = true;  // false: fields outside the assessment are checked, not stored
  int depth = 0;
  std::vector<char> skipStack;     // open containers of a value being skipped
  std::vector<int64_t> intScratch;  // elements of the integer list being read
  char digits[kMaxSignificantDigits];
};

// Skips whitespace and returns the next byte without consuming it (so pos
// points at it), or -1 at the end of the input.
inline int skipSpace(Parser& p) {
  Input& in = p.in;
  for (;;) {
    const char* s = in.pos;
    const char* e = in.end;
    while (s < e && isJsonSpace(static_cast<unsigned char>(*s))) ++s;
    in.pos = s;
    if (s < e) return static_cast<unsigned char>(*s);
    if (!fetch(in, 1)) return -1;
  }
}

inline bool enterContainer(Parser& p) {
  ++p.depth;
  return p.depth <= kMaxDepth;
}

// Consumes the literal `word` (true, false or null) whose first byte is next.
bool consumeLiteral(Parser& p, const char* word, size_t n) {
  Input& in = p.in;
  if (static_cast<size_t>(in.end - in.pos) >= n) {
    if (std::memcmp(in.pos, word, n) != 0) return false;
    in.pos += n;
    return true;
  }
  for (size_t i = 0; i < n; ++i) {
    if (peekByte(in) != static_cast<unsigned char>(word[i])) return false;
    ++in.pos;
  }
  return true;
}

inline bool consumeNull(Parser& p) { return consumeLiteral(p, "null", 4); }

// ---------------------------------------------------------------------------
// Strings. One lexer serves three sinks: decoded text, a folded key and a
// string that is only checked. The opening quote is already consumed.

// Bytes a sequence starting with `lead` claims (1 for bytes that start none).
inline size_t utf8SequenceLength(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 1;
}

// Whether the first n bytes (fewer than the sequence needs) can still begin
// a valid sequence, so that waiting for the rest is worthwhile.
bool isUtf8Prefix(const unsigned char* s, size_t n) {
  const unsigned char lead = s[0];
  if (n >= 2) {
    unsigned char lo = 0x80;
    unsigned char hi = 0xBF;
    if (lead == 0xE0) lo = 0xA0;
    if (lead == 0xED) hi = 0x9F;
    if (lead == 0xF0) lo = 0x90;
    if (lead == 0xF4) hi = 0x8F;
    if (s[1] < lo || s[1] > hi) return false;
  }
  if (n >= 3 && (s[2] & 0xC0) != 0x80) return false;
  return true;
}

struct TextSink {
  static constexpr bool kDecodesUtf8 = true;
  std::string& out;
  void plain(const char* s, size_t n) { out.append(s, n); }
  void encoded(const char* s, size_t n, char32_t) { out.append(s, n); }
  void rune(char32_t r) { appendUtf8(out, r); }
};

// Collects a key folded for matching against our lowercase ASCII field keys.
// Unicode simple case folding maps only two non-ASCII characters onto ASCII
// letters: U+017F (long s) onto s and U+212A (Kelvin sign) onto k. Any other
// non-ASCII character, or a key longer than every field key, matches nothing.
inline char foldAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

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
  void plain(const char* s, size_t n) {
    if (!matchable) return;
    if (n > kMaxKeyLength - length) {
      matchable = false;
      return;
    }
    for (size_t i = 0; i < n; ++i) text[length + i] = foldAscii(s[i]);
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

// Reads \uXXXX at pos (6 bytes available) into a code unit; -1 if malformed.
inline int32_t readUnicodeEscape(const char* s) {
  int32_t v = 0;
  for (int i = 2; i < 6; ++i) {
    const int h = hexValue(static_cast<unsigned char>(s[i]));
    if (h < 0) return -1;
    v = v * 16 + h;
  }
  return v;
}

// Resolves the escape at pos (which holds the backslash).
template <class Sink>
bool lexEscape(Parser& p, Sink& sink) {
  Input& in = p.in;
  if (!ensure(in, 2)) return false;
  char simple = 0;
  switch (in.pos[1]) {
    case '"': simple = '"'; break;
    case '\\': simple = '\\'; break;
    case '/': simple = '/'; break;
    case 'b': simple = '\b'; break;
    case 'f': simple = '\f'; break;
    case 'n': simple = '\n'; break;
    case 'r': simple = '\r'; break;
    case 't': simple = '\t'; break;
    case 'u': break;
    default: return false;
  }
  if (simple != 0) {
    sink.plain(&simple, 1);
    in.pos += 2;
    return true;
  }
  if (!ensure(in, 6)) return false;
  const int32_t unit = readUnicodeEscape(in.pos);
  if (unit < 0) return false;
  in.pos += 6;
  if (unit < 0xD800 || unit > 0xDFFF) {
    sink.rune(static_cast<char32_t>(unit));
    return true;
  }
  if (unit >= 0xDC00) {  // a low surrogate with no high one before it
    sink.rune(kReplacementChar);
    return true;
  }
  // A high surrogate pairs only with a \u escape of a low surrogate right
  // after it. Every byte looked at here must be present in any complete
  // document (the string is still open), so looking never waits in vain.
  if (peekByte(in) == '\\' && ensure(in, 2) && in.pos[1] == 'u') {
    if (!ensure(in, 6)) return false;
    const int32_t low = readUnicodeEscape(in.pos);
    if (low < 0) return false;
    if (low >= 0xDC00 && low <= 0xDFFF) {
      in.pos += 6;
      sink.rune(0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                (static_cast<char32_t>(low) - 0xDC00));
      return true;
    }
  }
  // Unpaired: the escape that follows, if any, is read on its own.
  sink.rune(kReplacementChar);
  return true;
}

// Decodes the non-ASCII byte at pos: a valid sequence as it is, every byte
// that belongs to none as U+FFFD.
template <class Sink>
void lexUtf8(Parser& p, Sink& sink) {
  Input& in = p.in;
  const size_t need = utf8SequenceLength(static_cast<unsigned char>(*in.pos));
  size_t avail = static_cast<size_t>(in.end - in.pos);
  // A sequence cut by the chunk boundary: fetch one more byte at a time while
  // what we have can still start a valid sequence.
  while (avail < need &&
         isUtf8Prefix(reinterpret_cast<const unsigned char*>(in.pos), avail) &&
         fetch(in, avail + 1)) {
    avail = static_cast<size_t>(in.end - in.pos);
  }
  const DecodedRune r =
      decodeRune(reinterpret_cast<const unsigned char*>(in.pos), avail < 4 ? avail : 4);
  if (r.valid) {
    sink.encoded(in.pos, static_cast<size_t>(r.width), r.rune);
  } else {
    sink.rune(kReplacementChar);
  }
  in.pos += r.width;
}

template <class Sink>
bool lexString(Parser& p, Sink& sink) {
  Input& in = p.in;
  for (;;) {
    const char* s = in.pos;
    const char* e = in.end;
    s = scanPlain<Sink::kDecodesUtf8>(s, e);
    if (s != in.pos) sink.plain(in.pos, static_cast<size_t>(s - in.pos));
    in.pos = s;
    if (s == e) {
      if (!fetch(in, 1)) return false;
      continue;
    }
    const unsigned char c = static_cast<unsigned char>(*s);
    if (c == '"') {
      ++in.pos;
      return true;
    }
    if (c == '\\') {
      if (!lexEscape(p, sink)) return false;
      continue;
    }
    if (c < 0x20) return false;  // raw control bytes are not allowed in strings
    lexUtf8(p, sink);
  }
}

// ---------------------------------------------------------------------------
// Numbers: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?

// Keeps the read position in a register for byte-by-byte scanning and hands
// it back to the Input only to fetch more (and, via done(), at the end).
struct Cursor {
  Input& in;
  const char* s;
  const char* e;

  explicit Cursor(Input& input) : in(input), s(input.pos), e(input.end) {}
  int peek() {
    if (s == e) {
      in.pos = s;
      if (!fetch(in, 1)) return -1;
      s = in.pos;
      e = in.end;
    }
    return static_cast<unsigned char>(*s);
  }
  int next() {
    ++s;
    return peek();
  }
  void done() { in.pos = s; }
};

// Reads an integer field: no fraction, no exponent, inside int64.
bool lexInteger(Parser& p, int64_t& out) {
  constexpr uint64_t kMaxPositive = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  // Fast path: when the buffer surely holds the whole number and the byte
  // after it (a sign, at most 20 digits, one more byte), no bounds checks are
  // needed. 19 digits cannot overflow uint64; a 20th means the number is out
  // of range anyway.
  if (p.in.end - p.in.pos >= 22) {
    const char* s = p.in.pos;
    const bool negative = *s == '-';
    if (negative) ++s;
    uint64_t magnitude = 0;
    if (*s == '0') {
      ++s;
    } else if (*s >= '1' && *s <= '9') {
      const char* first = s;
      do {
        magnitude = magnitude * 10 + static_cast<uint64_t>(*s - '0');
        ++s;
      } while (isDigit(*s) && s - first < 19);
      if (isDigit(*s)) return false;
    } else {
      return false;
    }
    if (*s == '.' || *s == 'e' || *s == 'E') return false;
    if (magnitude > kMaxPositive + (negative ? 1 : 0)) return false;
    p.in.pos = s;
    out = static_cast<int64_t>(negative ? 0 - magnitude : magnitude);
    return true;
  }
  Cursor cur(p.in);
  int c = cur.peek();
  const bool negative = c == '-';
  if (negative) c = cur.next();
  uint64_t magnitude = 0;
  bool tooLarge = false;
  if (c == '0') {
    c = cur.next();
  } else if (c >= '1' && c <= '9') {
    do {
      const uint64_t d = static_cast<uint64_t>(c - '0');
      if (magnitude > (std::numeric_limits<uint64_t>::max() - d) / 10) {
        tooLarge = true;
      } else {
        magnitude = magnitude * 10 + d;
      }
      c = cur.next();
    } while (isDigit(c));
  } else {
    cur.done();
    return false;
  }
  cur.done();
  // A fraction or an exponent is never accepted for an integer field, so the
  // decode fails here whatever the rest of the number looks like.
  if (c == '.' || c == 'e' || c == 'E' || tooLarge) return false;
  if (magnitude > kMaxPositive + (negative ? 1 : 0)) return false;
  out = static_cast<int64_t>(negative ? 0 - magnitude : magnitude);
  return true;
}

// A decimal number reduced to 0.DIGITS x 10^exponent10, DIGITS without
// leading zeros, at most kMaxSignificantDigits of them kept.
struct Decimal {
  bool negative = false;
  int digitCount = 0;
  bool droppedNonZero = false;
  int64_t exponent10 = 0;
};

inline void clampedStep(int64_t& v, int delta) {
  if (v < kExponentClamp && v > -kExponentClamp) v += delta;
}

// Runs the number grammar; with Collect, also reduces the number to Decimal.
template <bool Collect>
bool lexNumberBody(Parser& p, Cursor& cur, Decimal& dec) {
  int64_t pointPos = 0;  // position of the decimal point relative to DIGITS
  int digitCount = 0;
  auto keep = [&](int c) {
    if (digitCount < kMaxSignificantDigits) {
      p.digits[digitCount++] = static_cast<char>(c);
    } else if (c != '0') {
      dec.droppedNonZero = true;
    }
  };
  int c = cur.peek();
  if (c == '-') {
    dec.negative = true;
    c = cur.next();
  }
  if (c == '0') {
    c = cur.next();
  } else if (c >= '1' && c <= '9') {
    do {
      if constexpr (Collect) {
        keep(c);
        clampedStep(pointPos, 1);
      }
      c = cur.next();
    } while (isDigit(c));
  } else {
    return false;
  }
  if (c == '.') {
    c = cur.next();
    if (!isDigit(c)) return false;
    do {
      if constexpr (Collect) {
        if (digitCount == 0 && c == '0') {
          clampedStep(pointPos, -1);
        } else {
          keep(c);
        }
      }
      c = cur.next();
    } while (isDigit(c));
  }
  int64_t exponent = 0;
  if (c == 'e' || c == 'E') {
    c = cur.next();
    bool exponentNegative = false;
    if (c == '+' || c == '-') {
      exponentNegative = c == '-';
      c = cur.next();
    }
    if (!isDigit(c)) return false;
    do {
      if constexpr (Collect) {
        if (exponent < kExponentClamp) exponent = exponent * 10 + (c - '0');
      }
      c = cur.next();
    } while (isDigit(c));
    if (exponentNegative) exponent = -exponent;
  }
  dec.digitCount = digitCount;
  dec.exponent10 = pointPos + exponent;
  return true;
}

template <bool Collect>
bool lexNumber(Parser& p, Decimal& dec) {
  Cursor cur(p.in);
  const bool ok = lexNumberBody<Collect>(p, cur, dec);
  cur.done();
  return ok;
}

// Rounds the decimal correctly to a double. False when its magnitude lies
// beyond the double range; values too small for it become (signed) zero.
bool decimalToDouble(const Parser& p, const Decimal& dec, double& out) {
  const double zero = dec.negative ? -0.0 : 0.0;
  if (dec.digitCount == 0) {
    out = zero;
    return true;
  }
  // 0.D x 10^e is at least 10^(e-1): beyond the largest double from e = 310 on,
  // and below half the smallest subnormal long before e = -330.
  if (dec.exponent10 >= 310) return false;
  if (dec.exponent10 < -330) {
    out = zero;
    return true;
  }
  // Up to 15 digits and a power of ten up to 10^22 are both exact doubles, so
  // one multiplication or division rounds correctly; most inputs end here.
  if (dec.digitCount <= 15 && !dec.droppedNonZero) {
    static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    uint64_t mantissa = 0;
    for (int i = 0; i < dec.digitCount; ++i) {
      mantissa = mantissa * 10 + static_cast<uint64_t>(p.digits[i] - '0');
    }
    const int64_t scale = dec.exponent10 - dec.digitCount;
    if (scale >= -22 && scale <= 22) {
      const double m = static_cast<double>(mantissa);
      const double v = scale >= 0 ? m * kPow10[scale] : m / kPow10[-scale];
      out = dec.negative ? -v : v;
      return true;
    }
  }
  char text[kMaxSignificantDigits + 16];
  size_t n = 0;
  if (dec.negative) text[n++] = '-';
  text[n++] = '0';
  text[n++] = '.';
  std::memcpy(text + n, p.digits, static_cast<size_t>(dec.digitCount));
  n += static_cast<size_t>(dec.digitCount);
  if (dec.droppedNonZero) text[n++] = '1';
  text[n++] = 'e';
  n = static_cast<size_t>(std::to_chars(text + n, text + sizeof text, dec.exponent10).ptr - text);
  double value = 0;
  const std::from_chars_result r = std::from_chars(text, text + n, value);
  if (r.ec == std::errc()) {
    out = value;
    return true;
  }
  if (r.ec == std::errc::result_out_of_range && dec.exponent10 <= 0) {
    out = zero;  // underflow
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Skipping a value of any type: checked, nothing kept. Uses its own stack of
// open containers, so deep nesting costs no native stack.

// Checks the string whose opening quote is at pos.
bool skipString(Parser& p) {
  ++p.in.pos;
  SkipSink sink;
  return lexString(p, sink);
}

// Checks a member's key and the colon after it; `first` is the byte at pos,
// which must be the key's opening quote.
bool skipKey(Parser& p, int first) {
  if (first != '"' || !skipString(p)) return false;
  if (skipSpace(p) != ':') return false;
  ++p.in.pos;
  return true;
}

bool skipValue(Parser& p) {
  Input& in = p.in;
  std::vector<char>& open = p.skipStack;
  open.clear();
  for (;;) {
    // A value starts at pos.
    int c = skipSpace(p);
    bool valueDone = true;
    switch (c) {
      case '{':
      case '[': {
        if (!enterContainer(p)) return false;
        ++in.pos;
        const int close = c == '{' ? '}' : ']';
        const int next = skipSpace(p);
        if (next == close) {
          ++in.pos;
          --p.depth;
          break;
        }
        open.push_back(static_cast<char>(c));
        valueDone = false;
        if (c == '{' && !skipKey(p, next)) return false;
        break;
      }
      case '"':
        if (!skipString(p)) return false;
        break;
      case 't':
        if (!consumeLiteral(p, "true", 4)) return false;
        break;
      case 'f':
        if (!consumeLiteral(p, "false", 5)) return false;
        break;
      case 'n':
        if (!consumeNull(p)) return false;
        break;
      default: {
        if (c != '-' && !isDigit(c)) return false;
        Decimal unused;
        if (!lexNumber<false>(p, unused)) return false;
        break;
      }
    }
    if (!valueDone) continue;
    // After a value: close finished containers, or move on to the next member.
    for (;;) {
      if (open.empty()) return true;
      const int next = skipSpace(p);
      const bool inObject = open.back() == '{';
      if (next == ',') {
        ++in.pos;
        if (inObject && !skipKey(p, skipSpace(p))) return false;
        break;
      }
      if (next != (inObject ? '}' : ']')) return false;
      ++in.pos;
      --p.depth;
      open.pop_back();
    }
  }
}

// ---------------------------------------------------------------------------
// Typed values. Each starts with pos at the value's first byte (whitespace
// already skipped). A value of the wrong JSON type fails the decode just as a
// syntax error does, so neither needs to be told apart from the other.

// Walks the array (Open '[') or object (Open '{') whose first byte is at pos:
// calls item() with pos at the first byte of each element or member, and
// consumes the commas between them and the closing bracket. item() returns
// false to fail the decode. The container counts towards the nesting limit
// while it is open. False when the value is no such container or a separator
// is wrong. Each nesting level is a call here, which is fine for the fixed
// shape of the records; values of unknown shape go through skipValue.
template <char Open, class Item>
bool forEachItem(Parser& p, Item&& item) {
  constexpr int kClose = Open == '[' ? ']' : '}';
  Input& in = p.in;
  if (*in.pos != Open || !enterContainer(p)) return false;
  ++in.pos;
  int next = skipSpace(p);
  if (next != kClose) {
    for (;;) {
      if (next < 0 || !item()) return false;
      next = skipSpace(p);
      if (next == kClose) break;
      if (next != ',') return false;
      ++in.pos;
      next = skipSpace(p);
    }
  }
  ++in.pos;
  --p.depth;
  return true;
}

bool decodeInt(Parser& p, int64_t& field) {
  const int c = static_cast<unsigned char>(*p.in.pos);
  if (c == 'n') return consumeNull(p);  // null leaves the field as it is
  return lexInteger(p, field);
}

bool decodeOptionalInt(Parser& p, std::optional<int64_t>& field) {
  const int c = static_cast<unsigned char>(*p.in.pos);
  if (c == 'n') {
    field.reset();
    return consumeNull(p);
  }
  int64_t v = 0;
  if (!lexInteger(p, v)) return false;
  field = v;
  return true;
}

bool decodeDouble(Parser& p, double& field) {
  const int c = static_cast<unsigned char>(*p.in.pos);
  if (c == 'n') return consumeNull(p);
  if (c != '-' && !isDigit(c)) return false;
  Decimal dec;
  return lexNumber<true>(p, dec) && decimalToDouble(p, dec, field);
}

bool decodeBool(Parser& p, bool& field) {
  const int c = static_cast<unsigned char>(*p.in.pos);
  if (c == 'n') return consumeNull(p);
  if (c == 't') {
    field = true;
    return consumeLiteral(p, "true", 4);
  }
  if (c == 'f') {
    field = false;
    return consumeLiteral(p, "false", 5);
  }
  return false;
}

bool decodeText(Parser& p, std::string& field) {
  const int c = static_cast<unsigned char>(*p.in.pos);
  if (c == 'n') return consumeNull(p);
  if (c != '"') return false;
  ++p.in.pos;
  field.clear();
  TextSink sink{field};
  return lexString(p, sink);
}

// A list: null empties it; an array sets its length and decodes each element
// over the element already at that place (new places start zero).
template <class T, class DecodeElement>
bool decodeList(Parser& p, std::vector<T>& list, DecodeElement decodeElement) {
  if (*p.in.pos == 'n') {
    list.clear();
    return consumeNull(p);
  }
  size_t count = 0;
  const bool ok = forEachItem<'['>(p, [&] {
    if (count == list.size()) list.emplace_back();
    if (!decodeElement(p, list[count])) return false;
    ++count;
    return true;
  });
  if (!ok) return false;
  list.resize(count);
  return true;
}

// Reads an integer list into p.intScratch; element i starts from earlier[i]
// (a null element keeps it). False on a syntax or type error; *wasNull is set
// when the value is null.
bool gatherIntList(Parser& p, const int64_t* earlier, size_t earlierSize, bool& wasNull) {
  wasNull = *p.in.pos == 'n';
  if (wasNull) return consumeNull(p);
  std::vector<int64_t>& values = p.intScratch;
  values.clear();
  return forEachItem<'['>(p, [&] {
    const size_t i = values.size();
    int64_t v = i < earlierSize ? earlier[i] : 0;
    if (!decodeInt(p, v)) return false;
    values.push_back(v);
    return true;
  });
}

// Same rules as decodeList; the elements are gathered first so that the list
// gets its final size in one step instead of growing element by element.
bool decodeIntList(Parser& p, std::vector<int64_t>& list) {
  bool wasNull = false;
  if (!gatherIntList(p, list.data(), list.size(), wasNull)) return false;
  if (wasNull) {
    list.clear();
  } else {
    list.assign(p.intScratch.begin(), p.intScratch.end());
  }
  return true;
}

// A text field that is not stored: the same checks as decodeText, without
// collecting the text.
bool checkText(Parser& p) {
  const int c = static_cast<unsigned char>(*p.in.pos);
  if (c == 'n') return consumeNull(p);
  if (c != '"') return false;
  return skipString(p);
}

// An integer field or list that is not stored: the same checks, into scratch.
bool checkInt(Parser& p) {
  int64_t unused = 0;
  return decodeInt(p, unused);
}

bool checkIntList(Parser& p) {
  bool wasNull = false;
  return gatherIntList(p, nullptr, 0, wasNull);
}

constexpr int kNoField = -1;
constexpr int kBadKey = -2;

// Compares short byte strings eight bytes at a time (keys are at most 32).
inline bool sameBytes(const char* a, const char* b, size_t n) {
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

// Field keys of one record, all lowercase ASCII, zero-padded like KeySink.
struct FieldKey {
  char text[kMaxKeyLength];
  size_t length;
};

template <size_t N>
constexpr FieldKey key(const char (&text)[N]) {
  static_assert(N - 1 <= kMaxKeyLength);
  FieldKey k{};
  for (size_t i = 0; i + 1 < N; ++i) k.text[i] = text[i];
  k.length = N - 1;
  return k;
}

template <size_t N>
int findField(const FieldKey (&keys)[N], const KeySink& k) {
  if (!k.matchable) return kNoField;
  for (size_t i = 0; i < N; ++i) {
    if (keys[i].length == k.length && std::memcmp(keys[i].text, k.text, kMaxKeyLength) == 0) {
      return static_cast<int>(i);
    }
  }
  return kNoField;
}

// Reads a key (opening quote consumed) and returns the index of the field it
// selects, kNoField, or kBadKey on a syntax error. Most keys are short plain
// ASCII with the closing quote already in the buffer: those are compared in
// place, exactly first and then ignoring ASCII letter case. Everything else
// (escapes, non-ASCII, long keys, keys cut by the buffer's end) goes through
// the general string reader and full folding.
template <size_t N>
int readKey(Parser& p, const FieldKey (&keys)[N], size_t guess) {
  Input& in = p.in;
  const char* start = in.pos;
  // Documents list the members of every record in the same order, mostly
  // the order of the table: first try whether the key is, byte for byte, the
  // one after the previous member's, closing quote included.
  if (guess < N) {
    const size_t n = keys[guess].length;
    if (static_cast<size_t>(in.end - start) > n && start[n] == '"' &&
        sameBytes(keys[guess].text, start, n)) {
      in.pos = start + n + 1;
      return static_cast<int>(guess);
    }
  }
  const char* s = scanPlain<true>(start, in.end);
  const size_t n = static_cast<size_t>(s - start);
  if (s < in.end && *s == '"' && n <= kMaxKeyLength) {
    in.pos = s + 1;
    for (size_t i = 0; i < N; ++i) {
      if (keys[i].length == n && sameBytes(keys[i].text, start, n)) {
        return static_cast<int>(i);
      }
    }
    for (size_t i = 0; i < N; ++i) {
      if (keys[i].length != n) continue;
      size_t j = 0;
      while (j < n && foldAscii(start[j]) == keys[i].text[j]) ++j;
      if (j == n) return static_cast<int>(i);
    }
    return kNoField;
  }
  KeySink k;
  if (!lexString(p, k)) return kBadKey;
  return findField(keys, k);
}

// A record: null leaves it as it is; an object is decoded member by member
// over its current values. decodeField(index) decodes the value of the field
// that a key selects; values under other keys are skipped.
template <size_t N, class DecodeField>
bool decodeRecord(Parser& p, const FieldKey (&keys)[N], DecodeField decodeField) {
  Input& in = p.in;
  if (*in.pos == 'n') return consumeNull(p);
  size_t guess = 0;  // the field expected next
  return forEachItem<'{'>(p, [&] {
    if (*in.pos != '"') return false;  // every member starts with its key
    ++in.pos;
    const int field = readKey(p, keys, guess);
    if (field == kBadKey) return false;
    if (field >= 0) guess = static_cast<size_t>(field) + 1;
    if (skipSpace(p) != ':') return false;
    ++in.pos;
    if (skipSpace(p) < 0) return false;
    return field == kNoField ? skipValue(p) : decodeField(field);
  });
}

constexpr FieldKey kRoleCountKeys[] = {key("role_id"), key("count")};

bool decodeRoleCount(Parser& p, RoleCount& r) {
  return decodeRecord(p, kRoleCountKeys, [&](int field) {
    switch (field) {
      case 0: return decodeInt(p, r.RoleID);
      default: return decodeInt(p, r.Count);
    }
  });
}

constexpr FieldKey kUserKeys[] = {key("user_id"), key("name"), key("roles"),
                                  key("required_hours_per_week")};

bool decodeUser(Parser& p, User& u) {
  return decodeRecord(p, kUserKeys, [&](int field) {
    switch (field) {
      case 0: return p.keepAll ? decodeInt(p, u.UserID) : checkInt(p);
      case 1: return p.keepAll ? decodeText(p, u.Name) : checkText(p);
      case 2: return decodeIntList(p, u.Roles);
      default: return decodeDouble(p, u.RequiredHoursPerWeek);
    }
  });
}

// A user appended to the roster: the same keys and checks as decodeUser,
// with the roles and hours going to the roster's last user.
bool decodeRosterUser(Parser& p, UserRoster& r) {
  r.hours.push_back(0);
  r.rolesEnd.push_back(r.roles.size());
  return decodeRecord(p, kUserKeys, [&](int field) {
    switch (field) {
      case 0: return checkInt(p);
      case 1: return checkText(p);
      case 2: {
        // The user's roles so far are the tail of the pool.
        const size_t begin = r.rolesEnd.size() > 1 ? r.rolesEnd[r.rolesEnd.size() - 2] : 0;
        bool wasNull = false;
        if (!gatherIntList(p, r.roles.data() + begin, r.roles.size() - begin, wasNull)) {
          return false;
        }
        r.roles.resize(begin);
        if (!wasNull) r.roles.insert(r.roles.end(), p.intScratch.begin(), p.intScratch.end());
        r.rolesEnd.back() = r.roles.size();
        return true;
      }
      default: return decodeDouble(p, r.hours.back());
    }
  });
}

// The "users" list when only the assessed fields are kept. Into the roster
// while nothing has been decoded before; a later list, which must be decoded
// over the earlier elements, moves the roster into Users and goes there.
bool decodeUsers(Parser& p, Payload& pl) {
  UserRoster& r = pl.Roster;
  if (p.keepAll || !pl.Users.empty() || !r.hours.empty()) {
    if (!r.hours.empty()) {
      size_t begin = 0;
      for (size_t i = 0; i < r.hours.size(); ++i) {
        User u;
        u.Roles.assign(r.roles.begin() + static_cast<ptrdiff_t>(begin),
                       r.roles.begin() + static_cast<ptrdiff_t>(r.rolesEnd[i]));
        u.RequiredHoursPerWeek = r.hours[i];
        pl.Users.push_back(std::move(u));
        begin = r.rolesEnd[i];
      }
      r = UserRoster{};
    }
    return decodeList(p, pl.Users, decodeUser);
  }
  if (*p.in.pos == 'n') return consumeNull(p);  // the list was empty already
  return forEachItem<'['>(p, [&] { return decodeRosterUser(p, r); });
}

constexpr FieldKey kTemplateKeys[] = {
    key("zst_id"),          key("zst_name"),
    key("zst_start_time"),  key("zst_end_time"),
    key("zst_day_mask"),    key("zst_min_workers"),
    key("zst_max_workers"), key("zst_holiday_mode"),
    key("zst_priority"),    key("zst_parent_template_id"),
    key("holiday_ids"),     key("department_ids"),
    key("zst_must_have_roles"), key("zst_nice_to_have_roles"),
};

bool decodeTemplate(Parser& p, ShiftTemplate& t) {
  return decodeRecord(p, kTemplateKeys, [&](int field) {
    switch (field) {
      case 0: return decodeInt(p, t.ZstID);
      case 1: return decodeText(p, t.ZstName);
      case 2: return decodeText(p, t.ZstStartTime);
      case 3: return decodeText(p, t.ZstEndTime);
      case 4: return decodeInt(p, t.ZstDayMask);
      case 5: return decodeInt(p, t.ZstMinWorkers);
      case 6: return p.keepAll ? decodeInt(p, t.ZstMaxWorkers) : checkInt(p);
      case 7: return decodeBool(p, t.ZstHolidayMode);
      case 8: return p.keepAll ? decodeInt(p, t.ZstPriority) : checkInt(p);
      case 9: return decodeOptionalInt(p, t.ZstParentTemplateID);
      case 10: return decodeIntList(p, t.HolidayIds);
      case 11: return p.keepAll ? decodeIntList(p, t.DepartmentIds) : checkIntList(p);
      case 12: return decodeList(p, t.MustHaveRoles, decodeRoleCount);
      default: return decodeList(p, t.NiceToHaveRoles, decodeRoleCount);
    }
  });
}

constexpr FieldKey kHolidayKeys[] = {key("id"), key("calculation_type"), key("month"),
                                     key("day"), key("easter_offset")};

bool decodeHoliday(Parser& p, Holiday& h) {
  return decodeRecord(p, kHolidayKeys, [&](int field) {
    switch (field) {
      case 0: return decodeInt(p, h.ID);
      case 1: return decodeText(p, h.CalculationType);
      case 2: return decodeInt(p, h.Month);
      case 3: return decodeInt(p, h.Day);
      default: return decodeInt(p, h.EasterOffset);
    }
  });
}

constexpr FieldKey kPayloadKeys[] = {key("department_id"),   key("year"),     key("month"),
                                     key("users"),           key("shift_templates"),
                                     key("holidays")};

bool decodePayload(Parser& p, Payload& pl) {
  return decodeRecord(p, kPayloadKeys, [&](int field) {
    switch (field) {
      case 0: return p.keepAll ? decodeInt(p, pl.DepartmentID) : checkInt(p);
      case 1: return decodeInt(p, pl.Year);
      case 2: return decodeInt(p, pl.Month);
      case 3: return decodeUsers(p, pl);
      case 4: return decodeList(p, pl.ShiftTemplates, decodeTemplate);
      default: return decodeList(p, pl.Holidays, decodeHoliday);
    }
  });
}

constexpr FieldKey kEnvelopeKeys[] = {key("user_id"), key("payload")};

bool decodeEnvelopeObject(Parser& p, InputEnvelope& env) {
  return decodeRecord(p, kEnvelopeKeys, [&](int field) {
    switch (field) {
      case 0: return p.keepAll ? decodeInt(p, env.UserID) : checkInt(p);
      default: return decodePayload(p, env.Payload);
    }
  });
}

// Reads the first value and stops right after it.
DecodeOutcome decodeFirstValue(Parser& p, InputEnvelope& out) {
  out = InputEnvelope{};
  const int c = skipSpace(p);
  if (c < 0) return p.in.readError ? DecodeOutcome::Failed : DecodeOutcome::NoInput;
  if (c == 'n') return consumeNull(p) ? DecodeOutcome::Decoded : DecodeOutcome::Failed;
  if (c != '{') return DecodeOutcome::Failed;
  return decodeEnvelopeObject(p, out) ? DecodeOutcome::Decoded : DecodeOutcome::Failed;
}

}  // namespace

DecodeOutcome decodeEnvelope(const ByteSource& source, InputEnvelope& out, Keep keep) {
  Parser p;
  p.keepAll = keep == Keep::AllFields;
  p.in.source = &source;
  p.in.buf.resize(kChunkSize);
  p.in.pos = p.in.buf.data();
  p.in.end = p.in.pos;
  return decodeFirstValue(p, out);
}

DecodeOutcome decodeEnvelopeFromFd(int fd, InputEnvelope& out, Keep keep) {
  const ByteSource source = [fd](char* buf, size_t n) { return io::readSome(fd, buf, n); };
  return decodeEnvelope(source, out, keep);
}

DecodeOutcome decodeEnvelopeFromBytes(std::string_view bytes, InputEnvelope& out, Keep keep) {
  Parser p;
  p.keepAll = keep == Keep::AllFields;
  p.in.pos = bytes.data();
  p.in.end = bytes.data() + bytes.size();
  return decodeFirstValue(p, out);
}

}  // namespace capacity::records

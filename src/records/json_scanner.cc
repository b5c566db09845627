#include "records/json_scanner.h"

#include <cerrno>
#include <charconv>
#include <system_error>

#include "common/number_text.h"

namespace capacity::json {

namespace {

// Decimal exponents are only counted up to this magnitude: far beyond it every
// value has long overflowed or become zero, and the sums stay inside int64.
constexpr int64_t kExponentClamp = 1'000'000'000'000'000;

inline int hexValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads the four hex digits of \uXXXX at p (6 bytes available) into a code
// unit; on a bad digit returns -1 and sets `bad` to its index.
inline int32_t readUnicodeEscape(const char* p, int& bad) {
  int32_t v = 0;
  for (int i = 2; i < 6; ++i) {
    const int h = hexValue(static_cast<unsigned char>(p[i]));
    if (h < 0) {
      bad = i;
      return -1;
    }
    v = v * 16 + h;
  }
  return v;
}

// Keeps the read position in a register for byte-by-byte scanning and hands
// it back to the Input only to fetch more (and, via done(), at the end).
struct Cursor {
  Input& in;
  const char* p;
  const char* e;

  explicit Cursor(Input& input) : in(input), p(input.pos), e(input.end) {}
  int peek() {
    if (p == e) {
      in.pos = p;
      const bool more = fetch(in, 1);
      p = in.pos;  // the buffer may have moved
      e = in.end;
      if (!more) return -1;
    }
    return static_cast<unsigned char>(*p);
  }
  int next() {
    ++p;
    return peek();
  }
  void done() { in.pos = p; }
};

inline void clampedStep(int64_t& v, int delta) {
  if (v < kExponentClamp && v > -kExponentClamp) v += delta;
}

}  // namespace

// A decimal number reduced to 0.DIGITS x 10^exponent10, DIGITS without
// leading zeros, at most kMaxSignificantDigits of them kept.
struct Scanner::Decimal {
  bool negative = false;
  int digitCount = 0;
  bool droppedNonZero = false;
  int64_t exponent10 = 0;
};

namespace {

// Runs the number grammar; with Collect, also reduces the number to Decimal,
// its digits into `digits`. False (cursor not yet handed back) where a digit
// is missing.
template <bool Collect, class Decimal>
[[gnu::always_inline]] inline bool lexNumberBody(char* digits, Cursor& cur, Decimal& dec) {
  int64_t pointPos = 0;  // position of the decimal point relative to DIGITS
  int digitCount = 0;
  auto keep = [&](int c) {
    if (digitCount < kMaxSignificantDigits) {
      digits[digitCount++] = static_cast<char>(c);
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

}  // namespace

// Always inlined: skipping checks a number per value (decodeKind/skipped in
// bench/reader_bench.cc loses a third of its speed to the call).
template <bool Collect>
[[gnu::always_inline]] inline bool Scanner::lexNumber(Decimal& dec) {
  Cursor cur(in_);
  const bool ok = lexNumberBody<Collect>(digits_, cur, dec);
  cur.done();
  return ok || fail(ErrorKind::BadNumber);
}

// Rounds the decimal correctly to a double. False when its magnitude lies
// beyond the double range; values too small for it become (signed) zero.
bool Scanner::toDouble(const Decimal& dec, double& out) const {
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
      mantissa = mantissa * 10 + static_cast<uint64_t>(digits_[i] - '0');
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
  std::memcpy(text + n, digits_, static_cast<size_t>(dec.digitCount));
  n += static_cast<size_t>(dec.digitCount);
  if (dec.droppedNonZero) text[n++] = '1';
  text[n++] = 'e';
  n = static_cast<size_t>(std::to_chars(text + n, text + sizeof text, dec.exponent10).ptr - text);
  // Ok, or OutOfRange for a magnitude beyond the double range; underflow
  // reads as a signed zero.
  return number::parseDecimal(std::string_view(text, n), out) == number::ParseStatus::Ok;
}

// Checks a member's key and the colon after it; `first` is the next byte,
// which must be the key's opening quote. Inlined: skipping deep nesting is
// mostly keys (decodeKind/nested in bench/reader_bench.cc).
[[gnu::always_inline]] inline bool Scanner::skipKey(int first) {
  if (first != '"') return fail(ErrorKind::ExpectedKey);
  if (!skipString()) return false;
  if (skipSpace() != ':') return fail(ErrorKind::ExpectedColon);
  ++in_.pos;
  return true;
}

void Scanner::startInMemory(std::string_view bytes) {
  in_.pos = bytes.data();
  in_.end = bytes.data() + bytes.size();
  in_.base = in_.pos;
  in_.eof = true;  // nothing more will come
}

void Scanner::startStreaming(const ByteSource& source) {
  in_.source = &source;
  in_.buf = std::unique_ptr<char[]>(new char[kChunkSize]);  // left uninitialised: read() fills it
  in_.pos = in_.buf.get();
  in_.end = in_.pos;
  in_.base = in_.pos;
}

void countLineFeeds(const char* p, const char* e, uint64_t origin, uint64_t& line,
                    uint64_t& lineStart) {
  const char* const start = p;
  while (p < e) {
    const void* nl = std::memchr(p, '\n', static_cast<size_t>(e - p));
    if (nl == nullptr) break;
    p = static_cast<const char*>(nl) + 1;
    ++line;
    lineStart = origin + static_cast<uint64_t>(p - start);
  }
}

void countLines(Input& in, uint64_t offset) {
  Tracking& t = *in.track;
  if (offset <= t.countedTo) return;
  countLineFeeds(in.base + (t.countedTo - in.origin), in.base + (offset - in.origin), t.countedTo,
                 t.line, t.lineStart);
  t.countedTo = offset;
}

Position Scanner::positionOf(uint64_t offset) {
  Tracking& t = *in_.track;
  countLines(in_, offset);
  Position p;
  p.offset = offset;
  p.line = t.line;
  p.column = offset >= t.lineStart ? offset - t.lineStart + 1 : 1;
  return p;
}

void Scanner::noteOpen() { in_.track->open.push_back({*in_.pos, position()}); }

bool Scanner::fail(ErrorKind kind, Expected expected) {
  if (error_.kind != ErrorKind::None) return false;
  Input& in = in_;
  Error& e = error_;
  e.kind = kind;
  e.expected = expected;
  e.byte = kind == ErrorKind::EndOfInput ? -1 : peekByte(in);
  if (e.byte < 0) {
    e.kind = in.readError ? ErrorKind::ReadError : ErrorKind::EndOfInput;
    e.readErrno = in.readError ? in.readErrno : 0;
    e.expected = Expected::None;
    e.offset = in.offsetOf(in.end);
    return false;
  }
  e.offset = in.offsetOf(in.pos);
  return false;
}

bool Scanner::failAt(ErrorKind kind, uint64_t offset) {
  if (error_.kind != ErrorKind::None) return false;
  error_.kind = kind;
  error_.offset = offset;
  error_.byte = -1;
  Input& in = in_;
  if (in.track != nullptr && offset >= in.origin) {
    // Keep the number's text for the message: what was read of it, and the
    // rest of a fraction or exponent that ended the read early.
    std::string& token = in.track->token;
    token.assign(in.base + (offset - in.origin), in.pos);
    for (int c = peekByte(in); token.size() < 40 && (isDigit(static_cast<char>(c)) || c == '.' ||
                                                      c == 'e' || c == 'E' || c == '+' || c == '-');
         c = peekByte(in)) {
      token.push_back(static_cast<char>(c));
      ++in.pos;
    }
  }
  return false;
}

bool Scanner::failType(Expected expected) {
  const int c = peekByte(in_);
  switch (c) {
    case '"':
    case 't':
    case 'f':
    case 'n':
    case '[':
    case '{':
    case '-':
      return fail(ErrorKind::WrongType, expected);
    default:
      return fail(isDigit(c) ? ErrorKind::WrongType : ErrorKind::ExpectedValue, expected);
  }
}

bool fetch(Input& in, size_t want) {
  if (in.eof || in.source == nullptr) return false;
  size_t avail = static_cast<size_t>(in.end - in.pos);
  char* base = in.buf.get();
  if (in.track != nullptr) countLines(in, in.origin + static_cast<uint64_t>(in.pos - in.base));
  in.origin += static_cast<uint64_t>(in.pos - in.base);
  if (avail > 0 && in.pos != base) std::memmove(base, in.pos, avail);
  in.base = base;
  in.pos = base;
  in.end = base + avail;
  while (avail < want) {
    const size_t room = kChunkSize - avail;
    const ssize_t n = (*in.source)(base + avail, room);
    if (n < 0) {
      in.readErrno = errno;  // before anything else can change it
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

bool Scanner::consumeLiteralSlow(const char* word, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (peekByte(in_) != static_cast<unsigned char>(word[i])) return fail(ErrorKind::BadLiteral);
    ++in_.pos;
  }
  return true;
}

bool Scanner::lexEscape(Escape& out) {
  Input& in = in_;
  if (!ensure(in, 2)) return fail(ErrorKind::EndOfInput);
  switch (in.pos[1]) {
    case '"': out.simple = '"'; break;
    case '\\': out.simple = '\\'; break;
    case '/': out.simple = '/'; break;
    case 'b': out.simple = '\b'; break;
    case 'f': out.simple = '\f'; break;
    case 'n': out.simple = '\n'; break;
    case 'r': out.simple = '\r'; break;
    case 't': out.simple = '\t'; break;
    case 'u': break;
    default:
      ++in.pos;
      return fail(ErrorKind::BadEscape);
  }
  if (out.simple != 0) {
    in.pos += 2;
    return true;
  }
  if (!ensure(in, 6)) return fail(ErrorKind::EndOfInput);
  int bad = 0;
  const int32_t unit = readUnicodeEscape(in.pos, bad);
  if (unit < 0) {
    in.pos += bad;
    return fail(ErrorKind::BadEscape);
  }
  in.pos += 6;
  if (unit < 0xD800 || unit > 0xDFFF) {
    out.rune = static_cast<char32_t>(unit);
    return true;
  }
  out.rune = kReplacementChar;
  if (unit >= 0xDC00) return true;  // a low surrogate with no high one before it
  // A high surrogate pairs only with a \u escape of a low surrogate right
  // after it. Every byte looked at here must be present in any complete
  // document (the string is still open), so looking never waits in vain.
  if (peekByte(in) == '\\' && ensure(in, 2) && in.pos[1] == 'u') {
    if (!ensure(in, 6)) return fail(ErrorKind::EndOfInput);
    const int32_t low = readUnicodeEscape(in.pos, bad);
    if (low < 0) {
      in.pos += bad;
      return fail(ErrorKind::BadEscape);
    }
    if (low >= 0xDC00 && low <= 0xDFFF) {
      in.pos += 6;
      out.rune = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                 (static_cast<char32_t>(low) - 0xDC00);
    }
  }
  // Unpaired: the escape that follows, if any, is read on its own.
  return true;
}

DecodedRune Scanner::lexUtf8(const char*& start) {
  Input& in = in_;
  const size_t need = utf8SequenceLength(static_cast<unsigned char>(*in.pos));
  size_t avail = static_cast<size_t>(in.end - in.pos);
  // A sequence cut by the chunk boundary: fetch one more byte at a time while
  // what we have can still start a valid sequence.
  while (avail < need &&
         isUtf8Prefix(reinterpret_cast<const unsigned char*>(in.pos), avail) &&
         fetch(in, avail + 1)) {
    avail = static_cast<size_t>(in.end - in.pos);
  }
  start = in.pos;
  const DecodedRune r =
      decodeRune(reinterpret_cast<const unsigned char*>(in.pos), avail < 4 ? avail : 4);
  in.pos += r.width;
  return r;
}

bool Scanner::skipString() {
  ++in_.pos;
  SkipSink sink;
  return lexString(sink);
}

bool Scanner::readBool(bool& out) {
  switch (*in_.pos) {
    case 't': out = true; return consumeLiteral("true", 4);
    case 'f': out = false; return consumeLiteral("false", 5);
    default: return failType(Expected::Bool);
  }
}

bool Scanner::readText(std::string& out) {
  if (*in_.pos != '"') return failType(Expected::Text);
  ++in_.pos;
  out.clear();
  TextSink sink{out};
  return lexString(sink);
}

bool Scanner::skipText() {
  if (*in_.pos != '"') return failType(Expected::Text);
  return skipString();
}

bool Scanner::readIntegerSlow(int64_t& out) {
  constexpr uint64_t kMaxPositive = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  const uint64_t start = offset();
  Cursor cur(in_);
  int c = cur.peek();
  const bool negative = c == '-';
  if (!negative && !isDigit(c)) {
    cur.done();
    return failType(Expected::Integer);
  }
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
    return fail(ErrorKind::BadNumber);
  }
  cur.done();
  // A fraction or an exponent is never accepted for an integer, so the read
  // fails here whatever the rest of the number looks like.
  if (c == '.' || c == 'e' || c == 'E') return failAt(ErrorKind::NotAnInteger, start);
  if (tooLarge || magnitude > kMaxPositive + (negative ? 1 : 0)) {
    return failAt(ErrorKind::IntegerOutOfRange, start);
  }
  out = static_cast<int64_t>(negative ? 0 - magnitude : magnitude);
  return true;
}

bool Scanner::readDouble(double& out) {
  const int c = peekByte(in_);
  if (c != '-' && !isDigit(c)) return failType(Expected::Number);
  const uint64_t start = offset();
  Decimal dec;
  if (!lexNumber<true>(dec)) return false;
  return toDouble(dec, out) || failAt(ErrorKind::NumberOutOfRange, start);
}

template <bool Tracked>
bool Scanner::skipValueImpl() {
  Input& in = in_;
  std::vector<char>& open = skipStack_;
  open.clear();
  for (;;) {
    // A value starts at pos.
    const int c = skipSpace();
    bool valueDone = true;
    switch (c) {
      case '{':
      case '[': {
        if (!enterContainer<Tracked>()) return false;
        ++in.pos;
        const int close = c == '{' ? '}' : ']';
        const int next = skipSpace();
        if (next == close) {
          ++in.pos;
          leaveContainer<Tracked>();
          break;
        }
        open.push_back(static_cast<char>(c));
        valueDone = false;
        if (c == '{' && !skipKey(next)) return false;
        break;
      }
      case '"':
        if (!skipString()) return false;
        break;
      case 't':
        if (!consumeLiteral("true", 4)) return false;
        break;
      case 'f':
        if (!consumeLiteral("false", 5)) return false;
        break;
      case 'n':
        if (!readNull()) return false;
        break;
      default: {
        if (c != '-' && !isDigit(c)) return fail(ErrorKind::ExpectedValue);
        Decimal unused;
        if (!lexNumber<false>(unused)) return false;
        break;
      }
    }
    if (!valueDone) continue;
    // After a value: close finished containers, or move on to the next member.
    for (;;) {
      if (open.empty()) return true;
      const int next = skipSpace();
      const bool inObject = open.back() == '{';
      if (next == ',') {
        ++in.pos;
        if (inObject && !skipKey(skipSpace())) return false;
        break;
      }
      if (next != (inObject ? '}' : ']')) {
        return fail(inObject ? ErrorKind::ExpectedCommaOrBrace
                                : ErrorKind::ExpectedCommaOrBracket);
      }
      ++in.pos;
      leaveContainer<Tracked>();
      open.pop_back();
    }
  }
}

bool Scanner::skipValue() {
  return tracking() ? skipValueImpl<true>() : skipValueImpl<false>();
}

}  // namespace capacity::json

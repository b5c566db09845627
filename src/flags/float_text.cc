#include "flags/float_text.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>

#include "common/ascii.h"
#include "common/number_text.h"

namespace capacity::flags {

namespace {

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  }
  return true;
}

// The grammar check walks the text once and copies it without its
// underscores, so that the C library only ever sees a plain number that it
// reads the same way.
struct ScanState {
  std::string_view text;
  size_t pos = 0;
  std::string clean;
  // Whether the last character taken was a digit or the 0x prefix: an
  // underscore may only follow one of those.
  bool afterDigit = false;
};

bool atEnd(const ScanState& s) { return s.pos >= s.text.size(); }

bool nextIs(const ScanState& s, char lowered) {
  return !atEnd(s) && lowerAscii(s.text[s.pos]) == lowered;
}

bool nextIsSign(const ScanState& s) { return nextIs(s, '+') || nextIs(s, '-'); }

void takeChar(ScanState& s) {
  s.clean.push_back(s.text[s.pos]);
  s.afterDigit = false;
  ++s.pos;
}

// Takes a run of digits with single underscores between them; returns the
// number of digits taken, or -1 when an underscore is misplaced.
long takeDigits(ScanState& s, bool hex) {
  auto isDigitOfBase = [hex](char c) { return hex ? isHexDigit(c) : isDigit(c); };
  long count = 0;
  while (!atEnd(s)) {
    const char c = s.text[s.pos];
    if (isDigitOfBase(c)) {
      takeChar(s);
      s.afterDigit = true;
      ++count;
    } else if (c == '_') {
      const bool digitFollows = s.pos + 1 < s.text.size() && isDigitOfBase(s.text[s.pos + 1]);
      if (!s.afterDigit || !digitFollows) return -1;
      s.afterDigit = false;
      ++s.pos;
    } else {
      break;
    }
  }
  return count;
}

// Checks the number grammar (sign, decimal or 0x mantissa, exponent) and
// fills `clean` with the text minus underscores. False for anything else.
bool scanNumber(std::string_view text, std::string& clean) {
  ScanState s;
  s.text = text;
  if (nextIsSign(s)) takeChar(s);
  bool hex = false;
  if (s.pos + 1 < text.size() && text[s.pos] == '0' && lowerAscii(text[s.pos + 1]) == 'x') {
    hex = true;
    takeChar(s);
    takeChar(s);
    s.afterDigit = true;  // 0x_1p0: the prefix stands in for a digit
  }
  const long intDigits = takeDigits(s, hex);
  if (intDigits < 0) return false;
  long fracDigits = 0;
  if (nextIs(s, '.')) {
    takeChar(s);
    fracDigits = takeDigits(s, hex);
    if (fracDigits < 0) return false;
  }
  if (intDigits + fracDigits == 0) return false;

  if (nextIs(s, hex ? 'p' : 'e')) {
    takeChar(s);
    if (nextIsSign(s)) takeChar(s);
    if (takeDigits(s, false) <= 0) return false;
  } else if (hex) {
    return false;  // a hexadecimal mantissa needs its binary exponent
  }
  if (!atEnd(s)) return false;
  clean = std::move(s.clean);
  return true;
}

// After scanNumber: "0x" or "0X" behind an optional sign.
bool isHexText(std::string_view clean) {
  if (!clean.empty() && (clean[0] == '+' || clean[0] == '-')) clean.remove_prefix(1);
  return clean.size() >= 2 && clean[0] == '0' && lowerAscii(clean[1]) == 'x';
}

}  // namespace

FloatResult parseFloatText(std::string_view text) {
  std::string_view rest = text;
  bool hasSign = false;
  bool negative = false;
  if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
    hasSign = true;
    negative = rest[0] == '-';
    rest.remove_prefix(1);
  }
  if (equalsIgnoreCase(rest, "inf") || equalsIgnoreCase(rest, "infinity")) {
    const double inf = std::numeric_limits<double>::infinity();
    return {negative ? -inf : inf, FloatStatus::Ok};
  }
  if (!hasSign && equalsIgnoreCase(rest, "nan")) {
    return {std::numeric_limits<double>::quiet_NaN(), FloatStatus::Ok};
  }

  std::string clean;
  if (!scanNumber(text, clean)) return {0, FloatStatus::ParseError};

  // Decimal text goes through the programs' one decimal reader. Hexadecimal
  // text, checked to be plain C syntax, is read by strtod: turning hex
  // digits into binary needs no decimal rounding, so every C library agrees
  // (and the process stays in the "C" locale). Its errno is not consulted:
  // underflow is not an error here, and an overflow shows as an infinite
  // result.
  if (!isHexText(clean)) {
    double value = 0;
    switch (number::parseDecimal(clean, value)) {
      case number::ParseStatus::Ok: return {value, FloatStatus::Ok};
      case number::ParseStatus::OutOfRange:
        return {negative ? -std::numeric_limits<double>::infinity()
                         : std::numeric_limits<double>::infinity(),
                FloatStatus::OutOfRange};
      case number::ParseStatus::Invalid: break;
    }
    return {0, FloatStatus::ParseError};
  }
  char* end = nullptr;
  const double value = std::strtod(clean.c_str(), &end);
  if (end != clean.c_str() + clean.size()) return {0, FloatStatus::ParseError};
  if (std::isinf(value)) return {value, FloatStatus::OutOfRange};
  return {value, FloatStatus::Ok};
}

}  // namespace capacity::flags

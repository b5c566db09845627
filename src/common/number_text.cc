#include "common/number_text.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include <fast_float/fast_float.h>

// Header-only, so that no build links a library for it; this is the only
// file that includes fmt. Dragonbox's to_decimal is the shortest-digits step
// that fmt's own "{}" formatting runs on; calling it directly leaves the
// layout of the digits to the functions below.
#ifndef FMT_HEADER_ONLY
#define FMT_HEADER_ONLY
#endif
#include <fmt/format.h>

#include "common/ascii.h"

namespace capacity::number {

ParseStatus parseDecimal(std::string_view text, double& out) {
  const char* first = text.data();
  const char* last = first + text.size();
  // fast_float takes a minus sign only; a plus sign changes nothing.
  const bool negative = first != last && *first == '-';
  if (first != last && (*first == '+' || *first == '-')) ++first;
  // It also reads "inf" and "nan", which are no decimal numbers here.
  if (first == last || !(isDigit(*first) || *first == '.')) return ParseStatus::Invalid;
  double value = 0;
  const fast_float::from_chars_result r = fast_float::from_chars(first, last, value);
  if (r.ec != std::errc() || r.ptr != last) return ParseStatus::Invalid;
  // This fast_float (3.9) reports no range errors: an overflow reads as
  // infinity, an underflow as zero.
  if (std::isinf(value)) return ParseStatus::OutOfRange;
  out = negative ? -value : value;
  return ParseStatus::Ok;
}

namespace {

// The shortest decimal digits of a finite nonzero magnitude, without
// trailing zeros: value = digits x 10^(exponent - count).
struct Shortest {
  char digits[20];
  int count = 0;
  int exponent = 0;  // digits before the decimal point, when written plainly
};

Shortest shortestDigits(double magnitude) {
  const auto dec = fmt::detail::dragonbox::to_decimal(magnitude);
  uint64_t significand = dec.significand;
  int exponent = dec.exponent;
  while (significand % 10 == 0) {
    significand /= 10;
    ++exponent;
  }
  Shortest s;
  char reversed[20];
  while (significand != 0) {
    reversed[s.count++] = static_cast<char>('0' + significand % 10);
    significand /= 10;
  }
  for (int i = 0; i < s.count; ++i) s.digits[i] = reversed[s.count - 1 - i];
  s.exponent = exponent + s.count;
  return s;
}

char* writeZeros(char* out, int n) {
  std::memset(out, '0', static_cast<size_t>(n));
  return out + n;
}

// The sign, and "0" for a zero; nullptr when digits must follow.
char* startNumber(char*& out, double value) {
  if (std::signbit(value)) *out++ = '-';
  if (value != 0) return nullptr;
  *out++ = '0';
  return out;
}

char* fixedDigits(char* out, const Shortest& s) {
  if (s.exponent <= 0) {  // 0.000ddd
    *out++ = '0';
    *out++ = '.';
    out = writeZeros(out, -s.exponent);
    std::memcpy(out, s.digits, static_cast<size_t>(s.count));
    return out + s.count;
  }
  if (s.exponent >= s.count) {  // ddd000
    std::memcpy(out, s.digits, static_cast<size_t>(s.count));
    return writeZeros(out + s.count, s.exponent - s.count);
  }
  std::memcpy(out, s.digits, static_cast<size_t>(s.exponent));  // dd.ddd
  out += s.exponent;
  *out++ = '.';
  std::memcpy(out, s.digits + s.exponent, static_cast<size_t>(s.count - s.exponent));
  return out + (s.count - s.exponent);
}

size_t fixedLength(const Shortest& s) {
  if (s.exponent <= 0) return static_cast<size_t>(2 - s.exponent + s.count);
  if (s.exponent >= s.count) return static_cast<size_t>(s.exponent);
  return static_cast<size_t>(s.count + 1);
}

int exponentDigits(int exponent, int minDigits) {
  int n = 1;
  for (int e = exponent < 0 ? -exponent : exponent; e >= 10; e /= 10) ++n;
  return n < minDigits ? minDigits : n;
}

char* scientificDigits(char* out, const Shortest& s, int minExponentDigits) {
  *out++ = s.digits[0];
  if (s.count > 1) {
    *out++ = '.';
    std::memcpy(out, s.digits + 1, static_cast<size_t>(s.count - 1));
    out += s.count - 1;
  }
  *out++ = 'e';
  int exponent = s.exponent - 1;
  *out++ = exponent < 0 ? '-' : '+';
  if (exponent < 0) exponent = -exponent;
  const int n = exponentDigits(exponent, minExponentDigits);
  for (int i = n - 1; i >= 0; --i) {
    out[i] = static_cast<char>('0' + exponent % 10);
    exponent /= 10;
  }
  return out + n;
}

size_t scientificLength(const Shortest& s, int minExponentDigits) {
  return static_cast<size_t>(s.count + (s.count > 1 ? 1 : 0) + 2 +
                             exponentDigits(s.exponent - 1, minExponentDigits));
}

}  // namespace

char* writeFixed(char* out, double value) {
  if (char* end = startNumber(out, value)) return end;
  return fixedDigits(out, shortestDigits(std::fabs(value)));
}

char* writeScientific(char* out, double value) {
  if (char* end = startNumber(out, value)) return end;
  return scientificDigits(out, shortestDigits(std::fabs(value)), 1);
}

char* writeShortest(char* out, double value) {
  if (char* end = startNumber(out, value)) return end;
  const Shortest s = shortestDigits(std::fabs(value));
  if (fixedLength(s) <= scientificLength(s, 2)) return fixedDigits(out, s);
  return scientificDigits(out, s, 2);
}

}  // namespace capacity::number

// Integer and double helpers shared by every unit.
//
// Minute sums and products can exceed the signed 64-bit range on hostile
// input. They wrap as two's complement (computed in unsigned arithmetic), so
// every input gives one deterministic result and no undefined behaviour.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace capacity {

inline int64_t wrapAdd(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}

inline int64_t wrapSub(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}

inline int64_t wrapMul(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}

// Quotient rounded toward minus infinity; b must be positive.
inline int64_t floorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b) < 0) --q;
  return q;
}

// Remainder matching floorDiv: always in [0, b).
inline int64_t floorMod(int64_t a, int64_t b) {
  int64_t r = a % b;
  return r < 0 ? r + b : r;
}

// A double becomes a whole number by truncation toward zero. A value that is
// not a number or lies outside the signed 64-bit range becomes the smallest
// 64-bit value, so it fails every "greater than 0" test downstream.
inline int64_t doubleToInt64(double v) {
  // 2^63 is exactly representable; every double below it (and at or above
  // -2^63) converts without overflow.
  constexpr double two63 = 9223372036854775808.0;
  if (!(v >= -two63 && v < two63)) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(v);
}

// Nearest whole number, halves away from zero, then converted as above:
// the same as doubleToInt64(std::round(v)), without a library call (the
// capacity step rounds twice per user). Inside the range the truncated value
// and the fraction v - t are exact doubles, so comparing the fraction with
// one half decides exactly; at 2^52 and above every double is whole and the
// fraction is 0.
inline int64_t roundToInt64(double v) {
  constexpr double two63 = 9223372036854775808.0;
  if (!(v >= -two63 && v < two63)) return std::numeric_limits<int64_t>::min();
  const int64_t t = static_cast<int64_t>(v);
  const double frac = v - static_cast<double>(t);
  if (frac >= 0.5) return t + 1;
  if (frac <= -0.5) return t - 1;
  return t;
}

}  // namespace capacity

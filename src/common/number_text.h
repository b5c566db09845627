// Doubles to and from decimal text: the one place where the programs round
// between binary and decimal, so that every build (g++ with libstdc++, and
// em++ with a libc++ that has no floating-point to_chars or from_chars)
// reads and writes the same digits. Reading is correctly rounded (Debian's
// fast_float); writing gives the shortest digits that read back to the same
// double, the nearest of them when several qualify (fmt's Dragonbox).
//
//   parseDecimal("0.1")        0.1 (the double nearest to 1/10)
//   parseDecimal("1e400")      OutOfRange;  "1e-400" reads as 0
//   writeFixed(0.1)            "0.1"        not 0.1000000000000000055511151231257827
//   writeFixed(0x1p57)         "144115188075855870"  (the shortest digits, then zeros)
//   writeScientific(1e-7)      "1e-7";   writeScientific(1.5e300) "1.5e+300"
//   writeShortest(0.1)         "0.1";    writeShortest(1e-7)      "1e-07"
#pragma once

#include <cstddef>
#include <string_view>

namespace capacity::number {

enum class ParseStatus { Ok, Invalid, OutOfRange };

// Reads all of `text` as [+-]digits[.digits][(e|E)[+-]digits], where the
// digits on one side of the point may be missing ("5.", ".5"). Correctly
// rounded to nearest, ties to even; a magnitude beyond the double range is
// OutOfRange (`out` untouched), one below half the smallest subnormal reads
// as a zero of the text's sign. Anything else, "inf" and "nan" included, is
// Invalid.
ParseStatus parseDecimal(std::string_view text, double& out);

// Room for any finite double in either form below: the sign, 17 digits, the
// point and up to 323 zeros (fixed, 5e-324), or the exponent (scientific).
inline constexpr size_t kMaxFixedText = 1 + 2 + 323 + 17;
inline constexpr size_t kMaxScientificText = 1 + 17 + 1 + 2 + 3;
inline constexpr size_t kMaxShortestText = kMaxScientificText;

// Both take a finite value and return the end of what they wrote. Zero is
// "0", or "-0" for negative zero, in both forms.

// Shortest digits around a decimal point and without an exponent: 0.000123,
// 1.5, 100, 1e21 as "1000000000000000000000". No point for whole values.
char* writeFixed(char* out, double value);

// Shortest digits as d.ddd and a signed exponent without leading zeros:
// 1.23e-4, 1e+21, 5e-324.
char* writeScientific(char* out, double value);

// The shorter of the two, the plain form on a tie, with an exponent of at
// least two digits as printf writes it: 0.1, 123456, 1e-07, 1.5e+300.
// Below 2^53 this is what the C++ library's std::to_chars(out, end, value)
// writes; from 2^53 on its plain form holds the exact whole value.
char* writeShortest(char* out, double value);

}  // namespace capacity::number

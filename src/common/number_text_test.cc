/*
 * Tests the decimal reading and writing of number_text against fixed tables, and against the C++
 * library's std::to_chars on random doubles. Small wrappers write into buffers sized by the
 * header's kMax constants, so every case also exercises those bounds. Round trips through
 * parseDecimal compare bit patterns, so a lost sign of zero or a difference in the last bit fails.
 */
#include "common/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace capacity::number {
namespace {

std::string fixed(double v) {
  // kMaxFixedText covers the longest plain form, the smallest subnormal with 323 zeros after the
  // point, which the first table writes through this buffer.
  char buf[kMaxFixedText];
  return std::string(buf, writeFixed(buf, v));
}

std::string shortest(double v) {
  char buf[kMaxShortestText];
  return std::string(buf, writeShortest(buf, v));
}

std::string scientific(double v) {
  char buf[kMaxScientificText];
  return std::string(buf, writeScientific(buf, v));
}

// Compares bits rather than values, because == treats 0.0 and -0.0 as equal and would miss a lost
// sign.
bool sameBits(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

TEST(NumberText, WritesTheShortestDigitsInBothForms) {
  struct Case {
    const char* why;
    double value;
    std::string fixed;
    std::string scientific;
  } cases[] = {
      {"a tenth is 0.1, not its exact binary value", 0.1, "0.1", "1e-1"},
      {"zero", 0.0, "0", "0"},
      {"negative zero keeps its sign", -0.0, "-0", "-0"},
      {"a whole value has no point", 100.0, "100", "1e+2"},
      {"a coverage with two decimals", 0.87, "0.87", "8.7e-1"},
      {"a negative fraction", -2.5, "-2.5", "-2.5e+0"},
      {"the smallest plain magnitude of a report", 1e-6, "0.000001", "1e-6"},
      {"zeros after the point before the digits", 0.000123, "0.000123", "1.23e-4"},
      {"2^57 has 17 shortest digits, then a zero", 0x1p57, "144115188075855870",
       "1.4411518807585587e+17"},
      {"2^53 - 1 needs all its digits", 0x1p53 - 1, "9007199254740991", "9.007199254740991e+15"},
      {"1e21 written out", 1e21, "1000000000000000000000", "1e+21"},
      {"the largest double", std::numeric_limits<double>::max(),
       "17976931348623157" + std::string(292, '0'), "1.7976931348623157e+308"},
      {"the smallest subnormal", std::numeric_limits<double>::denorm_min(),
       "0." + std::string(323, '0') + "5", "5e-324"},
      {"the smallest normal", std::numeric_limits<double>::min(),
       "0." + std::string(307, '0') + "22250738585072014", "2.2250738585072014e-308"},
      {"a value whose neighbour shares 16 digits", 0.30000000000000004, "0.30000000000000004",
       "3.0000000000000004e-1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fixed(c.value), c.fixed) << c.why;
    EXPECT_EQ(scientific(c.value), c.scientific) << c.why;
  }
}

// The C++ library's own shortest forms (g++'s libstdc++ has them) as the
// reference: scientific with its exponent's leading zeros dropped, fixed
// alike below 2^53, where fixed notation writes no more digits than the
// shortest. From 2^53 on the library writes the exact whole value instead.
std::string referenceScientific(double v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  std::string s(buf, r.ptr);
  const size_t e = s.find('e');
  // to_chars writes the exponent with a sign and at least two digits; digits indexes the first
  // digit after the sign. The loop drops leading zeros but keeps the last character: "1e-07"
  // becomes "1e-7", and "1e+00" stops at "1e+0".
  size_t digits = e + 2;
  while (digits + 1 < s.size() && s[digits] == '0') s.erase(digits, 1);
  return s;
}

std::string referenceShortest(double v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::string referenceFixed(double v) {
  // Large enough for any fixed text, whose longest form is kMaxFixedText (343) characters.
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  return std::string(buf, r.ptr);
}

TEST(NumberText, ShortestTakesTheShorterFormAndThePlainOneOnATie) {
  struct Case {
    const char* why;
    double value;
    const char* text;
  } cases[] = {
      {"a tenth", 0.1, "0.1"},
      {"the default reserve of an option listing", 0.15, "0.15"},
      {"a whole number", 123456, "123456"},
      {"a two-digit exponent is shorter than 0.0000001", 1e-7, "1e-07"},
      {"0.0001 (6 characters) against 1e-04 (5)", 1e-4, "1e-04"},
      {"0.001 (5 characters) against 1e-03 (5): plain on a tie", 1e-3, "0.001"},
      {"100000 (6) against 1e+05 (5)", 1e5, "1e+05"},
      {"three exponent digits", 1.5e300, "1.5e+300"},
      {"negative zero", -0.0, "-0"},
  };
  for (const Case& c : cases) EXPECT_EQ(shortest(c.value), c.text) << c.why;
}

TEST(NumberText, AgreesWithTheCxxLibraryAndReadsBackOnRandomDoubles) {
  // A fixed seed makes every failure repeat, and the hexfloat output of each assertion names the
  // failing double exactly.
  std::mt19937_64 random(20240331);
  std::uniform_real_distribution<double> fraction(0, 1);
  for (int i = 0; i < 200000; ++i) {
    // Every bit pattern half of the time (all exponents), else magnitudes of
    // reports: fractions, minutes, FTE values.
    double v = std::bit_cast<double>(random());
    // Odd iterations scale a fraction by 10^(i % 9), from 1 to 10^8, round it to a whole number
    // and divide by 100. This gives values of the form n/100 up to 10^6, as a report's figures
    // are.
    if (i % 2 == 1) v = std::round(fraction(random) * std::pow(10.0, i % 9)) / 100;
    // Random bit patterns include infinities and NaNs, which the writers do not take.
    if (!std::isfinite(v) || v == 0) continue;  // zero: in the table above
    const std::string sci = scientific(v);
    ASSERT_EQ(sci, referenceScientific(v)) << std::hexfloat << v;
    // Only below 2^53 do the library's fixed and shortest forms hold just the shortest digits.
    // Above that they write the exact whole value: 2^57 as 144115188075855872, where writeFixed
    // gives 144115188075855870.
    if (std::fabs(v) < 0x1p53) {
      ASSERT_EQ(fixed(v), referenceFixed(v)) << std::hexfloat << v;
      ASSERT_EQ(shortest(v), referenceShortest(v)) << std::hexfloat << v;
    }
    double back = 0;
    ASSERT_EQ(parseDecimal(sci, back), ParseStatus::Ok) << sci;
    ASSERT_TRUE(sameBits(back, v)) << sci;
    // The fixed form must read back as well, even when it runs to more than 300 characters for a
    // tiny subnormal.
    ASSERT_EQ(parseDecimal(fixed(v), back), ParseStatus::Ok) << fixed(v);
    ASSERT_TRUE(sameBits(back, v)) << fixed(v);
  }
}

TEST(NumberText, ReadsDecimalTextCorrectlyRounded) {
  struct Case {
    const char* why;
    std::string text;
    ParseStatus status;
    double value;
  } cases[] = {
      {"a tenth", "0.1", ParseStatus::Ok, 0.1},
      {"a plus sign", "+1.5", ParseStatus::Ok, 1.5},
      {"no digits after the point", "5.", ParseStatus::Ok, 5.0},
      {"no digits before the point", "-.5", ParseStatus::Ok, -0.5},
      {"an exponent in capitals", "1E5", ParseStatus::Ok, 1e5},
      {"a halfway case rounds to even: 2^53 + 1", "9007199254740993", ParseStatus::Ok, 0x1p53},
      {"just above halfway rounds up", "9007199254740993.0000000001", ParseStatus::Ok,
       0x1p53 + 2},
      {"the largest double's shortest digits", "1.7976931348623157e308", ParseStatus::Ok,
       std::numeric_limits<double>::max()},
      {"beyond the largest double", "1.8e308", ParseStatus::OutOfRange, 0},
      {"far beyond", "1e400", ParseStatus::OutOfRange, 0},
      {"the smallest subnormal", "5e-324", ParseStatus::Ok, 0x1p-1074},
      {"below half of it reads as zero", "2e-324", ParseStatus::Ok, 0.0},
      {"negative underflow keeps the sign", "-1e-400", ParseStatus::Ok, -0.0},
      {"800 digits", "0." + std::string(799, '3'), ParseStatus::Ok, 1.0 / 3},
      {"infinity is no decimal number", "inf", ParseStatus::Invalid, 0},
      {"nor is nan", "nan", ParseStatus::Invalid, 0},
      {"an exponent without digits", "1e", ParseStatus::Invalid, 0},
      {"a point alone", ".", ParseStatus::Invalid, 0},
      {"a sign alone", "-", ParseStatus::Invalid, 0},
      {"the empty text", "", ParseStatus::Invalid, 0},
      {"a trailing space", "1 ", ParseStatus::Invalid, 0},
      {"two signs", "+-1", ParseStatus::Invalid, 0},
      {"hexadecimal", "0x1p3", ParseStatus::Invalid, 0},
  };
  for (const Case& c : cases) {
    // out starts at 42, a value no rejected case produces, so a failing parse can be seen to leave
    // it untouched.
    double out = 42;
    EXPECT_EQ(parseDecimal(c.text, out), c.status) << c.why;
    if (c.status == ParseStatus::Ok) {
      // The bit comparison also checks the sign of the underflow cases: "-1e-400" must give -0.0,
      // not 0.0.
      EXPECT_TRUE(sameBits(out, c.value)) << c.why << ": " << out;
    } else {
      EXPECT_EQ(out, 42) << c.why << ": untouched";
    }
  }
}

}  // namespace
}  // namespace capacity::number

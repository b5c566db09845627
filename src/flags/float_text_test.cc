#include "flags/float_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

namespace capacity::flags {

// Lets failure messages name the status instead of dumping its bytes.
void PrintTo(FloatStatus status, std::ostream* os) {
  switch (status) {
    case FloatStatus::Ok: *os << "Ok"; return;
    case FloatStatus::ParseError: *os << "ParseError"; return;
    case FloatStatus::OutOfRange: *os << "OutOfRange"; return;
  }
}

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kMax = std::numeric_limits<double>::max();
constexpr double kTiny = std::numeric_limits<double>::denorm_min();

// Bit-for-bit, so that -0 and 0 count as different results.
::testing::AssertionResult sameDouble(double expected, double actual) {
  if (std::bit_cast<uint64_t>(expected) == std::bit_cast<uint64_t>(actual)) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "expected " << expected << ", got " << actual;
}

struct NumberCase {
  std::string text;
  double value;
};

// Expected values are written as C++ literals, which the compiler rounds on
// its own; hexadecimal literals state exact binary values.
TEST(ParseFloatText, AcceptsNumbersAndRoundsToNearest) {
  const NumberCase cases[] = {
      // Plain decimal forms.
      {"0", 0.0},
      {"0.1", 0.1},
      {"-0.5", -0.5},
      {"+2.75", 2.75},
      {"5.", 5.0},
      {".5", 0.5},
      {"+.5", 0.5},
      {"-.25", -0.25},
      {"00.5", 0.5},
      {"1e-3", 0.001},
      {"1E+3", 1000.0},
      {"2.5e2", 250.0},
      {"1e21", 1e21},
      {"0.0000001", 1e-7},
      {"-0", -0.0},
      {"-0.0e5", -0.0},
      // Underscores between digits, also in the exponent.
      {"1_0.5", 10.5},
      {"1_000_000", 1e6},
      {"0.2_5", 0.25},
      {"1e1_0", 1e10},
      // Hexadecimal mantissa with a binary exponent.
      {"0x1p-2", 0.25},
      {"0x1.8p1", 3.0},
      {"0x.8p1", 1.0},
      {"0X1P-2", 0.25},
      {"-0x1.8p1", -3.0},
      {"0x10.p0", 16.0},
      {"0xAbC.dEfp0", 0xabc.defp0},
      {"0x_1p0", 1.0},
      {"0x1_0p0", 16.0},
      {"0x1p1_0", 1024.0},
      {"0x1p+3", 8.0},
      // Rounding: ties go to even, anything past the tie goes up.
      {"9007199254740993", 9007199254740992.0},
      {"9007199254740995", 9007199254740996.0},
      {"9007199254740993.000000000000000000001", 9007199254740994.0},
      {"0.1000000000000000055511151231257827021181583404541015625", 0.1},
      {"2.2250738585072011e-308", 0x0.fffffffffffffp-1022},
      {"2.2250738585072014e-308", 0x1p-1022},
      {"0x1.00000000000008p0", 1.0},
      {"0x1.00000000000018p0", 0x1.0000000000002p0},
      {"0x1.000000000000081p0", 0x1.0000000000001p0},
      // Top of the range: still below the halfway point to 2^1024.
      {"1.7976931348623157e308", kMax},
      {"1.7976931348623158e308", kMax},
      {"0x1.fffffffffffff7p1023", kMax},
      // Below the range: subnormals, then 0 without an error.
      {"4.9e-324", kTiny},
      {"2.4703282292062328e-324", kTiny},
      {"2.4703282292062327e-324", 0.0},
      {"0x1p-1074", kTiny},
      {"0x1p-1075", 0.0},
      {"0x1.0000000000001p-1075", kTiny},
      {"1e-400", 0.0},
      {"-1e-400", -0.0},
      {"1e-99999999999999999999999", 0.0},
      {"0e99999999999999999999999", 0.0},
      {"0x0p99999999999999999999", 0.0},
      // inf, infinity and nan, any letter case.
      {"inf", kInf},
      {"+Inf", kInf},
      {"-INF", -kInf},
      {"infinity", kInf},
      {"-iNfInItY", -kInf},
  };
  for (const auto& c : cases) {
    const FloatResult r = parseFloatText(c.text);
    EXPECT_EQ(r.status, FloatStatus::Ok) << c.text;
    EXPECT_TRUE(sameDouble(c.value, r.value)) << c.text;
  }
}

TEST(ParseFloatText, AcceptsNanWithoutSignInAnyCase) {
  for (const char* text : {"nan", "NaN", "NAN", "nAn"}) {
    const FloatResult r = parseFloatText(text);
    EXPECT_EQ(r.status, FloatStatus::Ok) << text;
    EXPECT_TRUE(std::isnan(r.value)) << text;
  }
}

TEST(ParseFloatText, LongDigitStringsAreReadInFull) {
  // 10^400 written out: beyond the range however it is spelled.
  EXPECT_EQ(parseFloatText("1" + std::string(400, '0')).status, FloatStatus::OutOfRange);
  // 0.(399 zeros)1 times 10^400 is exactly 1.
  const FloatResult one = parseFloatText("0." + std::string(399, '0') + "1e400");
  EXPECT_EQ(one.status, FloatStatus::Ok);
  EXPECT_TRUE(sameDouble(1.0, one.value));
}

TEST(ParseFloatText, RejectsWhatIsNotANumber) {
  const char* cases[] = {
      "",          " 0.1",      "0.1 ",      "0.1\n",     "abc",       "1f",
      ".",         "-",         "+",         "--1",       "+-1",       "1.2.3",
      "1,5",       "e5",        "1e",        "1e+",       "1e-",       "1e5.0",
      "1p3",       "0b101",     "0o17",      "\xd9\xa1",  // an Arabic-Indic digit
      // Hexadecimal: digits and the binary exponent are both required.
      "0x", "0x1", "0x1.8", "0x1.8e1", "0xp1", "0x.p1", "0x1p", "0x1p+", "0x1e3", "0xg1p0",
      // Underscores only singly and only between digits (or after 0x).
      "_1", "1_", "1__0", "1_.5", "1._5", "_.5", "1e_5", "1_e5", "1e5_", "1e+_5", "+_1",
      "0_x1p0", "0x1_p0", "0x1p_1", "0x__1p0", "0x_.8p0", "0x1.8_p0",
      // Spellings near inf, infinity and nan.
      "+nan", "-nan", "nana", "infin", "in", "infinityy", "+-inf", "inf ", "nan()",
  };
  for (const char* text : cases) {
    EXPECT_EQ(parseFloatText(text).status, FloatStatus::ParseError) << '"' << text << '"';
  }
}

TEST(ParseFloatText, MagnitudesBeyondTheRangeAreOutOfRange) {
  const NumberCase cases[] = {
      {"1e400", kInf},
      {"-1e400", -kInf},
      {"1.7976931348623159e308", kInf},
      {"0x1p1024", kInf},
      {"0x1.fffffffffffff8p1023", kInf},  // the tie rounds to even, which is 2^1024
      {"1e99999999999999999999999", kInf},
      {"-0x1_0p1_020", -kInf},
  };
  for (const auto& c : cases) {
    const FloatResult r = parseFloatText(c.text);
    EXPECT_EQ(r.status, FloatStatus::OutOfRange) << c.text;
    EXPECT_TRUE(sameDouble(c.value, r.value)) << c.text;
  }
}

}  // namespace
}  // namespace capacity::flags

// Reading the value of a number option such as -reserve-pct: decimal (5.,
// .5, 1e-3), hexadecimal with a required binary exponent (0x1.8p1, 0x.8p1),
// single underscores between digits, inf / infinity (signed) and nan in any
// letter case. No spaces.
#pragma once

#include <string_view>

namespace capacity::flags {

enum class FloatStatus { Ok, ParseError, OutOfRange };

struct FloatResult {
  double value = 0;
  FloatStatus status = FloatStatus::ParseError;
};

// Correctly rounded. Magnitudes beyond the double range are OutOfRange;
// magnitudes below it become 0 (or a subnormal) without an error.
FloatResult parseFloatText(std::string_view text);

}  // namespace capacity::flags

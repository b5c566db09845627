// Character classes of the ASCII texts we read: JSON numbers, clock and date
// texts. Deliberately not <cctype>: those depend on the locale and take an
// int that must not be a negative char.
#pragma once

namespace capacity {

constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace capacity

// Character classes of the ASCII texts we read: JSON numbers, clock and date
// texts, option values, zone rule strings. Deliberately not <cctype>: those depend on the locale and take an
// int that must not be a negative char.
#pragma once

namespace capacity {

constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }

constexpr bool isHexDigit(char c) {
  return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

constexpr bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace capacity

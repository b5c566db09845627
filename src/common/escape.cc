#include "common/escape.h"

#include "common/utf8.h"

namespace capacity {

// Writes digits×4 bits from the top down: 0x202E with 4 digits uses shifts 12, 8, 4, 0 and gives
// 2, 0, 2, e.
void appendHex(std::string& out, uint32_t v, int digits) {
  constexpr char kHexDigits[] = "0123456789abcdef";
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
    out.push_back(kHexDigits[(v >> shift) & 0xF]);
  }
}

void appendByteEscape(std::string& out, unsigned char byte) {
  out += "\\x";
  appendHex(out, byte, 2);
}

void appendEscapedUntrusted(std::string& out, std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  size_t left = text.size();
  while (left > 0) {
    const DecodedRune d = decodeRune(p, left);
    const size_t width = static_cast<size_t>(d.width);
    if (!d.valid || d.rune < 0x20 || d.rune == 0x7F) {
      appendByteEscape(out, p[0]);
    } else if (isControlRune(d.rune) || isBidiControl(d.rune) || isInvisibleRune(d.rune)) {
      out += "\\u";
      appendHex(out, d.rune, 4);
    } else {
      out.append(reinterpret_cast<const char*>(p), width);
    }
    p += width;
    left -= width;
  }
}

std::string escapeUntrusted(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  appendEscapedUntrusted(out, text);
  return out;
}

}  // namespace capacity

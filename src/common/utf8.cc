/*
 * Decodes one UTF-8 sequence at a time and encodes one code point. It uses the lead-length and
 * second-byte tables of utf8.h, so decoding rejects overlong forms, surrogates and values past
 * U+10FFFF. Every rejection consumes a single byte, and the caller resumes at the next one.
 */
#include "common/utf8.h"

namespace capacity {

DecodedRune decodeRune(const unsigned char* p, size_t n) {
  // Width 0 appears only here, so a caller that advances by width must stop when n reaches zero.
  if (n == 0) return {kReplacementChar, 0, false};
  const unsigned char b0 = p[0];
  if (b0 < 0x80) return {b0, 1, true};
  const DecodedRune bad{kReplacementChar, 1, false};
  // cont tests the bound first, so a sequence cut short by n is rejected instead of read past its
  // end.
  auto cont = [&](size_t i) { return i < n && (p[i] & 0xC0) == 0x80; };
  const size_t length = utf8SequenceLength(b0);
  // Leads C0 and C1 get length 1 and fall through to the final bad. That is how two-byte overlong
  // forms are rejected without a range check here.
  if (length == 2) {
    if (!cont(1)) return bad;
    return {static_cast<char32_t>(((b0 & 0x1F) << 6) | (p[1] & 0x3F)), 2, true};
  }
  if (length == 3) {
    // p[1] is read directly, so n is checked first; the later bytes go through cont.
    if (n < 2) return bad;
    const unsigned char b1 = p[1];
    const ByteRange second = utf8SecondByteRange(b0);
    if (b1 < second.lo || b1 > second.hi || !cont(2)) return bad;
    return {static_cast<char32_t>(((b0 & 0x0F) << 12) | ((b1 & 0x3F) << 6) | (p[2] & 0x3F)), 3,
            true};
  }
  if (length == 4) {
    if (n < 2) return bad;
    const unsigned char b1 = p[1];
    const ByteRange second = utf8SecondByteRange(b0);
    if (b1 < second.lo || b1 > second.hi || !cont(2) || !cont(3)) return bad;
    return {static_cast<char32_t>(((b0 & 0x07) << 18) | ((b1 & 0x3F) << 12) |
                                  ((p[2] & 0x3F) << 6) | (p[3] & 0x3F)),
            4, true};
  }
  return bad;
}

void appendUtf8(std::string& out, char32_t r) {
  // Surrogates and values past U+10FFFF become U+FFFD, so the encoded bytes are valid UTF-8 for
  // any input.
  if ((r >= 0xD800 && r <= 0xDFFF) || r > 0x10FFFF) r = kReplacementChar;
  if (r < 0x80) {
    out.push_back(static_cast<char>(r));
  } else if (r < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (r >> 6)));
    out.push_back(static_cast<char>(0x80 | (r & 0x3F)));
  } else if (r < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (r >> 12)));
    out.push_back(static_cast<char>(0x80 | ((r >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (r & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (r >> 18)));
    out.push_back(static_cast<char>(0x80 | ((r >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((r >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (r & 0x3F)));
  }
}

}  // namespace capacity

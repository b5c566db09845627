#include "flags/quote.h"

#include <algorithm>
#include <iterator>

#include "common/escape.h"
#include "common/utf8.h"

namespace capacity::flags {

namespace {

struct RuneRange {
  char32_t first;
  char32_t last;
};

// Sorted, disjoint, inclusive; generated from the Unicode character database
// so that the escapes in messages follow the standard categories exactly.
constexpr RuneRange kPrintable[] = {
#include "flags/printable_table.inc"
};

}  // namespace

bool isPrintableRune(char32_t rune) {
  // First range whose end is not below the rune; the rune is printable when
  // that range also starts at or before it.
  const auto it = std::lower_bound(std::begin(kPrintable), std::end(kPrintable), rune,
                                   [](const RuneRange& r, char32_t c) { return r.last < c; });
  return it != std::end(kPrintable) && it->first <= rune;
}

std::string quoteText(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out.push_back('"');
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  size_t left = text.size();
  while (left > 0) {
    const DecodedRune d = decodeRune(p, left);
    const size_t width = static_cast<size_t>(d.width);
    const char32_t r = d.rune;
    if (!d.valid) {
      // A byte outside any valid sequence is shown as itself, so the
      // message still tells exactly what was passed.
      appendByteEscape(out, p[0]);
    } else if (r == '"' || r == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(r));
    } else if (isPrintableRune(r)) {
      out.append(reinterpret_cast<const char*>(p), width);
    } else {
      switch (r) {
        case '\a': out += "\\a"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\v': out += "\\v"; break;
        default:
          if (r < 0x20 || r == 0x7F) {
            appendByteEscape(out, static_cast<unsigned char>(r));
          } else if (r < 0x10000) {
            out += "\\u";
            appendHex(out, r, 4);
          } else {
            out += "\\U";
            appendHex(out, r, 8);
          }
      }
    }
    p += width;
    left -= width;
  }
  out.push_back('"');
  return out;
}

}  // namespace capacity::flags

#include "batch/shown_name.h"

#include "records/utf8.h"

namespace capacity::batch {

std::string shownName(std::string_view name) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(name.size());
  const auto* p = reinterpret_cast<const unsigned char*>(name.data());
  size_t i = 0;
  while (i < name.size()) {
    const records::DecodedRune r = records::decodeRune(p + i, name.size() - i);
    const bool plain = r.valid && r.rune >= 0x20 && r.rune != 0x7f && r.rune != '\\' &&
                       !(r.rune >= 0x80 && r.rune < 0xa0);
    if (plain) {
      out.append(name.substr(i, static_cast<size_t>(r.width)));
      i += static_cast<size_t>(r.width);
      continue;
    }
    // An invalid sequence is escaped a byte at a time; a valid but unwanted
    // character (C0, DEL, C1, the backslash) as each of its bytes.
    const size_t n = r.valid ? static_cast<size_t>(r.width) : 1;
    for (size_t k = 0; k < n; ++k) {
      out += "\\x";
      out += kHex[p[i + k] >> 4];
      out += kHex[p[i + k] & 15];
    }
    i += n;
  }
  return out;
}

}  // namespace capacity::batch

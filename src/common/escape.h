// Text taken from input (keys, values, file names) on its way to a terminal
// or a message: the one hex writer and the one escaper every printer uses.
//
//   escapeUntrusted("a\tb")            "a\x09b"      C0 controls and DEL as bytes
//   escapeUntrusted("x\xC2\x85y")      "x\u0085y"    C1 controls as code points
//   escapeUntrusted("\xE2\x80\xAEgpj.exe")  "\u202egpj.exe"  bidi controls too,
//                                      so no text can reorder what follows it
//   escapeUntrusted("\xFF")            "\xff"        each byte of invalid UTF-8
//   escapeUntrusted("Grüße \\ \"")     unchanged     everything else stays as it is
//
// Backslashes and quotes are not escaped: the result is read by a person, and
// what it must never do is move the cursor, change colours, reorder a line or
// carry bytes that are not UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace capacity {

// Appends `digits` lowercase hexadecimal digits of v, most significant first:
// appendHex(out, 0x2F, 2) appends "2f", appendHex(out, 0x202E, 4) "202e".
void appendHex(std::string& out, uint32_t v, int digits);

// "\x" and two hex digits: the form of a byte that is not shown as itself.
void appendByteEscape(std::string& out, unsigned char byte);

// C0 controls U+0000..U+001F, DEL U+007F and C1 controls U+0080..U+009F.
constexpr bool isControlRune(char32_t r) { return r < 0x20 || (r >= 0x7F && r <= 0x9F); }

// The marks and embeddings that change the direction of the text around
// them: U+061C, U+200E, U+200F, U+202A..U+202E and U+2066..U+2069.
constexpr bool isBidiControl(char32_t r) {
  return r == 0x061C || r == 0x200E || r == 0x200F || (r >= 0x202A && r <= 0x202E) ||
         (r >= 0x2066 && r <= 0x2069);
}

// Characters that show nothing, or a line break, where they stand: a key
// "zst\u200B_day_mask" looks like "zst_day_mask" on a terminal. U+00AD,
// U+180E, U+200B, U+2028, U+2029, U+2060..U+2064 and U+FEFF.
constexpr bool isInvisibleRune(char32_t r) {
  return r == 0x00AD || r == 0x180E || r == 0x200B || r == 0x2028 || r == 0x2029 ||
         (r >= 0x2060 && r <= 0x2064) || r == 0xFEFF;
}

// The text with every control character, bidi control, invisible character
// and invalid UTF-8 byte escaped: bytes (invalid ones, C0, DEL) as \xhh, C1
// and bidi controls and invisible characters as \uhhhh. Appends to out; escapeUntrusted returns a new text.
void appendEscapedUntrusted(std::string& out, std::string_view text);
std::string escapeUntrusted(std::string_view text);

}  // namespace capacity

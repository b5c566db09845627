// A small, independent JSON reader for the tests and fuzz targets: it reads the
// report the tool wrote back into a tree, so the checks do not trust the
// writer they are checking. Strict RFC 8259 syntax; numbers keep their text.
// The strict UTF-8 helpers it reads with serve the fuzz targets as well.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace capacity::e2e {

struct JsonValue {
  enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
  bool boolean = false;
  std::string text;  // the string's decoded bytes, or the number as written
  std::vector<JsonValue> items;  // Array elements, or Object member values
  std::vector<std::string> keys;  // Object member keys, in document order

  const JsonValue* member(std::string_view key) const {
    for (size_t i = 0; i < keys.size(); ++i) {
      if (keys[i] == key) return &items[i];
    }
    return nullptr;
  }
};

// UTF-8 written out once more for the checks, on purpose apart from the
// product's own UTF-8 code: an oracle that shared it would agree with its
// mistakes. Strict: no overlong forms, no surrogates, nothing above U+10FFFF.

// Length (1 to 4) of the valid UTF-8 sequence that starts at s[i], or 0 when
// none starts there (also when i is past the end).
inline size_t validUtf8SequenceLength(std::string_view s, size_t i) {
  if (i >= s.size()) return 0;
  const auto b = static_cast<unsigned char>(s[i]);
  if (b < 0x80) return 1;
  size_t len;
  uint32_t cp, min;
  if (b >= 0xC2 && b <= 0xDF) {
    len = 2, cp = b & 0x1F, min = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    len = 3, cp = b & 0x0F, min = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    len = 4, cp = b & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (len > s.size() - i) return 0;
  for (size_t k = 1; k < len; ++k) {
    const auto c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (c & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

// Whether all of `s` is valid UTF-8.
inline bool isValidUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const size_t n = validUtf8SequenceLength(s, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

// Appends the UTF-8 bytes of code point `cp` (at most U+10FFFF; callers
// never pass a surrogate).
inline void appendUtf8CodePoint(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

namespace detail {

struct Cursor {
  std::string_view in;
  size_t pos = 0;
  int depth = 0;

  bool atEnd() const { return pos >= in.size(); }
  char peek() const { return atEnd() ? '\0' : in[pos]; }
  void skipSpace() {
    while (!atEnd() && (in[pos] == ' ' || in[pos] == '\t' || in[pos] == '\n' || in[pos] == '\r')) {
      ++pos;
    }
  }
  bool eat(char c) {
    if (peek() != c || atEnd()) return false;
    ++pos;
    return true;
  }
};

inline std::optional<uint32_t> hex4(Cursor& c) {
  if (c.pos + 4 > c.in.size()) return std::nullopt;
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) {
    const char h = c.in[c.pos++];
    v <<= 4;
    if (h >= '0' && h <= '9') {
      v |= static_cast<uint32_t>(h - '0');
    } else if (h >= 'a' && h <= 'f') {
      v |= static_cast<uint32_t>(h - 'a' + 10);
    } else if (h >= 'A' && h <= 'F') {
      v |= static_cast<uint32_t>(h - 'A' + 10);
    } else {
      return std::nullopt;
    }
  }
  return v;
}

// Strings must be valid UTF-8 and must not hold raw control bytes: a report
// that breaks either is not JSON.
inline bool parseString(Cursor& c, std::string& out) {
  if (!c.eat('"')) return false;
  while (!c.atEnd()) {
    const auto b = static_cast<unsigned char>(c.in[c.pos]);
    if (b == '"') {
      ++c.pos;
      return true;
    }
    if (b < 0x20) return false;
    if (b == '\\') {
      ++c.pos;
      if (c.atEnd()) return false;
      const char e = c.in[c.pos++];
      switch (e) {
        case '"': out.push_back('"'); break;
        case '\\': out.push_back('\\'); break;
        case '/': out.push_back('/'); break;
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case 'u': {
          auto u = hex4(c);
          if (!u) return false;
          uint32_t cp = *u;
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            // A report only ever needs a pair here; a lone half is an error.
            if (!c.eat('\\') || !c.eat('u')) return false;
            auto lo = hex4(c);
            if (!lo || *lo < 0xDC00 || *lo > 0xDFFF) return false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (*lo - 0xDC00);
          } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return false;
          }
          appendUtf8CodePoint(out, cp);
          break;
        }
        default:
          return false;
      }
      continue;
    }
    // Raw bytes: ASCII or a strict multi-byte UTF-8 sequence.
    const size_t len = validUtf8SequenceLength(c.in, c.pos);
    if (len == 0) return false;
    out.append(c.in.substr(c.pos, len));
    c.pos += len;
  }
  return false;
}

inline bool isDigit(char ch) { return ch >= '0' && ch <= '9'; }

inline bool parseNumber(Cursor& c, std::string& out) {
  const size_t start = c.pos;
  c.eat('-');
  if (c.eat('0')) {
  } else if (isDigit(c.peek()) && !c.atEnd()) {
    while (!c.atEnd() && isDigit(c.peek())) ++c.pos;
  } else {
    return false;
  }
  if (c.eat('.')) {
    if (c.atEnd() || !isDigit(c.peek())) return false;
    while (!c.atEnd() && isDigit(c.peek())) ++c.pos;
  }
  if (c.peek() == 'e' || c.peek() == 'E') {
    ++c.pos;
    if (c.peek() == '+' || c.peek() == '-') ++c.pos;
    if (c.atEnd() || !isDigit(c.peek())) return false;
    while (!c.atEnd() && isDigit(c.peek())) ++c.pos;
  }
  out.assign(c.in.substr(start, c.pos - start));
  return true;
}

inline bool parseValue(Cursor& c, JsonValue& v);

inline bool parseLiteral(Cursor& c, std::string_view word) {
  if (c.in.substr(c.pos, word.size()) != word) return false;
  c.pos += word.size();
  return true;
}

inline bool parseValue(Cursor& c, JsonValue& v) {
  if (++c.depth > 64) return false;  // a report is a few levels deep
  c.skipSpace();
  bool ok = false;
  switch (c.peek()) {
    case '{': {
      ++c.pos;
      v.kind = JsonValue::Object;
      c.skipSpace();
      if (c.eat('}')) {
        ok = true;
        break;
      }
      for (;;) {
        c.skipSpace();
        std::string key;
        if (!parseString(c, key)) return false;
        c.skipSpace();
        if (!c.eat(':')) return false;
        JsonValue member;
        if (!parseValue(c, member)) return false;
        v.keys.push_back(std::move(key));
        v.items.push_back(std::move(member));
        c.skipSpace();
        if (c.eat(',')) continue;
        ok = c.eat('}');
        break;
      }
      break;
    }
    case '[': {
      ++c.pos;
      v.kind = JsonValue::Array;
      c.skipSpace();
      if (c.eat(']')) {
        ok = true;
        break;
      }
      for (;;) {
        JsonValue item;
        if (!parseValue(c, item)) return false;
        v.items.push_back(std::move(item));
        c.skipSpace();
        if (c.eat(',')) continue;
        ok = c.eat(']');
        break;
      }
      break;
    }
    case '"':
      v.kind = JsonValue::String;
      ok = parseString(c, v.text);
      break;
    case 't':
      v.kind = JsonValue::Bool, v.boolean = true;
      ok = parseLiteral(c, "true");
      break;
    case 'f':
      v.kind = JsonValue::Bool;
      ok = parseLiteral(c, "false");
      break;
    case 'n':
      ok = parseLiteral(c, "null");
      break;
    default:
      v.kind = JsonValue::Number;
      ok = parseNumber(c, v.text);
  }
  --c.depth;
  return ok;
}

}  // namespace detail

// The one JSON value that makes up `text` (whitespace around it allowed), or
// nothing when `text` is not exactly one valid JSON value.
inline std::optional<JsonValue> parseJson(std::string_view text) {
  detail::Cursor c{text};
  JsonValue v;
  if (!detail::parseValue(c, v)) return std::nullopt;
  c.skipSpace();
  if (!c.atEnd()) return std::nullopt;
  return v;
}

}  // namespace capacity::e2e

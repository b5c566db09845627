/*
 * Maps an accepted JSON document into a flat vector of items, one per member or element, with byte
 * offsets, JSON pointers and fold-based duplicate flags, and rebuilds the document with items cut
 * or a value replaced. Walk::value descends through containers, child() appends each new item, and
 * markRepeated flags clashing keys once an object's members are all known. Parents always precede
 * their children in the vector, which membersNamed relies on. The offsets hold only for the exact
 * bytes mapped.
 */
#include "document_map.h"

#include <algorithm>
#include <unordered_map>

#include "records/decode_trace.h"
#include "records/json_scanner.h"

namespace capacity::fuzz {

namespace {

// Role counts' members sit at depth 6 (document, payload, list, template,
// role list, entry, member); anything deeper is no record's field.
constexpr int kMappedDepth = 6;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

struct Walk {
  std::string_view bytes;
  std::vector<Item>& items;

  size_t space(size_t i) const {
    while (i < bytes.size() && isSpace(bytes[i])) ++i;
    return i;
  }
  // Returns just past the closing quote; an escape's next byte is skipped, so an escaped quote
  // never ends the string, and an unterminated string ends at the input's end.
  size_t skipString(size_t i) const {  // i at the opening quote
    for (++i; i < bytes.size() && bytes[i] != '"'; ++i) {
      if (bytes[i] == '\\') ++i;
    }
    return std::min(i + 1, bytes.size());
  }
  // A well-formed value of any depth, without recursion.
  size_t skipValue(size_t i) const {
    if (i >= bytes.size()) return i;
    if (bytes[i] == '"') return skipString(i);
    if (bytes[i] != '{' && bytes[i] != '[') {
      while (i < bytes.size() && !isSpace(bytes[i]) && bytes[i] != ',' && bytes[i] != ']' &&
             bytes[i] != '}') {
        ++i;
      }
      return i;
    }
    // Strings are skipped whole, so brackets inside them never change the count of open
    // containers.
    size_t open = 0;
    while (i < bytes.size()) {
      const char c = bytes[i];
      if (c == '"') {
        i = skipString(i);
        continue;
      }
      ++i;
      if (c == '{' || c == '[') ++open;
      if ((c == '}' || c == ']') && --open == 0) break;
    }
    return i;
  }
  std::string keyText(size_t begin, size_t end) const {
    // The key goes through the JSON scanner so its escapes are resolved the same way the decoder
    // resolves them.
    json::Scanner s;
    s.startInMemory(bytes.substr(begin, end - begin));
    std::string out;
    s.skipSpace();
    s.readText(out);
    return out;
  }
  // Builds the pointer from items[parent] before push_back, because the push may reallocate the
  // vector.
  size_t child(size_t parent, size_t begin, bool member, std::string key, size_t index) {
    Item c;
    c.pointer = items[parent].pointer + "/";
    if (member) {
      records::appendPointerSegment(c.pointer, key);
    } else {
      c.pointer += std::to_string(index);
    }
    c.member = member;
    c.key = std::move(key);
    c.parent = parent;
    c.index = index;
    c.begin = begin;
    c.depth = items[parent].depth + 1;
    items.push_back(std::move(c));
    return items.size() - 1;
  }
  void markRepeated(const std::vector<size_t>& members) {
    std::unordered_map<std::string, size_t> seen;
    for (const size_t m : members) {
      // Only the first holder of each folded key stays in seen, so with "year", "YEAR" and "Year"
      // all three end up marked.
      const auto [at, fresh] = seen.emplace(foldKey(items[m].key), m);
      if (!fresh) items[m].repeated = items[at->second].repeated = true;
    }
  }
  // The value of `item` at i; returns just past it.
  size_t value(size_t item, size_t i) {
    // Items are reached by index throughout, since child() grows the vector and references would
    // dangle.
    items[item].valueBegin = i;
    items[item].kind = i < bytes.size() ? bytes[i] : 0;
    const char open = items[item].kind;
    // Items at kMappedDepth or deeper, and all scalars, get no children; skipValue passes over
    // them without recursion.
    if ((open != '{' && open != '[') || items[item].depth >= kMappedDepth) {
      return items[item].valueEnd = skipValue(i);
    }
    const char close = open == '{' ? '}' : ']';
    std::vector<size_t> members;
    i = space(i + 1);
    for (size_t index = 0; i < bytes.size() && bytes[i] != close; ++index) {
      size_t c = 0;
      if (open == '{') {
        const size_t keyEnd = skipString(i);
        c = child(item, i, true, keyText(i, keyEnd), index);
        members.push_back(c);
        i = space(space(keyEnd) + 1);  // past the colon
      } else {
        c = child(item, i, false, "", index);
      }
      i = space(value(c, i));
      if (i < bytes.size() && bytes[i] == ',') i = space(i + 1);
    }
    markRepeated(members);
    // Steps past the closing bracket, clamped when the input ends first.
    return items[item].valueEnd = std::min(i + 1, bytes.size());
  }
};

}  // namespace

std::string foldKey(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (text.substr(i, 2) == "\xC5\xBF") {  // U+017F, long s
      out += 's';
      ++i;
    } else if (text.substr(i, 3) == "\xE2\x84\xAA") {  // U+212A, Kelvin sign
      out += 'k';
      i += 2;
    } else {
      out += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
  }
  return out;
}

std::vector<Item> mapDocument(std::string_view bytes) {
  std::vector<Item> items;
  Walk walk{bytes, items};
  // Whitespace-only input yields no items, not even the document.
  const size_t start = walk.space(0);
  if (start >= bytes.size()) return items;
  items.push_back(Item{});
  items[0].begin = start;
  walk.value(0, start);
  return items;
}

size_t ancestorAt(const std::vector<Item>& items, size_t item, int depth) {
  while (item != kNoItem && items[item].depth > depth) item = items[item].parent;
  // An item shallower than depth yields kNoItem instead of itself.
  return item != kNoItem && items[item].depth == depth ? item : kNoItem;
}

size_t findItem(const std::vector<Item>& items, std::string_view pointer, size_t offset) {
  size_t found = kNoItem;
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].pointer != pointer) continue;
    // An exact offset match wins at once; otherwise the last item with this pointer is kept.
    if (items[i].begin == offset || items[i].valueBegin == offset) return i;
    found = i;
  }
  return found;
}

std::vector<size_t> membersNamed(const std::vector<Item>& items, size_t record,
                                 std::string_view key) {
  std::vector<size_t> out;
  const std::string lower = foldKey(key);
  // Children are always pushed after their parent, so the scan can start just past it.
  for (size_t i = record + 1; i < items.size(); ++i) {
    if (items[i].parent == record && items[i].member && foldKey(items[i].key) == lower) {
      out.push_back(i);
    }
  }
  return out;
}

std::string withoutItems(std::string_view bytes, const std::vector<Item>& items,
                         std::vector<size_t> cut) {
  // From the last to the first: a cut never moves the bytes before it, and
  // the comma it takes lies after every earlier item.
  std::sort(cut.begin(), cut.end(),
            [&](size_t a, size_t b) { return items[a].begin > items[b].begin; });
  // Equal indices share a begin offset, so the sort leaves them adjacent for unique.
  cut.erase(std::unique(cut.begin(), cut.end()), cut.end());
  std::string out(bytes);
  for (const size_t c : cut) {
    size_t b = items[c].begin;
    size_t e = items[c].valueEnd;
    size_t after = e;
    while (after < out.size() && isSpace(out[after])) ++after;
    // A trailing comma goes with the item: cutting "a" from {"a":1,"b":2} leaves {"b":2}. Without
    // one, the preceding comma goes: cutting "b" leaves {"a":1}.
    if (after < out.size() && out[after] == ',') {
      e = after + 1;
    } else {
      size_t before = b;
      while (before > 0 && isSpace(out[before - 1])) --before;
      if (before > 0 && out[before - 1] == ',') b = before - 1;
    }
    out.erase(b, e - b);
  }
  return out;
}

std::string withValue(std::string_view bytes, const Item& item, std::string_view text) {
  std::string out(bytes);
  // Offsets of items after this value no longer match the returned bytes when text differs in
  // length.
  out.replace(item.valueBegin, item.valueEnd - item.valueBegin, text);
  return out;
}

}  // namespace capacity::fuzz

// Where the members and elements of an accepted document stand, and the
// same document with some of them cut out or a value written over, byte for
// byte: the rest keeps its spelling (numbers, repeated keys, escapes), so
// the tool reads the edited document exactly as it read the original, less
// what was cut.
//
//   {"payload":{"year":2024,"YEAR":7}}
//   items: "" (the document), /payload, /payload/year, /payload/YEAR
//   cut /payload/YEAR:  {"payload":{"year":2024}}
//
// Only for documents the tool accepts: the first value is well-formed
// JSON, which the walk relies on. Containers deeper than the records (role
// counts sit at depth 5) are passed over without a native stack per level.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace capacity::fuzz {

inline constexpr size_t kNoItem = static_cast<size_t>(-1);

struct Item {
  std::string pointer;      // keys as the decoder hands them over (escapes resolved)
  std::string key;          // members: the key as written, escapes resolved
  bool member = false;      // a member of an object, else an element or the document
  size_t parent = kNoItem;  // the container's item
  size_t index = 0;         // elements: the index in the array
  size_t begin = 0;         // members: the key's quote; else the value's first byte
  size_t valueBegin = 0;
  size_t valueEnd = 0;      // just past the value
  char kind = 0;            // the value's first byte: { [ " n t f, or - and digits
  int depth = 0;            // the document 0, its members 1, ...
  bool repeated = false;    // a sibling member has a key that folds to the same
};

// Item 0 is the document (none for an empty one).
std::vector<Item> mapDocument(std::string_view bytes);

// The ancestor of `item` at `depth` (the item itself at its own depth), or kNoItem.
size_t ancestorAt(const std::vector<Item>& items, size_t item, int depth);

// The item named by `pointer`: among several (a key written twice) the one
// whose key or value starts at `offset`, else the last. kNoItem when none.
size_t findItem(const std::vector<Item>& items, std::string_view pointer, size_t offset);

// The members of the object `record` whose keys fold to the same as `key` (foldKey).
std::vector<size_t> membersNamed(const std::vector<Item>& items, size_t record,
                                 std::string_view key);

// The document without the given items (siblings, or unrelated), each cut
// with one comma next to it so that the rest stays well-formed.
std::string withoutItems(std::string_view bytes, const std::vector<Item>& items,
                         std::vector<size_t> cut);

// The document with the value of `item` replaced by `text`.
std::string withValue(std::string_view bytes, const Item& item, std::string_view text);

// A key as the decoder matches it against a field's name: A-Z folded to
// lowercase, and the two other characters whose simple case folding is an
// ASCII letter (U+017F long s, U+212A Kelvin sign) folded to s and k.
std::string foldKey(std::string_view text);

}  // namespace capacity::fuzz

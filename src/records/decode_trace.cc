// The trace's pointer and notes of written keys: what capacity_check needs
// to name a place as the document writes it.
#include <algorithm>
#include <charconv>
#include <iterator>
#include <cstddef>

#include "records/decode_trace.h"

namespace capacity::records {

namespace {

std::string& nextSegment(DecodeTrace& trace) {
  if (trace.depth == trace.path.size()) trace.path.emplace_back();
  std::string& segment = trace.path[trace.depth++];
  segment.clear();
  return segment;
}

}  // namespace

void enterIndex(DecodeTrace& trace, size_t index) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, index).ptr;
  nextSegment(trace).assign(digits, end);
}

// The key as written: it is escaped for the pointer only when a pointer is
// asked for, which is rare next to the millions of members passed.
void enterKey(DecodeTrace& trace, std::string_view key) { nextSegment(trace).assign(key); }

void appendPointerSegment(std::string& out, std::string_view key) {
  // Appended a span at a time between the two characters that are escaped:
  // capacity_check -json makes a pointer for each of up to 500,000 findings.
  size_t plain = 0;
  for (size_t i = 0; i < key.size(); ++i) {
    if (key[i] != '~' && key[i] != '/') continue;
    out.append(key.data() + plain, i - plain);
    out += key[i] == '~' ? "~0" : "~1";
    plain = i + 1;
  }
  out.append(key.data() + plain, key.size() - plain);
}

std::string currentPointer(const DecodeTrace& trace) {
  std::string out;
  size_t length = 0;
  for (size_t i = 0; i < trace.depth; ++i) length += 1 + trace.path[i].size();
  out.reserve(length);
  for (size_t i = 0; i < trace.depth; ++i) {
    out += '/';
    appendPointerSegment(out, trace.path[i]);
  }
  return out;
}

void noteListKey(DecodeTrace& trace, std::string DecodeTrace::*field, uint64_t from,
                 std::string_view key) {
  trace.*field = key;
  for (WrittenKeys& w : trace.writtenKeys) {
    if (w.field == field) {
      w.fromAndKey.emplace_back(from, key);
      return;
    }
  }
  trace.writtenKeys.push_back({field, {{from, std::string(key)}}});
}

// The key a field was last given under, kept when it is not the field's own.
void noteWrittenKey(RecordSpots& spots, int row, const std::string& written) {
  auto& keys = spots.writtenKeys;
  for (size_t i = 0; i < keys.size(); ++i) {
    if (keys[i].first != row) continue;
    if (written.empty()) {
      keys.erase(keys.begin() + static_cast<ptrdiff_t>(i));
    } else {
      keys[i].second = written;
    }
    return;
  }
  if (!written.empty()) keys.emplace_back(row, written);
}

const std::string& keyAt(const DecodeTrace& trace, std::string DecodeTrace::*field,
                         uint64_t offset) {
  for (const WrittenKeys& w : trace.writtenKeys) {
    if (w.field != field) continue;
    const auto after = std::upper_bound(
        w.fromAndKey.begin(), w.fromAndKey.end(), offset,
        [](uint64_t at, const std::pair<uint64_t, std::string>& k) { return at < k.first; });
    if (after != w.fromAndKey.begin()) return std::prev(after)->second;
  }
  return trace.*field;
}

}  // namespace capacity::records

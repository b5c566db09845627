// The two flat tables the day loop (demand.cc) is built on: ids to dense
// indices, and one row of day bits per holiday or template. Kept apart from
// the loop so that each reads on its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace capacity::assessment {

inline constexpr size_t kNoIndex = static_cast<size_t>(-1);

// Id to dense index (ids are any int64): open addressing with linear
// probing over a power-of-two table kept at most half full. The day loop
// looks up every template's parent, holidays and roles here; unlike a
// node-based map a lookup touches one cache line. (Capacity has its own
// table of role cells, RoleTable in capacity.cc; it says why.)
struct IdIndex {
  struct Cell {
    int64_t id = 0;
    size_t index = kNoIndex;  // kNoIndex: empty
  };
  std::vector<Cell> cells;
  size_t used = 0;

  explicit IdIndex(size_t expected = 0) {
    size_t n = 16;
    while (n < expected * 2) n *= 2;
    cells.assign(n, Cell{});
  }
  size_t home(int64_t id) const {
    return static_cast<size_t>((static_cast<uint64_t>(id) * 0x9E3779B97F4A7C15ULL) >> 32) &
           (cells.size() - 1);
  }
  size_t find(int64_t id) const {
    for (size_t at = home(id);; at = (at + 1) & (cells.size() - 1)) {
      if (cells[at].index == kNoIndex) return kNoIndex;
      if (cells[at].id == id) return cells[at].index;
    }
  }
  // The index of id; when absent, id is added with makeIndex().
  template <class MakeIndex>
  size_t findOrAdd(int64_t id, MakeIndex makeIndex) {
    size_t at = home(id);
    for (; cells[at].index != kNoIndex; at = (at + 1) & (cells.size() - 1)) {
      if (cells[at].id == id) return cells[at].index;
    }
    const size_t index = makeIndex();
    cells[at] = {id, index};
    if (++used * 2 > cells.size()) grow();
    return index;
  }
  void grow() {
    std::vector<Cell> old(cells.size() * 2);
    old.swap(cells);
    for (const Cell& c : old) {
      if (c.index == kNoIndex) continue;
      size_t at = home(c.id);
      while (cells[at].index != kNoIndex) at = (at + 1) & (cells.size() - 1);
      cells[at] = c;
    }
  }
};

// One row of bits per item (holiday or template), one bit per day of the
// window: which days a holiday falls on, which days a template runs.
struct DayBits {
  size_t words = 1;
  std::vector<uint64_t> bits;

  DayBits(size_t days, size_t rows) : words(days == 0 ? 1 : (days + 63) / 64) {
    bits.assign(rows * words, 0);
  }
  uint64_t* row(size_t r) { return bits.data() + r * words; }
  const uint64_t* row(size_t r) const { return bits.data() + r * words; }
  static bool test(const uint64_t* row, size_t day) { return (row[day >> 6] >> (day & 63)) & 1; }
  static void set(uint64_t* row, size_t day) { row[day >> 6] |= uint64_t{1} << (day & 63); }
  void orInto(uint64_t* to, const uint64_t* from) const {
    for (size_t w = 0; w < words; ++w) to[w] |= from[w];
  }
};

}  // namespace capacity::assessment

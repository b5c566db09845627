// Every finding of a document in place order, without holding them all:
// -json lists each one, and a month with an unknown key on each of its
// 500,000 users has 500,000. Findings are gathered in memory up to
// kFindingsInMemory; then they are sorted and written to an unnamed
// temporary file as a run, and the runs are read back merged, a block of
// each at a time.
//
//   FindingRuns runs;
//   runs.add(finding, order) ...           (any order of places)
//   runs.forEach([](const Finding& f) {    (place order; equal places in
//     ...                                   `order`)
//   });
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

#include "checker/check.h"

namespace capacity::check {

inline constexpr size_t kFindingsInMemory = 8192;

class FindingRuns {
 public:
  FindingRuns() = default;
  ~FindingRuns();
  FindingRuns(const FindingRuns&) = delete;
  FindingRuns& operator=(const FindingRuns&) = delete;

  void add(Finding finding, uint64_t order);
  // Each finding once, in place order; false when a run could not be
  // written or read back (then the findings in memory only are given).
  // A finding read back from the file is handed over in one Finding that
  // the next one overwrites, its texts kept where they repeat: `each` may
  // change its line and column, and copies what it keeps.
  bool forEach(const std::function<void(Finding&)>& each);
  size_t size() const { return count_; }

 private:
  struct Entry {
    uint64_t order = 0;
    Finding finding;
  };
  struct Run {
    uint64_t start = 0;  // byte offset in the file
    uint64_t bytes = 0;
  };
  bool spill();
  void sortMemory();

  std::vector<Entry> memory_;
  std::vector<Run> runs_;
  std::FILE* file_ = nullptr;
  uint64_t written_ = 0;
  size_t lastRunBytes_ = 0;
  bool failed_ = false;
  size_t count_ = 0;
};

}  // namespace capacity::check

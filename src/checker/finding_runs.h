// Every finding of a document in place order, without holding them all:
// -json lists each one, and a month with an unknown key on each of its
// 500,000 users has 500,000. Findings are kept as bytes, up to
// kPendingBytes in memory, then written to an unnamed temporary file.
// Findings that arrive in place order (the decoder notes keys in document
// order) extend one run on the file as they come and are read back in one
// pass; a block that arrives out of order is sorted and written as a run of
// its own, and the runs are read back merged, a block of each at a time.
//
//   FindingRuns runs;
//   runs.add(finding, order) ...           (any order of places; `order`
//                                            rising from one add to the next)
//   runs.forEach([](Finding& f) {          (place order; equal places in
//     ...                                   `order`)
//   });
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "checker/check.h"

namespace capacity::check {

// The bytes of findings held in memory before they go to the file.
inline constexpr size_t kPendingBytes = 1 << 20;

// A finding whose texts are the caller's: copied as they are kept.
struct FindingText {
  Severity severity = Severity::Warning;
  bool affectsFigures = true;
  uint64_t offset = 0;
  std::string_view pointer;
  std::string_view code;
  std::string_view message;
};

class FindingRuns {
 public:
  FindingRuns() = default;
  ~FindingRuns();
  FindingRuns(const FindingRuns&) = delete;
  FindingRuns& operator=(const FindingRuns&) = delete;

  void add(const FindingText& finding, uint64_t order);
  // Each finding once, in place order; false when a run could not be
  // written or read back (then the findings in memory only are given).
  // Findings are handed over in one Finding that the next one overwrites,
  // its texts kept where they repeat: `each` may change its line and
  // column, and copies what it keeps. Call it once: it gives the findings
  // held in memory away.
  bool forEach(const std::function<void(Finding&)>& each);
  size_t size() const { return count_; }

 private:
  struct Run {
    uint64_t start = 0;  // byte offset in the file
    uint64_t bytes = 0;
    uint64_t lastOffset = 0;  // the place of its last finding
  };
  // Where a text of the finding added last lies in pending_.
  struct Span {
    size_t at = 0;
    size_t size = 0;
  };
  void putText(std::string_view text, Span& before, bool fresh);
  // The finding's bytes at the end of pending_.
  void append(const FindingText& finding, uint64_t order);
  bool spill();
  void sortPending();

  std::string pending_;
  bool pendingSorted_ = true;
  uint64_t pendingLow_ = 0;    // the smallest place in pending_
  uint64_t pendingHigh_ = 0;   // and the largest
  uint64_t lastAdded_ = 0;     // the place of the finding added last
  Span code_, pointer_, message_;
  std::vector<Run> runs_;
  std::FILE* file_ = nullptr;
  uint64_t written_ = 0;
  bool failed_ = false;
  size_t count_ = 0;
};

}  // namespace capacity::check

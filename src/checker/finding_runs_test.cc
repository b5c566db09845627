#include "checker/finding_runs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace capacity::check {
namespace {

struct Added {
  uint64_t offset;
  uint64_t order;
  Severity severity;
  bool figures;
  std::string pointer, code, message;
};

// Findings laid out as the check adds them: `places` gives each one's
// offset; texts repeat in stretches (one message for many users) and change
// now and then, so that repeated texts meet block boundaries.
std::vector<Added> findingsAt(const std::vector<uint64_t>& places) {
  std::vector<Added> out;
  for (size_t i = 0; i < places.size(); ++i) {
    out.push_back({places[i], i, i % 7 == 0 ? Severity::Note : Severity::Warning, i % 7 != 0,
                   "/payload/users/" + std::to_string(i / 3) + "/shift_preference",
                   i % 500 < 400 ? "extra-key" : "unknown-key",
                   "message " + std::to_string(i / 1000) + std::string(i % 11, '~')});
  }
  return out;
}

std::vector<uint64_t> rising(size_t n, uint64_t from, uint64_t step) {
  std::vector<uint64_t> v;
  for (size_t i = 0; i < n; ++i) v.push_back(from + i * step);
  return v;
}

TEST(FindingRuns, GivesEveryFindingOnceInPlaceOrderWithItsTexts) {
  // Enough findings of ~80 bytes to fill kPendingBytes several times.
  const size_t many = 3 * kPendingBytes / 80;
  std::vector<uint64_t> descending = rising(many, 0, 5);
  std::reverse(descending.begin(), descending.end());
  // The decoder's notes in document order, then the later checks' few
  // findings at earlier and equal places.
  std::vector<uint64_t> phases = rising(many, 100, 10);
  for (uint64_t at : rising(3000, 0, 37)) phases.push_back(at);
  for (uint64_t at : rising(50, 100, 10)) phases.push_back(at);
  std::vector<uint64_t> interleaved;
  for (size_t i = 0; i < many; ++i) interleaved.push_back(i % 2 == 0 ? i : many * 2 - i);
  const struct {
    const char* name;
    std::vector<uint64_t> places;
  } cases[] = {
      {"none", {}},
      {"one", {42}},
      {"a few in memory, out of order", {30, 10, 20, 10, 0}},
      {"in place order past memory", rising(many, 0, 3)},
      {"all on one place", std::vector<uint64_t>(many / 2, 7)},
      {"descending past memory", descending},
      {"in order, then later checks", phases},
      {"interleaved", interleaved},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Added> added = findingsAt(c.places);
    FindingRuns runs;
    for (const Added& a : added) {
      runs.add({a.severity, a.figures, a.offset, a.pointer, a.code, a.message}, a.order);
    }
    EXPECT_EQ(runs.size(), added.size());
    std::vector<Added> expected = added;
    std::stable_sort(expected.begin(), expected.end(),
                     [](const Added& a, const Added& b) { return a.offset < b.offset; });
    std::vector<Added> given;
    const bool whole = runs.forEach([&](Finding& f) {
      given.push_back({f.offset, 0, f.severity, f.affectsFigures, f.pointer, f.code, f.message});
    });
    EXPECT_TRUE(whole);
    ASSERT_EQ(given.size(), expected.size());
    for (size_t i = 0; i < given.size(); ++i) {
      const Added& g = given[i];
      const Added& e = expected[i];
      ASSERT_EQ(g.offset, e.offset) << i;
      ASSERT_EQ(g.pointer, e.pointer) << i;
      ASSERT_EQ(g.code, e.code) << i;
      ASSERT_EQ(g.message, e.message) << i;
      ASSERT_EQ(g.severity, e.severity) << i;
      ASSERT_EQ(g.figures, e.figures) << i;
    }
  }
}

}  // namespace
}  // namespace capacity::check

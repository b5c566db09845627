/*
 * Checks the engine against the shipped example months, table rows of documents and options, and
 * the hours rule, all at one fixed instant so whole reports can be compared. Each example pairs a
 * month file with its report file in the examples directory, and the comparison cuts out the
 * creation time of both before comparing. The thread case first records each example's
 * single-threaded report, then has four threads reassess every example many times against the one
 * shared zone and count any report that differs.
 */
#include "engine/engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "calendar/civil_time.h"
#include "calendar/zone.h"
#include "common/file_testing.h"

namespace capacity::engine {
namespace {

namespace fs = std::filesystem;

// The examples directory lies under the source root that the build passes in as
// CAPACITY_SOURCE_DIR.
const std::string kExamples = std::string(CAPACITY_SOURCE_DIR) + "/examples";

// The report with its creation time cut out: the shipped reports were made
// at another instant.
std::string withoutCreatedAt(std::string report) {
  const std::string key = "\"createdAtISO\":\"";
  // When the key is missing the report comes back unchanged, and both sides are cut alike, so the
  // comparison still holds.
  const size_t at = report.find(key);
  if (at == std::string::npos) return report;
  const size_t end = report.find('"', at + key.size());
  // The key is erased up to, but not including, the value's closing quote. For example,
  // {"createdAtISO":"T","a":1} becomes {","a":1}.
  return report.erase(at, end - at);
}

// name is the shared base name, month the input document's text, and report the expected report's
// text.
struct Example {
  std::string name;
  std::string month;
  std::string report;
};

std::vector<Example> examples() {
  std::vector<Example> all;
  for (const auto& entry : fs::directory_iterator(kExamples)) {
    const std::string file = entry.path().filename().string();
    // Only report files select examples; each one's month is read from the file with the same base
    // name and a .json ending.
    if (!file.ends_with(".report.json")) continue;
    const std::string name = file.substr(0, file.size() - std::string(".report.json").size());
    all.push_back({name, readSourceFile(kExamples + "/" + name + ".json"), readSourceFile(entry.path())});
  }
  // directory_iterator order is unspecified, so sorting by name keeps runs and failure messages in
  // a stable order.
  std::sort(all.begin(), all.end(), [](const Example& a, const Example& b) { return a.name < b.name; });
  return all;
}

class EngineTest : public testing::Test {
 protected:
  // Declared before `now` so that the zone exists when `now` takes its address.
  const calendar::Zone berlin = calendar::loadBerlin();
  // 2026-12-15T10:00:00Z: a fixed clock, so reports can be compared whole.
  const calendar::Instant now{1797328800, 0, &berlin};
};

TEST_F(EngineTest, ShippedExamplesGiveTheirReports) {
  const std::vector<Example> all = examples();
  // An empty examples directory would otherwise let the loop pass without checking anything.
  ASSERT_FALSE(all.empty());
  for (const Example& e : all) {
    const Assessment a = assessDocument(e.month, RunOptions{}, berlin, now);
    ASSERT_EQ(a.outcome, Outcome::Report) << e.name;
    EXPECT_EQ(withoutCreatedAt(a.report), withoutCreatedAt(e.report)) << e.name;
    // The clock carries the Berlin zone, yet the report writes the creation time in UTC.
    EXPECT_NE(a.report.find("\"createdAtISO\":\"2026-12-15T10:00:00Z\""), std::string::npos)
        << "the creation time is the instant given, in UTC: " << e.name;
  }
}

TEST_F(EngineTest, OutcomesOfDocumentsAndOptions) {
  struct Row {
    const char* what;
    std::string document;
    double reserve;
    Outcome outcome;
    uint64_t offset;     // Rejected: where
    std::string window;  // Report: the start of its window
  };
  // Offsets are byte positions: 1 is the bracket after the leading space, 11 is the end of the
  // 11-byte text, and 19 is the '2' after "year":. The windows start at midnight Berlin time,
  // +01:00 in December and +02:00 in July.
  const Row rows[] = {
      {"an empty document is the current month without demand", "", 0.1, Outcome::Report, 0,
       "2026-12-01T00:00:00+01:00"},
      {"what follows the first value is never read", "{\"payload\":{\"year\":2024,\"month\":7}} [",
       0.1, Outcome::Report, 0, "2024-07-01T00:00:00+02:00"},
      {"a top-level array is rejected at its bracket", " [1]", 0.1, Outcome::Rejected, 1, ""},
      {"a document cut short is rejected at its end", "{\"payload\":", 0.1, Outcome::Rejected, 11,
       ""},
      {"an integer field with a fraction is rejected at the number", "{\"payload\":{\"year\":2.0}}",
       0.1, Outcome::Rejected, 19, ""},
      {"a reserve that is not a number leaves nothing to write", "{}", std::nan(""),
       Outcome::NotEncodable, 0, ""},
  };
  for (const Row& row : rows) {
    RunOptions options;
    options.reserveTarget = row.reserve;
    const Assessment a = assessDocument(row.document, options, berlin, now);
    ASSERT_EQ(a.outcome, row.outcome) << row.what;
    if (row.outcome == Outcome::Rejected) {
      EXPECT_EQ(a.rejection.offset, row.offset) << row.what;
    }
    if (row.outcome != Outcome::Report) {
      // A document that yields no report leaves the report text empty.
      EXPECT_EQ(a.report, "") << row.what;
    } else {
      EXPECT_NE(a.report.find("\"startISO\":\"" + row.window + "\""), std::string::npos)
          << row.what << "\n" << a.report;
    }
  }
}

// The hours What if shows as counted are the run's own: a user whose hours
// the run replaces by a full week shows 38.5, and hours it takes are kept
// to the minute.
TEST(CountedHoursTest, HoursTheRunCountsForAUser) {
  struct Row {
    const char* what;
    double written;
    double counted;
  };
  // 20.01 hours is 1200.6 minutes and rounds to 1201. 0.008 hours is 0.48 minutes, which falls to
  // the full week.
  const Row rows[] = {
      {"hours that are whole minutes are counted as written", 37.5, 37.5},
      {"hours are counted to the nearest minute", 20.01, 1201.0 / 60},
      {"0 or missing hours count as a full week", 0, 38.5},
      {"negative hours count as a full week", -12, 38.5},
      {"hours under half a minute count as a full week", 0.008, 38.5},
      {"hours beyond 64 bits of minutes count as a full week", 1e300, 38.5},
  };
  for (const Row& row : rows) {
    records::User user;
    user.RequiredHoursPerWeek = row.written;
    EXPECT_DOUBLE_EQ(countedHoursPerWeek(user), row.counted) << row.what;
  }
}

// Threads share the one zone and assess at once; any state kept between
// calls, or written to the zone, would make some report differ.
TEST_F(EngineTest, ThreadsSharingTheZoneGetTheSameReports) {
  const std::vector<Example> all = examples();
  std::vector<std::string> expected;
  // The reference reports are made on this thread before any worker starts.
  for (const Example& e : all) expected.push_back(assessDocument(e.month, {}, berlin, now).report);
  // One counter per thread, each written only by its own thread, so the counters are never written
  // concurrently.
  std::vector<int> mismatches(4, 0);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < mismatches.size(); ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 25; ++round) {
        for (size_t i = 0; i < all.size(); ++i) {
          // Offsetting by the thread's index puts threads on different examples at the same
          // moment.
          const size_t k = (i + t) % all.size();
          if (assessDocument(all[k].month, {}, berlin, now).report != expected[k]) ++mismatches[t];
        }
      }
    });
  }
  // All threads are joined before their counters are read.
  for (std::thread& th : threads) th.join();
  for (size_t t = 0; t < mismatches.size(); ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

}  // namespace
}  // namespace capacity::engine

// The report of capacity_analysis as capacity_view reads it back: plain
// records whose fields carry the report's own key names, so a reader of the
// page code finds each figure under the key a caller knows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace capacity::view {

struct Window {
  std::string startISO;  // "2024-03-01T00:00:00+01:00"
  std::string endISO;    // "2024-03-31T23:59:59+02:00"
};

// Fractions from 0 to 1 (1 = covered), whatever the names say.
struct Overall {
  double requiredCoveragePct = 0;
  double niceCoveragePct = 0;
  double reserveCoveragePct = 0;
  double progressScore = 0;
};

// One role's month: minutes summed over every week of the window.
struct RoleLine {
  int64_t roleId = 0;
  int64_t requiredMinutes = 0;
  int64_t niceMinutes = 0;
  int64_t capacityMinutes = 0;
  int64_t requiredShortfallMinutes = 0;
  int64_t niceShortfallMinutes = 0;
  double fteNeededForRequired = 0;
  double fteNeededForNice = 0;
  double fteNeededTotal = 0;
};

struct WeekLine {
  std::string weekStartISO;  // 00:00 of the week's Monday: "2024-02-26T00:00:00+01:00"
  int64_t requiredMinutes = 0;
  int64_t niceMinutes = 0;
  int64_t capacityMinutes = 0;
};

// A list of texts in order, each distinct text stored once. A large month
// repeats one data-issue text per shift: 320,000 texts, 19,000 distinct.
//   texts "a", "b", "a"  ->  distinct {"a", "b"}, order {0, 1, 0}
struct TextList {
  std::vector<std::string> distinct;
  std::vector<size_t> order;  // indexes into distinct
};

struct Report {
  std::string runId;
  std::string createdAtISO;
  Window window;
  double reserveTargetPct = 0;
  Overall overall;
  std::vector<RoleLine> roles;  // largest total shortfall first
  std::vector<WeekLine> weeks;  // in week order
  TextList assumptions;         // the fixed texts, then "DATA ISSUES:" and the issues
};

}  // namespace capacity::view

// capacity_view run as its callers run it, for the end-to-end tests of its
// pages, summaries and changed months (view_test.cc, view_what_if_test.cc).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "process.h"

namespace capacity::e2e {

inline RunOptions viewRun(std::vector<std::string> args, std::string input = {}) {
  RunOptions options;
  options.program = CAPACITY_VIEW_BINARY;
  options.argv0 = "capacity_view";
  options.args = std::move(args);
  options.input = std::move(input);
  return options;
}

// An English summary from "Overall" on: the figures, without the verdict,
// the findings and the creation time.
inline std::string figuresPart(const std::string& summary) {
  const size_t at = summary.find("\nOverall\n");
  return at == std::string::npos ? "no Overall section in:\n" + summary : summary.substr(at);
}

}  // namespace capacity::e2e

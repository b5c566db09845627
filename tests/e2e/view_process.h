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

}  // namespace capacity::e2e

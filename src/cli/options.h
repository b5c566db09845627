// The command line: -run-id and -reserve-pct, with one or two leading
// hyphens, the value after '=' or in the next argument.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"

namespace capacity::cli {

// The parsed values are the engine's run options, field for field.
using Options = engine::RunOptions;

enum class ParseStatus {
  Run,    // options accepted
  Help,   // -h / -help: usage listing to standard error, exit 0
  Error,  // message line then usage listing to standard error, exit 2
};

struct ParseResult {
  ParseStatus status = ParseStatus::Run;
  Options options;
  std::string message;  // the error line without its line feed (Error only)
};

// args excludes the program name.
ParseResult parseOptions(const std::vector<std::string_view>& args);

// "Usage of NAME:" and the two options with their usage texts and defaults.
std::string usageListing(std::string_view programName);

// Whether capacity_analysis has an option of this name, given without
// hyphens: "reserve-pct" yes, "jobs" no.
bool isOption(std::string_view name);

}  // namespace capacity::cli

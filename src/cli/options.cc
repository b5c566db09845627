/*
 * Binds capacity_analysis's two options to the engine's run options and turns the flags library's
 * outcome into this command line's status. The table comes from a function, so each entry can
 * point into whichever Options object is passed. Parsing, the usage listing and the name check all
 * read that one table.
 */
#include "cli/options.h"

#include <array>
#include <utility>

#include "flags/flags.h"

namespace capacity::cli {

namespace {

// The options of capacity_analysis, each bound to the field it sets.
std::array<flags::Flag, 2> optionTable(Options& options) {
  return {{
      {"run-id", "run id", &options.runId},
      {"reserve-pct", "target extra buffer (0.10 = 10%)", &options.reserveTarget},
  }};
}

}  // namespace

ParseResult parseOptions(const std::vector<std::string_view>& args) {
  flags::CommandLine<Options> line = flags::readCommandLine<Options>(optionTable, args);
  ParseResult result;
  result.options = std::move(line.options);
  // A Run outcome keeps the default status Run and an empty message.
  switch (line.parsed.outcome) {
    case flags::Outcome::Run:
      break;  // arguments after the first operand are ignored
    case flags::Outcome::Help:
      result.status = ParseStatus::Help;
      break;
    case flags::Outcome::Error:
      result.status = ParseStatus::Error;
      result.message = std::move(line.parsed.message);
      break;
  }
  return result;
}

std::string usageListing(std::string_view programName) {
  return flags::usageOf<Options>(programName, optionTable);
}

// The table is built over a throwaway Options only to read its names. The match is exact, so
// "-run-id", "h" and differently cased names are not options.
bool isOption(std::string_view name) {
  Options unused;
  for (const flags::Flag& flag : optionTable(unused)) {
    if (flag.name == name) return true;
  }
  return false;
}

}  // namespace capacity::cli

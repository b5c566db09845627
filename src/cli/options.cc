#include "cli/options.h"

#include "flags/flags.h"

namespace capacity::cli {

namespace {

// The options of capacity_analysis, each bound to the field it sets.
struct OptionTable {
  flags::Flag rows[2];
};

OptionTable optionTable(Options& options) {
  return {{
      {"run-id", "run id", &options.runId},
      {"reserve-pct", "target extra buffer (0.10 = 10%)", &options.reserveTarget},
  }};
}

}  // namespace

ParseResult parseOptions(const std::vector<std::string_view>& args) {
  ParseResult result;
  const OptionTable table = optionTable(result.options);
  flags::ParseResult parsed = flags::parseFlags(table.rows, args);
  switch (parsed.outcome) {
    case flags::Outcome::Run:
      break;  // arguments after the first operand are ignored
    case flags::Outcome::Help:
      result.status = ParseStatus::Help;
      break;
    case flags::Outcome::Error:
      result.status = ParseStatus::Error;
      result.message = std::move(parsed.message);
      break;
  }
  return result;
}

std::string usageListing(std::string_view programName) {
  // The defaults shown are those of a fresh Options, so the listing cannot
  // drift from what a run without options uses.
  Options defaults;
  const OptionTable table = optionTable(defaults);
  return flags::usageListing(programName, table.rows);
}

}  // namespace capacity::cli

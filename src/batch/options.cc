#include "batch/options.h"

#include <algorithm>
#include <charconv>

#include "cli/options.h"
#include "flags/flags.h"
#include "flags/quote.h"

namespace capacity::batch {

namespace {

// More threads than this cannot be meant: each holds a month in memory.
constexpr unsigned kMaxJobs = 4096;

struct Texts {
  std::string jobs;
  std::string tool;  // the former script's capacity_analysis; accepted, not used
};

struct OptionTable {
  flags::Flag rows[6];
};

OptionTable optionTable(Options& options, Texts& texts) {
  return {{
      {"jobs", "months at a time (default: one per core)", &texts.jobs},
      {"hosts", "spread the months over the ssh logins in this file", &options.hosts},
      {"remote", "the capacity_assess_many run on each host of -hosts", &options.remote},
      {"show-as", "name the months under this folder in messages", &options.shownAs},
      {"json", "write a JSON summary to standard output", &options.json},
      {"tool", "ignored: the months are assessed in this process", &texts.tool},
  }};
}

ParseResult failWith(std::string message) {
  ParseResult result;
  result.status = ParseStatus::Error;
  result.message = std::move(message);
  return result;
}

bool parseJobs(std::string_view text, unsigned& jobs) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value == 0 || value > kMaxJobs ||
      text[0] == '+') {
    return false;
  }
  jobs = value;
  return true;
}

}  // namespace

ParseResult parseOptions(const std::vector<std::string_view>& args) {
  ParseResult result;
  Texts texts;
  const OptionTable table = optionTable(result.options, texts);

  // The first "--" hands the rest to capacity_analysis's parser.
  const auto dashes = std::find(args.begin(), args.end(), std::string_view("--"));
  std::vector<std::string_view> own(args.begin(), dashes);
  std::vector<std::string_view> operands;
  while (!own.empty()) {
    const flags::ParseResult parsed = flags::parseFlags(table.rows, own);
    if (parsed.outcome == flags::Outcome::Help) {
      result.status = ParseStatus::Help;
      return result;
    }
    if (parsed.outcome == flags::Outcome::Error) return failWith(parsed.message);
    if (parsed.firstOperand == own.size()) break;
    operands.push_back(own[parsed.firstOperand]);
    own.erase(own.begin(), own.begin() + static_cast<ptrdiff_t>(parsed.firstOperand) + 1);
  }
  if (operands.size() != 2) return failWith("INDIR and OUTDIR are needed");
  result.options.inDir = std::string(operands[0]);
  result.options.outDir = std::string(operands[1]);
  if (!texts.jobs.empty() && !parseJobs(texts.jobs, result.options.jobs)) {
    return failWith("-jobs takes a whole number from 1 to " + std::to_string(kMaxJobs) +
                    ", not " + flags::quoteText(texts.jobs));
  }

  if (dashes != args.end()) {
    const std::vector<std::string_view> tool(dashes + 1, args.end());
    const cli::ParseResult parsed = cli::parseOptions(tool);
    if (parsed.status == cli::ParseStatus::Help) {
      result.status = ParseStatus::ToolHelp;
      return result;
    }
    if (parsed.status == cli::ParseStatus::Error) {
      return failWith("after --: " + parsed.message);
    }
    result.options.run = parsed.options;
    result.options.toolArgs.assign(tool.begin(), tool.end());
  }
  return result;
}

std::string usageText() {
  return "usage: capacity_assess_many [-jobs N] [-hosts FILE] [-json] INDIR OUTDIR "
         "[-- TOOL_OPTION...]\n"
         "  Assesses every INDIR/**/NAME.json (not NAME.report.json) and writes\n"
         "  OUTDIR/**/NAME.report.json, each byte for byte capacity_analysis's report\n"
         "  (createdAtISO aside). A month is skipped when its report is newer and was\n"
         "  made with the same TOOL_OPTIONs.\n"
         "  -jobs N          months at a time (default: one per core)\n"
         "  -hosts FILE      spread the months over the ssh logins in FILE with GNU parallel\n"
         "  -remote PROGRAM  the capacity_assess_many run on each host (default: capacity_assess_many)\n"
         "  -json            a JSON summary on standard output\n"
         "  -show-as DIR     name the months under DIR in messages (used by -hosts)\n"
         "  -tool PROGRAM    accepted for older command lines and ignored\n"
         "  TOOL_OPTION      capacity_analysis's options: -run-id TEXT, -reserve-pct FRACTION\n"
         "Exit status: 0 when every month was assessed or skipped, 1 when any failed\n"
         "(each is listed with its reason), 2 on a usage error, 130 or 143 after\n"
         "SIGINT or SIGTERM (a re-run continues).\n";
}

}  // namespace capacity::batch

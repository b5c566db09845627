#include "batch/options.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "cli/options.h"
#include "flags/flags.h"
#include "flags/quote.h"
#include "i18n/catalogue.h"

namespace capacity::batch {

namespace {

// More threads than this cannot be meant: each holds a month in memory.
constexpr unsigned kMaxJobs = 4096;

// What the command line fills: the options, and the texts checked after
// the reading.
struct Given {
  Options options;
  std::string jobs;
  std::string tool;  // a program to run per month; accepted, not used
};

std::array<flags::Flag, 6> optionTable(Given& given) {
  return {{
      // TRANSLATORS: the word in back quotes names the option's value in the
      // listing ("-jobs n"): keep it, in back quotes.
      {"jobs", i18n::N_("`n` months at a time (default: one per core)"), &given.jobs},
      {"hosts", i18n::N_("spread the months over the ssh logins in this file with GNU parallel"),
       &given.options.hosts},
      {"remote", i18n::N_("the capacity_assess_many run on each host of -hosts"),
       &given.options.remote},
      {"show-as", i18n::N_("name the months under this folder in messages (used by -hosts)"),
       &given.options.shownAs},
      {"json", i18n::N_("write a JSON summary to standard output"), &given.options.json},
      {"tool", i18n::N_("ignored: the months are assessed in this process"), &given.tool},
  }};
}

constexpr flags::Operand kOperands[] = {
    // TRANSLATORS: the operands' names in the -h listing, in capitals; the
    // messages below name them as the listing does. "-- " and "..." stay.
    {i18n::N_("INDIR"), i18n::N_("the folder of months: every NAME.json under it, not NAME.report.json")},
    {i18n::N_("OUTDIR"),
     i18n::N_("the folder of reports: NAME.report.json at the month's place; a month whose "
              "report is newer and was made with the same TOOL_OPTIONs is skipped")},
    {i18n::N_("-- TOOL_OPTION..."),
     i18n::N_("capacity_analysis's own options, after -- (capacity_assess_many -- -h lists "
              "them)")},
};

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

ParseResult parseOptions(const std::vector<std::string_view>& args, i18n::Language lang) {
  Given given;
  const auto table = optionTable(given);

  // The first "--" hands the rest to capacity_analysis's parser.
  const auto dashes = std::find(args.begin(), args.end(), std::string_view("--"));
  std::vector<std::string_view> own(args.begin(), dashes);
  std::vector<std::string_view> operands;
  while (!own.empty()) {
    const flags::ParseResult parsed = flags::parseFlags(table, own, lang);
    if (parsed.outcome == flags::Outcome::Help) {
      ParseResult help;
      help.status = ParseStatus::Help;
      return help;
    }
    if (parsed.outcome == flags::Outcome::Error) {
      ParseResult error = failWith(parsed.message);
      // capacity_analysis's options before "--" are a slip a caller of the
      // tool makes naturally: say where they go.
      if (cli::isOption(parsed.unknownName)) {
        const std::string option = "-" + parsed.unknownName;
        error.hint = i18n::trf(lang,
                               "{0} is an option of capacity_analysis: write it after --, as in "
                               "capacity_assess_many INDIR OUTDIR -- {0} VALUE",
                               {option});
      }
      return error;
    }
    if (parsed.firstOperand == own.size()) break;
    operands.push_back(own[parsed.firstOperand]);
    own.erase(own.begin(), own.begin() + static_cast<ptrdiff_t>(parsed.firstOperand) + 1);
  }
  if (operands.size() != 2)
    return failWith(std::string(i18n::tr(lang, "INDIR and OUTDIR are needed")));
  ParseResult result;
  result.options = std::move(given.options);
  result.options.inDir = std::string(operands[0]);
  result.options.outDir = std::string(operands[1]);
  if (!given.jobs.empty() && !parseJobs(given.jobs, result.options.jobs)) {
    return failWith(i18n::trf(lang, "-jobs takes a whole number from 1 to {0}, not {1}",
                              {std::to_string(kMaxJobs), flags::quoteText(given.jobs)}));
  }

  if (dashes != args.end()) {
    const std::vector<std::string_view> tool(dashes + 1, args.end());
    const cli::ParseResult parsed = cli::parseOptions(tool);
    if (parsed.status == cli::ParseStatus::Help) {
      result.status = ParseStatus::ToolHelp;
      return result;
    }
    if (parsed.status == cli::ParseStatus::Error) {
      // TRANSLATORS: {0} is capacity_analysis's own message, in English.
      return failWith(i18n::trf(lang, "after --: {0}", {parsed.message}));
    }
    result.options.run = parsed.options;
    result.options.toolArgs.assign(tool.begin(), tool.end());
  }
  return result;
}

std::string usageText(std::string_view program, i18n::Language lang) {
  return flags::usageOf<Given>(program, optionTable, kOperands, lang);
}

}  // namespace capacity::batch

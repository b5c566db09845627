#include "view/run.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/zone.h"
#include "flags/flags.h"
#include "io/fd_io.h"
#include "view/figures.h"
#include "view/html_page.h"
#include "view/load.h"
#include "view/text_summary.h"

namespace capacity::view {

namespace {

constexpr std::string_view kProgram = "capacity_view";

struct Options {
  bool text = false;
  bool month = false;
  std::string runId = "capacity";
  double reserveTarget = 0.1;
};

std::array<flags::Flag, 4> optionTable(Options& options) {
  return {{
      {"text", "write a plain-text summary for an 80-column terminal instead of the page",
       &options.text},
      {"month", "read the input as a department month, whatever its keys", &options.month},
      {"run-id", "run id of the report made from a month", &options.runId},
      {"reserve-pct", "target extra buffer of the report made from a month (0.10 = 10%)",
       &options.reserveTarget},
  }};
}

constexpr flags::Operand kOperands[] = {
    {"INPUT", "a report of capacity_analysis or a department month (default: standard input, "
              "also for -)"},
};

std::string usage(std::string_view program) {
  return flags::usageOf<Options>(program, optionTable, kOperands);
}

void writeError(std::string_view text) { (void)io::writeAll(STDERR_FILENO, text); }

}  // namespace

int runCapacityView(int argc, char** argv) {
  const std::string_view program = flags::programName(argc, argv, kProgram);
  const std::vector<std::string_view> args = flags::argumentsOf(argc, argv);

  // Options, then at most one operand: the report or the month.
  const auto line = flags::readCommandLine<Options>(optionTable, args);
  flags::ParseResult parsed = line.parsed;
  if (parsed.outcome == flags::Outcome::Run && args.size() - parsed.firstOperand > 1) {
    parsed.outcome = flags::Outcome::Error;
    parsed.message = "only one input can be read; also given: " +
                     std::string(args[parsed.firstOperand + 1]);
  }
  if (parsed.outcome != flags::Outcome::Run) {
    writeError(flags::stopMessage(parsed, usage(program)));
    return flags::stopStatus(parsed.outcome);
  }
  const Options& options = line.options;
  const std::string_view path = parsed.firstOperand < args.size() ? args[parsed.firstOperand] : "-";

  // The input; a month is assessed in Berlin's time, at this instant, as
  // capacity_analysis would.
  const calendar::Zone zone = calendar::loadBerlin();
  LoadOptions load;
  load.forceMonth = options.month;
  load.run.runId = options.runId;
  load.run.reserveTarget = options.reserveTarget;
  load.zone = &zone;
  load.now = calendar::now(zone);
  const std::unique_ptr<Loaded> in = loadInput(path, load);
  if (!in->ok) {
    writeError(in->errorLines);
    return 2;
  }

  // The page or the summary, whole or not at all. A reader that has gone
  // away ends the process by SIGPIPE, as for any filter.
  const Figures figures = computeFigures(in->report, in->isMonth ? &in->checked : nullptr);
  const std::string output = options.text ? writeSummary(figures) : writePage(figures);
  if (const int err = io::writeAll(STDOUT_FILENO, output)) {
    writeError(std::string(kProgram) + ": cannot write " + (options.text ? "summary" : "page") +
               ": " + std::strerror(err) + "\n");
    return 1;
  }
  return 0;
}

}  // namespace capacity::view

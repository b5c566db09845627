#include "view/run.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "flags/flags.h"
#include "flags/quote.h"
#include "io/fd_io.h"
#include "view/figures.h"
#include "view/html_page.h"
#include "view/report_reader.h"
#include "view/text_summary.h"

namespace capacity::view {

namespace {

constexpr std::string_view kProgram = "capacity_view";

struct Options {
  bool text = false;
};

std::array<flags::Flag, 1> optionTable(Options& options) {
  return {{
      {"text", "write a plain-text summary for an 80-column terminal instead of the page",
       &options.text},
  }};
}

constexpr flags::Operand kOperands[] = {
    {"REPORT", "a report of capacity_analysis (default: standard input, also for -)"},
};

std::string usage(std::string_view program) {
  return flags::usageOf<Options>(program, optionTable, kOperands);
}

void writeError(std::string_view text) { (void)io::writeAll(STDERR_FILENO, text); }

// Names the input in messages: the file as given (quoted when it holds
// characters that would not show), or standard input.
std::string sourceName(std::string_view path) {
  if (path.empty() || path == "-") return "standard input";
  const std::string quoted = flags::quoteText(path);
  const bool plain = quoted.size() == path.size() + 2 && quoted.find('\\') == std::string::npos;
  return plain ? std::string(path) : quoted;
}

int failInput(std::string_view source, std::string_view problem) {
  writeError(std::string(kProgram) + ": " + std::string(source) + ": " + std::string(problem) +
             "\n");
  return 2;
}

}  // namespace

int runCapacityView(int argc, char** argv) {
  const std::string_view program = flags::programName(argc, argv, kProgram);
  const std::vector<std::string_view> args = flags::argumentsOf(argc, argv);

  // Options, then at most one operand: the report.
  const auto line = flags::readCommandLine<Options>(optionTable, args);
  flags::ParseResult parsed = line.parsed;
  if (parsed.outcome == flags::Outcome::Run && args.size() - parsed.firstOperand > 1) {
    parsed.outcome = flags::Outcome::Error;
    parsed.message = "only one report can be read; also given: " +
                     std::string(args[parsed.firstOperand + 1]);
  }
  if (parsed.outcome != flags::Outcome::Run) {
    writeError(flags::stopMessage(parsed, usage(program)));
    return flags::stopStatus(parsed.outcome);
  }
  const Options& options = line.options;
  const std::string_view path = parsed.firstOperand < args.size() ? args[parsed.firstOperand] : "-";
  const std::string source = sourceName(path);

  // The report.
  int fd = STDIN_FILENO;
  if (path != "-") {
    fd = ::open(std::string(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return failInput(source, std::string("cannot open: ") + std::strerror(errno));
  }
  const ReadResult read = readReportFromFd(fd);
  if (fd != STDIN_FILENO) ::close(fd);
  if (!read.ok) return failInput(source, read.problem);

  // The page or the summary, whole or not at all. A reader that has gone
  // away ends the process by SIGPIPE, as for any filter.
  const Figures figures = computeFigures(read.report);
  const std::string output = options.text ? writeSummary(figures) : writePage(figures);
  if (const int err = io::writeAll(STDOUT_FILENO, output)) {
    writeError(std::string(kProgram) + ": cannot write " + (options.text ? "summary" : "page") +
               ": " + std::strerror(err) + "\n");
    return 1;
  }
  return 0;
}

}  // namespace capacity::view

#include "view/run.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
#include "view/overview.h"
#include "view/overview_page.h"
#include "view/text_summary.h"

namespace capacity::view {

namespace {

constexpr std::string_view kProgram = "capacity_view";

struct Options {
  bool text = false;
  bool month = false;
  std::string runId = "capacity";
  double reserveTarget = 0.1;
  std::string outDir;
};

std::array<flags::Flag, 5> optionTable(Options& options) {
  return {{
      {"o", "write the overview (index.html) and one page per month into this folder",
       &options.outDir},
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
              "also for -); several, or a folder of them, give the overview of their months"},
};

std::string usage(std::string_view program) {
  return flags::usageOf<Options>(program, optionTable, kOperands);
}

void writeError(std::string_view text) { (void)io::writeAll(STDERR_FILENO, text); }

bool isDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The files of a folder that may be reports or months (NAME.json), by name.
std::vector<std::string> jsonFilesIn(const std::string& folder) {
  std::vector<std::string> files;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return files;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    const std::string path = folder + (folder.ends_with('/') ? "" : "/") + name;
    if (name.ends_with(".json") && name[0] != '.' && !isDirectory(path)) files.push_back(path);
  }
  ::closedir(dir);
  std::sort(files.begin(), files.end());
  return files;
}

int writeOutput(std::string_view what, const std::string& text) {
  if (const int err = io::writeAll(STDOUT_FILENO, text)) {
    writeError(std::string(kProgram) + ": cannot write " + std::string(what) + ": " +
               std::strerror(err) + "\n");
    return 1;
  }
  return 0;
}

// A file of -o's folder, whole; false after one line on standard error.
bool writeFile(const std::string& path, const std::string& text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  int err = fd < 0 ? errno : io::writeAll(fd, text);
  if (fd >= 0 && ::close(fd) != 0 && err == 0) err = errno;
  if (err != 0) {
    writeError(std::string(kProgram) + ": " + sourceName(path) + ": cannot write: " +
               std::strerror(err) + "\n");
  }
  return err == 0;
}

// -o: index.html with the overview, and each month's page beside it, linked
// both ways and to the months before and after.
int writePages(const std::string& folder, const Overview& o) {
  if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
    writeError(std::string(kProgram) + ": " + sourceName(folder) + ": cannot make the folder: " +
               std::strerror(errno) + "\n");
    return 1;
  }
  const std::string base = folder + (folder.ends_with('/') ? "" : "/");
  if (!writeFile(base + "index.html", writeOverviewPage(o, true))) return 1;
  for (size_t i = 0; i < o.months.size(); ++i) {
    PageLinks links;
    links.overview = "index.html";
    if (i > 0) {
      links.previous = o.months[i - 1].pageFile;
      links.previousTitle = o.months[i - 1].title;
    }
    if (i + 1 < o.months.size()) {
      links.next = o.months[i + 1].pageFile;
      links.nextTitle = o.months[i + 1].title;
    }
    if (!writeFile(base + o.months[i].pageFile, writePage(o.months[i].figures, links))) return 1;
  }
  return 0;
}

// Several inputs: every one is read; those that give no report are named on
// standard error and in the overview, and make the status 2.
int runOverview(const Options& options, const std::vector<std::string>& paths,
                const LoadOptions& load) {
  std::vector<std::unique_ptr<Loaded>> loaded;
  std::vector<const Loaded*> inputs;
  bool anyFailed = false;
  for (const std::string& path : paths) {
    loaded.push_back(loadInput(path, load));
    if (!loaded.back()->ok) {
      writeError(loaded.back()->errorLines);
      anyFailed = true;
    }
    inputs.push_back(loaded.back().get());
  }
  const bool pages = !options.outDir.empty();
  const Overview overview = computeOverview(inputs, pages);
  int status = 0;
  if (pages) {
    status = writePages(options.outDir, overview);
  } else if (options.text) {
    status = writeOutput("summary", writeOverviewText(overview));
  } else {
    status = writeOutput("page", writeOverviewPage(overview, false));
  }
  return anyFailed && status == 0 ? 2 : status;
}

}  // namespace

int runCapacityView(int argc, char** argv) {
  const std::string_view program = flags::programName(argc, argv, kProgram);
  const std::vector<std::string_view> args = flags::argumentsOf(argc, argv);

  // Options, then the inputs: one gives its page, several the overview.
  const auto line = flags::readCommandLine<Options>(optionTable, args);
  flags::ParseResult parsed = line.parsed;
  const Options& options = line.options;
  if (parsed.outcome == flags::Outcome::Run && !options.outDir.empty() && options.text) {
    parsed.outcome = flags::Outcome::Error;
    parsed.message = "-o writes pages into a folder; -text cannot go with it";
  }
  if (parsed.outcome != flags::Outcome::Run) {
    writeError(flags::stopMessage(parsed, usage(program)));
    return flags::stopStatus(parsed.outcome);
  }

  // The inputs: the operands, a folder standing for its NAME.json files.
  std::vector<std::string> paths;
  bool overview = !options.outDir.empty() || args.size() - parsed.firstOperand > 1;
  for (size_t i = parsed.firstOperand; i < args.size(); ++i) {
    const std::string path(args[i]);
    if (path != "-" && isDirectory(path)) {
      const std::vector<std::string> files = jsonFilesIn(path);
      if (files.empty()) {
        writeError(std::string(kProgram) + ": " + sourceName(path) +
                   ": holds no NAME.json file, neither a report nor a month\n");
        return 2;
      }
      paths.insert(paths.end(), files.begin(), files.end());
      overview = true;
    } else {
      paths.push_back(path);
    }
  }
  if (paths.empty()) paths.emplace_back("-");

  // The input; a month is assessed in Berlin's time, at this instant, as
  // capacity_analysis would.
  const calendar::Zone zone = calendar::loadBerlin();
  LoadOptions load;
  load.forceMonth = options.month;
  load.run.runId = options.runId;
  load.run.reserveTarget = options.reserveTarget;
  load.zone = &zone;
  load.now = calendar::now(zone);
  if (overview) return runOverview(options, paths, load);
  const std::unique_ptr<Loaded> in = loadInput(paths.front(), load);
  if (!in->ok) {
    writeError(in->errorLines);
    return 2;
  }

  // The page or the summary, whole or not at all. A reader that has gone
  // away ends the process by SIGPIPE, as for any filter.
  const Figures figures = computeFigures(in->report, in->isMonth ? &in->checked : nullptr);
  return options.text ? writeOutput("summary", writeSummary(figures))
                      : writeOutput("page", writePage(figures));
}

}  // namespace capacity::view

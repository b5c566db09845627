#include "view/run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/zone.h"
#include "common/escape.h"
#include "flags/flags.h"
#include "io/fd_io.h"
#include "view/csv_export.h"
#include "view/departments.h"
#include "view/figures.h"
#include "view/html_page.h"
#include "view/load.h"
#include "view/month_choices.h"
#include "view/organisation.h"
#include "view/organisation_page.h"
#include "view/overview.h"
#include "view/overview_page.h"
#include "view/text_summary.h"
#include "view/what_if.h"

namespace capacity::view {

namespace {

constexpr std::string_view kProgram = "capacity_view";

struct Options {
  bool text = false;
  bool month = false;
  std::string runId = "capacity";
  double reserveTarget = 0.1;
  std::string outDir;
  std::string csvDir;
  std::string whatIf;
  std::string changedMonth;
  bool closeGaps = false;
  bool choices = false;
};

std::array<flags::Flag, 10> optionTable(Options& options) {
  return {{
      {"o", "write the overview (index.html) and one page per month into this folder",
       &options.outDir},
      {"csv", "write the figures as CSV files for a spreadsheet into this folder",
       &options.csvDir},
      {"text", "write a plain-text summary for an 80-column terminal instead of the page",
       &options.text},
      {"month", "read the input as a department month, whatever its keys", &options.month},
      {"run-id", "run id of the report made from a month", &options.runId},
      {"reserve-pct", "target extra buffer of the report made from a month (0.10 = 10%)",
       &options.reserveTarget},
      {"what-if", "show the month with these changes, joined by ';', beside the original "
                  "(add:ROLE:N[:HOURS], hours:USER:HOURS, ...; see capacity_view(1))",
       &options.whatIf},
      {"changed-month", "with -what-if: write the changed month's JSON into this file",
       &options.changedMonth},
      {"close-gaps", "for each role short of demand, the fewest full-time people of only that role "
                     "who close it (with -what-if: in the changed month)",
       &options.closeGaps},
      {"what-if-choices", "write what -what-if can change in the month as JSON: its users, "
                          "templates and roles (see capacity_view(1))",
       &options.choices},
  }};
}

constexpr flags::Operand kOperands[] = {
    {"INPUT", "a report of capacity_analysis or a department month (default: standard input, "
              "also for -); several, or a folder of them, give the overview of their months, "
              "and of every department when their folders differ"},
};

std::string usage(std::string_view program) {
  return flags::usageOf<Options>(program, optionTable, kOperands);
}

void writeError(std::string_view text) { (void)io::writeAll(STDERR_FILENO, text); }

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

bool makeFolder(const std::string& folder) {
  if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
    writeError(std::string(kProgram) + ": " + sourceName(folder) + ": cannot make the folder: " +
               std::strerror(errno) + "\n");
    return false;
  }
  return true;
}

std::string folderBase(const std::string& folder) {
  return folder + (folder.ends_with('/') ? "" : "/");
}

// A year overview as indexPage in -o's folder, and each month's page beside
// it, linked both ways and to the months before and after.
bool writeOverviewPages(const std::string& base, const std::string& indexPage, const Overview& o) {
  if (!writeFile(base + indexPage, writeOverviewPage(o, true))) return false;
  for (size_t i = 0; i < o.months.size(); ++i) {
    PageLinks links;
    links.overview = indexPage;
    if (i > 0) {
      links.previous = o.months[i - 1].pageFile;
      links.previousTitle = o.months[i - 1].title;
    }
    if (i + 1 < o.months.size()) {
      links.next = o.months[i + 1].pageFile;
      links.nextTitle = o.months[i + 1].title;
    }
    if (!writeFile(base + o.months[i].pageFile, writePage(o.months[i].figures, links))) return false;
  }
  return true;
}

// -csv: the three files, opened with their header rows, filled a department
// at a time.
struct CsvOutput {
  std::string base;
  std::array<int, 3> fds{-1, -1, -1};
};

constexpr std::array<const CsvFile*, 3> kCsvFiles = {&kRolesCsv, &kMonthsCsv, &kFindingsCsv};

bool csvFailed(const CsvOutput& csv, size_t file, int err) {
  writeError(std::string(kProgram) + ": " + sourceName(csv.base + kCsvFiles[file]->name) +
             ": cannot write: " + std::strerror(err) + "\n");
  return false;
}

bool openCsv(const std::string& folder, CsvOutput& csv) {
  if (!makeFolder(folder)) return false;
  csv.base = folderBase(folder);
  for (size_t f = 0; f < kCsvFiles.size(); ++f) {
    const std::string path = csv.base + kCsvFiles[f]->name;
    csv.fds[f] = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (csv.fds[f] < 0) return csvFailed(csv, f, errno);
    const std::string start = std::string(kCsvStart) + kCsvFiles[f]->header;
    if (const int err = io::writeAll(csv.fds[f], start)) return csvFailed(csv, f, err);
  }
  return true;
}

bool writeCsvRows(CsvOutput& csv, const CsvRows& rows) {
  const std::array<const std::string*, 3> texts = {&rows.roles, &rows.months, &rows.findings};
  for (size_t f = 0; f < kCsvFiles.size(); ++f) {
    if (const int err = io::writeAll(csv.fds[f], *texts[f])) return csvFailed(csv, f, err);
  }
  return true;
}

bool closeCsv(CsvOutput& csv) {
  bool ok = true;
  for (size_t f = 0; f < kCsvFiles.size(); ++f) {
    if (csv.fds[f] >= 0 && ::close(csv.fds[f]) != 0 && ok) ok = csvFailed(csv, f, errno);
    csv.fds[f] = -1;
  }
  return ok;
}

// A department read, with its year overview, held until its pages are
// written.
struct HeldDepartment {
  DepartmentRead read;
  Overview overview;
  std::string page;  // its overview's page in an organisation
};

struct OverviewRun {
  explicit OverviewRun(const Options& o) : options(o) {}
  const Options& options;
  bool pages = false;
  std::string base;  // -o's folder with its slash
  CsvOutput csv;
  bool csvOn = false;
  bool anyFailed = false;
  bool organisation = false;  // a second department with months was read
  size_t withMonths = 0;
  std::vector<HeldDepartment> held;  // until the organisation is known to be one
  std::vector<Department> departments;
  std::vector<OrgFinding> findings;
};

std::string departmentPage(size_t index) { return "department-" + std::to_string(index + 1); }

bool writeHeld(OverviewRun& run, const HeldDepartment& h) {
  return !run.pages || writeOverviewPages(run.base, h.page, h.overview);
}

// Reads one department, writes its rows and, once the organisation is
// known, its pages; keeps it otherwise.
bool addDepartment(OverviewRun& run, const DepartmentInputs& inputs, size_t index,
                   const LoadOptions& load) {
  HeldDepartment h;
  h.read = readDepartment(inputs.name, inputs.paths, load);
  for (const auto& in : h.read.loaded) {
    if (in->ok) continue;
    writeError(in->errorLines);
    run.anyFailed = true;
  }
  h.page = departmentPage(index) + ".html";
  h.overview = computeOverview(h.read.shown, run.pages, departmentPage(index) + "-");
  Overview& o = h.overview;
  o.department = inputs.name;
  o.upPage = "index.html";
  // Inputs that gave no report are listed under "Not read" already.
  for (const OrgFinding& f : h.read.findings) {
    if (f.code != kNotRead) o.departmentFindings.push_back(f.words);
  }
  Department summary = summarise(inputs.name, h.read, o);
  o.departmentIds = summary.departmentIds;
  if (run.pages) summary.pageFile = h.page;
  run.departments.push_back(std::move(summary));
  run.findings.insert(run.findings.end(), h.read.findings.begin(), h.read.findings.end());
  if (run.csvOn && !writeCsvRows(run.csv, departmentRows(inputs.name, o, h.read))) return false;
  if (!o.months.empty()) ++run.withMonths;
  if (!run.organisation && run.withMonths > 1) {
    run.organisation = true;
    for (const HeldDepartment& earlier : run.held) {
      if (!writeHeld(run, earlier)) return false;
    }
    run.held.clear();
  }
  if (run.organisation) return writeHeld(run, h);
  run.held.push_back(std::move(h));
  return true;
}

// One department with months, or none: today's year overview, the failed
// inputs of every folder among its "Not read".
int finishYear(OverviewRun& run) {
  std::vector<const Loaded*> inputs;
  std::vector<std::string> notes;
  for (const HeldDepartment& h : run.held) {
    for (const auto& in : h.read.loaded) {
      const bool shown = std::find(h.read.shown.begin(), h.read.shown.end(), in.get()) !=
                         h.read.shown.end();
      if (!in->ok || shown) inputs.push_back(in.get());
    }
    for (const OrgFinding& f : h.read.findings) {
      if (f.code != kNotRead) notes.push_back(f.words);
    }
  }
  Overview o = computeOverview(inputs, run.pages);
  for (const Department& d : run.departments) {
    if (!d.months.empty()) o.departmentIds = d.departmentIds;
  }
  o.departmentFindings = std::move(notes);
  if (run.pages) return writeOverviewPages(run.base, "index.html", o) ? 0 : 1;
  if (run.options.text) return writeOutput("summary", writeOverviewText(o));
  if (!run.csvOn) return writeOutput("page", writeOverviewPage(o, false));
  return 0;
}

int finishOrganisation(OverviewRun& run) {
  const Organisation org = computeOrganisation(std::move(run.departments), std::move(run.findings));
  if (run.pages) return writeFile(run.base + "index.html", writeOrganisationPage(org, true)) ? 0 : 1;
  if (run.options.text) return writeOutput("summary", writeOrganisationText(org));
  if (!run.csvOn) return writeOutput("page", writeOrganisationPage(org, false));
  return 0;
}

// Several inputs, or a folder: the year overview of one department or the
// organisation of several. Every input is read; those that give no report
// are named on standard error and in the overview, and make the status 2.
int runOverview(const Options& options, const GatheredInputs& gathered, const LoadOptions& load) {
  OverviewRun run(options);
  run.pages = !options.outDir.empty();
  if (run.pages) {
    if (!makeFolder(options.outDir)) return 1;
    run.base = folderBase(options.outDir);
  }
  run.csvOn = !options.csvDir.empty();
  if (run.csvOn && !openCsv(options.csvDir, run.csv)) {
    closeCsv(run.csv);
    return 1;
  }
  for (const std::string& error : gathered.folderErrors) {
    const std::string words = std::string(kProgram) + ": " + escapeUntrusted(error);
    writeError(words + "\n");
    run.findings.push_back({"", "", "", "folder-not-read", words});
    run.anyFailed = true;
  }
  bool ok = true;
  for (size_t i = 0; ok && i < gathered.departments.size(); ++i) {
    ok = addDepartment(run, gathered.departments[i], i, load);
  }
  int status = ok ? 0 : 1;
  if (status == 0) status = run.organisation ? finishOrganisation(run) : finishYear(run);
  if (run.csvOn && !closeCsv(run.csv) && status == 0) status = 1;
  return run.anyFailed && status == 0 ? 2 : status;
}

// The input whole, from a file or standard input; false after one line on
// standard error.
bool readWhole(const std::string& path, std::string& bytes) {
  const int fd = path == "-" ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  int err = fd < 0 ? errno : 0;
  char chunk[65536];
  while (err == 0) {
    const ssize_t n = io::readSome(fd, chunk, sizeof chunk);
    if (n < 0) err = errno;
    if (n <= 0) break;
    bytes.append(chunk, static_cast<size_t>(n));
  }
  if (fd > STDIN_FILENO) ::close(fd);
  if (err != 0) {
    writeError(std::string(kProgram) + ": " + sourceName(path) + ": cannot read: " +
               std::strerror(err) + "\n");
  }
  return err == 0;
}

// The month of -what-if or -what-if-choices, read whole into `bytes` and
// loaded from them. Nothing, after its message, when the file cannot be
// read, the tool rejects it, or it is a report (`purpose` says what the
// option does with a month).
std::unique_ptr<Loaded> readMonthWhole(const std::string& path, const LoadOptions& load,
                                       std::string_view purpose, std::string& bytes) {
  if (!readWhole(path, bytes)) return nullptr;
  std::unique_ptr<Loaded> month = loadInputFromBytes(bytes, path, load);
  if (!month->ok) {
    writeError(month->errorLines);
    return nullptr;
  }
  if (!month->isMonth) {
    writeError(std::string(kProgram) + ": " + sourceName(path) + ": " + std::string(purpose) +
               ", and this is a report\n");
    return nullptr;
  }
  return month;
}

// -what-if: the month and the month with the changes, both assessed by the
// engine; the changed month's page or summary with every figure beside its
// original. Changes the month cannot take are refused whole: status 2,
// nothing written.
int runWhatIf(const Options& options, const std::string& path, LoadOptions load) {
  const ParsedChanges parsed = parseChanges(options.whatIf);
  if (!parsed.ok) {
    writeError(std::string(kProgram) + ": -what-if: " + parsed.problem + "\n");
    return 2;
  }
  std::string bytes;
  const std::unique_ptr<Loaded> original =
      readMonthWhole(path, load, "-what-if changes a department month", bytes);
  if (original == nullptr) return 2;
  load.forceMonth = true;  // the changed month is read as its original was
  const ChangedMonth changed = applyChanges(bytes, parsed.changes);
  const std::string refused = std::string(kProgram) + ": " + sourceName(path) +
                              ": the changes are refused, nothing is changed: ";
  if (!changed.ok) {
    writeError(refused + changed.problem + "\n");
    return 2;
  }
  const std::unique_ptr<Loaded> after = loadInputFromBytes(changed.document, path, load);
  if (!after->ok) {
    writeError(refused + "they make the month one the tool rejects:\n" + after->errorLines);
    return 2;
  }
  if (!options.changedMonth.empty() && !writeFile(options.changedMonth, changed.document)) return 1;
  const Figures before = computeFigures(original->report, &original->checked);
  const Figures figures = computeFigures(after->report, &after->checked);
  const std::vector<ComparedFigure> rows = compareFigures(before, figures);
  std::vector<GapClosure> closures;
  if (options.closeGaps) {
    closures = closeGaps(changed.document, after->report, load.run, *load.zone, load.now);
  }
  const bool listChanges = !parsed.changes.empty();
  if (options.text) {
    return writeOutput("summary", (listChanges ? whatIfText(parsed.changes, rows) : "") +
                                      (options.closeGaps ? closeGapsText(closures) : "") +
                                      writeSummary(figures));
  }
  return writeOutput("page", writePage(figures, {},
                                       (listChanges ? whatIfSection(parsed.changes, rows) : "") +
                                           (options.closeGaps ? closeGapsSection(closures) : "")));
}

// -what-if-choices: the users, templates and roles of the month as JSON, for
// a page that offers them to pick from. A month the tool rejects, or a
// report, is refused as -what-if refuses it.
int runChoices(const std::string& path, const LoadOptions& load) {
  std::string bytes;
  const std::unique_ptr<Loaded> month =
      readMonthWhole(path, load, "-what-if-choices lists what a department month holds", bytes);
  if (month == nullptr) return 2;
  const std::optional<std::string> choices = monthChoices(bytes);
  if (!choices) {  // the reader took these bytes a moment ago
    writeError(std::string(kProgram) + ": " + sourceName(path) + ": cannot be read again\n");
    return 2;
  }
  return writeOutput("choices", *choices);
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

  // The inputs: the operands, a folder standing for every month and report
  // under it, grouped into departments by their folders.
  std::vector<std::string> operands;
  for (size_t i = parsed.firstOperand; i < args.size(); ++i) operands.emplace_back(args[i]);
  const GatheredInputs gathered = gatherInputs(operands);
  if (!gathered.emptyFolder.empty()) {
    writeError(std::string(kProgram) + ": " + sourceName(gathered.emptyFolder) +
               ": holds no NAME.json file, neither a report nor a month\n");
    return 2;
  }
  const bool overview = !options.outDir.empty() || !options.csvDir.empty() ||
                        operands.size() > 1 || gathered.anyFolder;

  // The input; a month is assessed in Berlin's time, at this instant, as
  // capacity_analysis would.
  const calendar::Zone zone = calendar::loadBerlin();
  LoadOptions load;
  load.forceMonth = options.month;
  load.run.runId = options.runId;
  load.run.reserveTarget = options.reserveTarget;
  load.zone = &zone;
  load.now = calendar::now(zone);
  const bool whatIf = !options.whatIf.empty() || !options.changedMonth.empty() || options.closeGaps;
  if (overview && whatIf) {
    writeError(std::string(kProgram) + ": -what-if changes one month; " +
               "it cannot go with several inputs, a folder, -o or -csv\n");
    return 2;
  }
  if (options.choices && (overview || whatIf || options.text)) {
    writeError(std::string(kProgram) + ": -what-if-choices lists one month's choices as JSON; " +
               "it cannot go with several inputs, a folder, -o, -csv, -text or the other " +
               "what-if options\n");
    return 2;
  }
  if (options.choices) return runChoices(gathered.departments.front().paths.front(), load);
  if (overview) return runOverview(options, gathered, load);
  if (whatIf) return runWhatIf(options, gathered.departments.front().paths.front(), load);
  const std::unique_ptr<Loaded> in = loadInput(gathered.departments.front().paths.front(), load);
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

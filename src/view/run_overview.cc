// src/view: the program capacity_view, a thin main over one runner per mode.
//
// The overview mode: several inputs or a folder give the year at a glance
// of one department, or every department at a glance when their folders
// differ, as pages, a page on standard output, a summary, CSV files or a
// workbook.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "common/escape.h"
#include "io/fd_io.h"
#include "month_view/html_page.h"
#include "i18n/language.h"
#include "overviews/csv_export.h"
#include "overviews/organisation.h"
#include "overviews/organisation_page.h"
#include "overviews/overview.h"
#include "overviews/overview_page.h"
#include "overviews/workbook_export.h"
#include "view/output.h"
#include "view/runners.h"

namespace capacity::view {

namespace {

// A year overview as indexPage in -o's folder, and each month's page beside
// it, linked both ways and to the months before and after.
bool writeOverviewPages(const std::string& base, const std::string& indexPage, const Overview& o,
                        i18n::Language lang) {
  if (!writeFile(base + indexPage, writeOverviewPage(o, true), lang)) return false;
  for (size_t i = 0; i < o.months.size(); ++i) {
    PageLinks links;
    links.source = printedName(o.months[i].input->path, lang);
    links.overview = indexPage;
    if (i > 0) {
      links.previous = o.months[i - 1].pageFile;
      links.previousTitle = o.months[i - 1].title;
    }
    if (i + 1 < o.months.size()) {
      links.next = o.months[i + 1].pageFile;
      links.nextTitle = o.months[i + 1].title;
    }
    if (!writeFile(base + o.months[i].pageFile, writePage(o.months[i].figures, links), lang)) {
      return false;
    }
  }
  return true;
}

// -csv: the three files, opened with their header rows, filled a department
// at a time.
struct CsvOutput {
  std::string base;
  i18n::Language lang = i18n::Language::English;  // of the messages
  std::array<int, 3> fds{-1, -1, -1};
};

bool csvFailed(const CsvOutput& csv, size_t file, int err) {
  writeCannotWrite(csv.base + std::string(exportTables()[file].file), std::strerror(err), csv.lang);
  return false;
}

bool openCsv(const std::string& folder, CsvOutput& csv) {
  if (!makeFolder(folder, csv.lang)) return false;
  csv.base = folderBase(folder);
  for (size_t f = 0; f < kTables; ++f) {
    const std::string path = csv.base + std::string(exportTables()[f].file);
    csv.fds[f] = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (csv.fds[f] < 0) return csvFailed(csv, f, errno);
    const std::string start = std::string(kCsvStart) + csvHeader(exportTables()[f]);
    if (const int err = io::writeAll(csv.fds[f], start)) return csvFailed(csv, f, err);
  }
  return true;
}

bool writeCsvRows(CsvOutput& csv, const TableRows& rows) {
  for (size_t f = 0; f < kTables; ++f) {
    if (const int err = io::writeAll(csv.fds[f], csvRows(rows[f]))) return csvFailed(csv, f, err);
  }
  return true;
}

bool closeCsv(CsvOutput& csv) {
  bool ok = true;
  for (size_t f = 0; f < kTables; ++f) {
    if (csv.fds[f] >= 0 && ::close(csv.fds[f]) != 0 && ok) ok = csvFailed(csv, f, errno);
    csv.fds[f] = -1;
  }
  return ok;
}

// -xlsx: the workbook, written whole or not at all (a workbook given up on
// removes its file).
bool workbookFailed(const std::string& path, const std::string& why, i18n::Language lang) {
  writeCannotWrite(path, escapeUntrusted(why), lang);
  return false;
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
  // The language of the pages and summaries, with the findings on them; the
  // CSV files and the workbook's data sheets take English words.
  i18n::Language lang = i18n::Language::English;
  bool pages = false;
  std::string base;  // -o's folder with its slash
  CsvOutput csv;
  bool csvOn = false;
  WorkbookOutput xlsx;
  bool xlsxOn = false;
  bool anyFailed = false;
  bool organisation = false;  // a second department with months was read
  size_t withMonths = 0;
  std::vector<HeldDepartment> held;  // until the organisation is known to be one
  std::vector<Department> departments;
  std::vector<OrgFinding> findings;
};

std::string departmentPage(size_t index) { return "department-" + std::to_string(index + 1); }

bool writeHeld(OverviewRun& run, const HeldDepartment& h) {
  return !run.pages || writeOverviewPages(run.base, h.page, h.overview, run.lang);
}

// Reads one department, writes its rows and, once the organisation is
// known, its pages; keeps it otherwise.
bool addDepartment(OverviewRun& run, const DepartmentInputs& inputs, size_t index,
                   const LoadOptions& load) {
  HeldDepartment h;
  // Pages and summaries name the department in the reader's words; the CSV
  // files and the findings' English records keep its own name.
  const std::string shown = inputs.standardInput ? sourceName("-", run.lang) : inputs.name;
  h.read = readDepartment(inputs.name, shown, inputs.paths, load);
  for (const auto& in : h.read.loaded) {
    if (in->ok) continue;
    writeError(in->errorLines);
    run.anyFailed = true;
  }
  h.page = departmentPage(index) + ".html";
  h.overview = computeOverview(h.read.shown, run.pages, departmentPage(index) + "-", run.lang);
  Overview& o = h.overview;
  o.department = shown;
  o.upPage = "index.html";
  // Inputs that gave no report are listed under "Not read" already.
  for (const OrgFinding& f : h.read.findings) {
    if (f.code != kNotRead) o.departmentFindings.push_back(f.words);
  }
  Department summary = summarise(shown, h.read, o);
  o.departmentIds = summary.departmentIds;
  if (run.pages) summary.pageFile = h.page;
  run.departments.push_back(std::move(summary));
  run.findings.insert(run.findings.end(), h.read.findings.begin(), h.read.findings.end());
  if (run.csvOn || run.xlsxOn) {
    const TableRows rows = departmentTables(inputs.name, o, h.read);
    if (run.csvOn && !writeCsvRows(run.csv, rows)) return false;
    if (run.xlsxOn && !appendTables(run.xlsx, rows)) {
      return workbookFailed(run.options.xlsxFile, workbook::error(*run.xlsx.book), run.lang);
    }
  }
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
  Overview o = computeOverview(inputs, run.pages, "", run.lang);
  for (const Department& d : run.departments) {
    if (!d.months.empty()) o.departmentIds = d.departmentIds;
  }
  o.departmentFindings = std::move(notes);
  if (run.xlsxOn) summariseYear(run.xlsx, o);
  if (run.pages) return writeOverviewPages(run.base, "index.html", o, run.lang) ? 0 : 1;
  if (run.options.text) return writeOutput("summary", writeOverviewText(o), run.lang);
  if (!run.csvOn && !run.xlsxOn) return writeOutput("page", writeOverviewPage(o, false), run.lang);
  return 0;
}

int finishOrganisation(OverviewRun& run) {
  const Organisation org =
      computeOrganisation(std::move(run.departments), std::move(run.findings), run.lang);
  if (run.xlsxOn) summariseOrganisation(run.xlsx, org);
  if (run.pages) {
    return writeFile(run.base + "index.html", writeOrganisationPage(org, true), run.lang) ? 0 : 1;
  }
  if (run.options.text) return writeOutput("summary", writeOrganisationText(org), run.lang);
  if (!run.csvOn && !run.xlsxOn) {
    return writeOutput("page", writeOrganisationPage(org, false), run.lang);
  }
  return 0;
}

}  // namespace

int runOverview(const Options& options, const GatheredInputs& gathered, const LoadOptions& given) {
  OverviewRun run(options);
  run.lang = i18n::languageOfEnvironment();
  run.pages = !options.outDir.empty();
  if (run.pages) {
    if (!makeFolder(options.outDir, run.lang)) return 1;
    run.base = folderBase(options.outDir);
  }
  run.csvOn = !options.csvDir.empty();
  run.csv.lang = run.lang;
  if (run.csvOn && !openCsv(options.csvDir, run.csv)) {
    closeCsv(run.csv);
    return 1;
  }
  run.xlsxOn = !options.xlsxFile.empty();
  // The months are read in the reader's language, and once more in English
  // for the files programs read when those are written.
  LoadOptions load = given;
  load.lang = run.lang;
  load.englishRecords = run.csvOn || run.xlsxOn;
  std::string why;
  if (run.xlsxOn && !openWorkbook(options.xlsxFile, run.lang, run.xlsx, why)) {
    workbookFailed(options.xlsxFile, why, run.lang);
    closeCsv(run.csv);
    return 1;
  }
  for (const std::string& error : gathered.folderErrors) {
    const std::string words = std::string(kProgram) + ": " + escapeUntrusted(error);
    writeError(words + "\n");
    // The folder's error is the same words in every language.
    run.findings.push_back({"", "", "", "folder-not-read", words, words});
    run.anyFailed = true;
  }
  bool ok = true;
  for (size_t i = 0; ok && i < gathered.departments.size(); ++i) {
    ok = addDepartment(run, gathered.departments[i], i, load);
  }
  int status = ok ? 0 : 1;
  if (status == 0) status = run.organisation ? finishOrganisation(run) : finishYear(run);
  if (run.csvOn && !closeCsv(run.csv) && status == 0) status = 1;
  if (run.xlsxOn && status == 0) {
    why = closeWorkbook(run.xlsx);
    if (!why.empty()) {
      workbookFailed(options.xlsxFile, why, run.lang);
      status = 1;
    }
  }
  return run.anyFailed && status == 0 ? 2 : status;
}

}  // namespace capacity::view

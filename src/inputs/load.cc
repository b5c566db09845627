// src/inputs: what capacity_view reads (reports, months checked) and its departments.

#include "inputs/load.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "checker/document.h"
#include "checker/places.h"
#include "checker/run_check.h"
#include "flags/quote.h"
#include "formatting/format.h"
#include "i18n/catalogue.h"
#include "inputs/input_kind.h"
#include "inputs/month.h"
#include "inputs/report_reader.h"
#include "io/fd_io.h"
#include "records/json_input.h"

namespace capacity::view {

namespace {

constexpr std::string_view kProgram = "capacity_view";
// capacity_check's name for standard input in its lines.
constexpr std::string_view kCheckStdinName = "<stdin>";
// Bytes looked at to tell a report from a month before giving up: a first
// key's value larger than this leaves the choice to the report reader.
constexpr size_t kGuessLimit = 1 << 20;

// The line that says why the input gives no report, in the reader's
// language, and in English for the files programs read.
void fail(Loaded& in, const ReadProblem& why, i18n::Language lang) {
  const auto line = [&](i18n::Language l) {
    return std::string(kProgram) + ": " + sourceName(in.path, l) + ": " + problemText(why, l);
  };
  in.errorLines = line(lang) + "\n";
  if (lang != i18n::Language::English) in.englishErrorLine = line(i18n::Language::English);
}

ReadProblem systemProblem(std::string_view message, int err) {
  return {message, {{std::strerror(err), false}}};
}

// A report as the report reader gave it: its records, or the reason it
// could not be read.
void takeReport(Loaded& in, ReadResult&& report, i18n::Language lang) {
  if (report.ok) {
    in.report = std::move(report.report);
    in.ok = true;
  } else {
    fail(in, report.why, lang);
  }
}

// Reads until the kind is decided or the input ends; false on a read error.
bool readHead(int fd, std::string& head, InputKind& kind, int& readErrno) {
  char chunk[65536];
  for (;;) {
    const KindGuess guess = guessKind(head);
    kind = guess.kind;
    if (!guess.needMore || head.size() >= kGuessLimit) return true;
    const ssize_t n = io::readSome(fd, chunk, sizeof chunk);
    if (n < 0) {
      readErrno = errno;
      return false;
    }
    if (n == 0) return true;
    head.append(chunk, static_cast<size_t>(n));
  }
}

// The month's findings and its rejection once more in English, for the
// files programs read, when the reader's are in another language. The
// document is read again through `readAt`, from its first byte; a month
// without findings has nothing to word again.
void wordInEnglish(Loaded& in, const check::ReadAt& readAt, const LoadOptions& options) {
  if (!options.englishRecords || options.lang == i18n::Language::English) return;
  if (in.check.findings.empty()) return;
  uint64_t at = 0;
  const records::ByteSource again = [&readAt, &at](char* buf, size_t n) -> ssize_t {
    const size_t got = readAt(at, buf, n);
    at += got;
    return static_cast<ssize_t>(got);
  };
  check::CheckedMonth unused;
  const check::FileCheck english = check::checkDocument(again, readAt, *options.zone, options.now,
                                                        unused, {}, i18n::Language::English);
  for (const check::Finding& f : english.findings) in.englishMessages.push_back(f.message);
  if (!in.check.accepted) {
    const std::string name = in.path == "-" ? std::string(kCheckStdinName) : in.path;
    const std::string lines = check::textLines(name, english, nullptr, i18n::Language::English);
    in.englishErrorLine = lines.substr(0, lines.find('\n'));
  }
}

// The month streams from `source` into the check and the run, as
// capacity_check reads it, and its findings' lines are read again through
// `readAt`.
void loadMonth(Loaded& in, const records::ByteSource& source, const check::ReadAt& readAt,
               const LoadOptions& options) {
  in.isMonth = true;
  AssessedMonth month =
      assessMonth(source, readAt, options.run, *options.zone, options.now, options.lang);
  in.check = std::move(month.check);
  wordInEnglish(in, readAt, options);
  if (!in.check.accepted) {
    const std::string name = in.path == "-" ? std::string(kCheckStdinName) : in.path;
    in.errorLines = check::textLines(name, in.check, nullptr, options.lang);
    return;
  }
  if (!month.assessed) {
    fail(in, {month.problem, {}}, options.lang);
    return;
  }
  in.report = std::move(month.report);
  in.departmentId = month.departmentId;
  in.checked = checkedMonth(in.check, readAt, monthTitleOf(in.report, options.lang), options.lang);
  in.ok = true;
}

// From a descriptor: a large month is never held in memory whole.
void loadMonth(Loaded& in, int fd, std::string&& head, const LoadOptions& options) {
  check::DocumentOnFd document(fd, std::move(head));
  loadMonth(in, document.source(), document.readAt(), options);
}

}  // namespace

std::string sourceName(std::string_view path, i18n::Language lang) {
  if (path.empty() || path == "-") return std::string(i18n::tr(lang, "standard input"));
  const std::string quoted = flags::quoteText(path);
  const bool plain = quoted.size() == path.size() + 2 && quoted.find('\\') == std::string::npos;
  return plain ? std::string(path) : quoted;
}

std::string_view recordMessage(const Loaded& in, size_t i) {
  // The second reading finds what the first found; should a file change
  // between them, the reader's words stand in rather than a wrong English.
  const bool english = in.englishMessages.size() == in.check.findings.size();
  return english ? std::string_view(in.englishMessages[i]) : in.check.findings[i].message;
}

std::string recordErrorLine(const Loaded& in) {
  if (!in.englishErrorLine.empty()) return in.englishErrorLine;
  return in.errorLines.substr(0, in.errorLines.find('\n'));
}

std::unique_ptr<Loaded> loadInput(std::string_view path, const LoadOptions& options) {
  auto in = std::make_unique<Loaded>();
  in->path = std::string(path);
  int fd = STDIN_FILENO;
  if (path != "-") {
    fd = ::open(in->path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      fail(*in, systemProblem(i18n::N_("cannot open: {0}"), errno), options.lang);
      return in;
    }
  }
  in = loadInputFromFd(fd, path, options);
  if (fd != STDIN_FILENO) ::close(fd);
  return in;
}

std::unique_ptr<Loaded> loadInputFromFd(int fd, std::string_view path, const LoadOptions& options) {
  auto in = std::make_unique<Loaded>();
  in->path = std::string(path);
  std::string bytes;
  InputKind kind = InputKind::Undecided;
  int readErrno = 0;
  bool read = readHead(fd, bytes, kind, readErrno);
  if (read && (options.forceMonth || kind == InputKind::Month)) {
    loadMonth(*in, fd, std::move(bytes), options);
  } else if (read) {
    // A report is read in pieces, from the bytes already taken on.
    takeReport(*in, readReportFromFd(fd, bytes), options.lang);
  }
  if (!read) fail(*in, systemProblem(i18n::N_("cannot read: {0}"), readErrno), options.lang);
  return in;
}

std::unique_ptr<Loaded> loadInputFromBytes(std::string_view bytes, std::string_view path,
                                           const LoadOptions& options) {
  auto in = std::make_unique<Loaded>();
  in->path = std::string(path);
  if (!options.forceMonth && guessKind(bytes).kind != InputKind::Month) {
    takeReport(*in, readReportFromText(bytes), options.lang);
    return in;
  }
  loadMonth(*in, json::memorySource(bytes), check::readAtMemory(bytes), options);
  return in;
}

}  // namespace capacity::view

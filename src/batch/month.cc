/*
 * Assesses one month: runMonth skips it when reportIsCurrent finds a report newer than the month
 * that carries this run's head and reserve. Otherwise it reads the month into the worker's reused
 * buffer and hands it to the engine. A rejected document is re-checked by the checker to get its
 * wording. An accepted one is written to a per-process, per-worker temporary name and renamed over
 * the report. makeBatch builds the shared head, reserve field and temporary tag once, and the skip
 * test compares reports against those strings.
 */
#include "batch/month.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "batch/reason.h"
#include "common/escape.h"
#include "i18n/catalogue.h"
#include "io/fd_io.h"
#include "io/month_files.h"
#include "records/json_writer.h"

namespace capacity::batch {

namespace {

// Enough for the window after the head: two timestamps of any year.
constexpr size_t kWindowBytes = 512;

// An empty dir returns rel unchanged, and a trailing slash is not doubled: "in" and "in/" both
// give "in/m1.json".
std::string joined(const std::string& dir, const std::string& rel) {
  if (dir.empty()) return rel;
  return dir.back() == '/' ? dir + rel : dir + "/" + rel;
}

// Seconds are compared first, then nanoseconds, so equal times give false and a report with its
// month's exact time is not current.
bool newer(const struct stat& a, const struct stat& b) {
  if (a.st_mtim.tv_sec != b.st_mtim.tv_sec) return a.st_mtim.tv_sec > b.st_mtim.tv_sec;
  return a.st_mtim.tv_nsec > b.st_mtim.tv_nsec;
}

// `what` with {0} filled by the system's reason (in English).
std::string errorText(std::string_view what, int err) {
  return i18n::fill(what, {std::strerror(err)});
}

// The whole file into `out`; 0 or the errno of the failure.
int readWhole(const std::string& path, std::string& out) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat st {};
  // A folder or other non-regular file gives EINVAL.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int err = S_ISREG(st.st_mode) ? errno : EINVAL;
    ::close(fd);
    return err;
  }
  // The size is a hint: a file that grows or shrinks meanwhile is read to
  // its end all the same.
  out.resize(static_cast<size_t>(st.st_size) + 1);
  size_t have = 0;
  for (;;) {
    if (have == out.size()) out.resize(out.size() * 2);
    const ssize_t got = io::readSome(fd, out.data() + have, out.size() - have);
    if (got < 0) {
      const int err = errno;
      ::close(fd);
      return err;
    }
    if (got == 0) break;
    have += static_cast<size_t>(got);
  }
  // Shrinks to the bytes actually read, which can differ from the stated size.
  out.resize(have);
  ::close(fd);
  return 0;
}

int openPart(const std::string& part) {
  // O_TRUNC empties a leftover file of the same name, and 0666 is narrowed by the umask.
  return ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

// Writes the report under its temporary name and renames it; on any
// failure the temporary file goes and the reason is returned.
std::string writeReport(const std::string& reportPath, const std::string& part,
                        std::string_view report, i18n::Language lang) {
  int fd = openPart(part);
  // ENOENT means the month's subfolder under OUTDIR is missing: it is created and the open is
  // retried once.
  if (fd < 0 && errno == ENOENT) {
    const size_t slash = part.find_last_of('/');
    if (slash != std::string::npos && slash > 0) {
      if (const int err = makeFolders(part.substr(0, slash))) {
        // TRANSLATORS: {0} is the system's reason, in English ("Permission denied").
        return errorText(i18n::tr(lang, "cannot create the report's folder: {0}"), err);
      }
    }
    fd = openPart(part);
  }
  if (fd < 0) return errorText(i18n::tr(lang, "cannot write the report: {0}"), errno);
  int err = io::writeAll(fd, report);
  // A close error is kept only when the write succeeded, so the first failure is the one reported.
  if (::close(fd) != 0 && err == 0) err = errno;
  // Renaming over the report replaces it in one step, so a reader sees the old report or the new
  // one.
  if (err == 0 && ::rename(part.c_str(), reportPath.c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlink(part.c_str());
    return errorText(i18n::tr(lang, "cannot write the report: {0}"), err);
  }
  return {};
}

}  // namespace

int makeFolders(const std::string& dir) {
  // EEXIST counts as success, which also covers another worker creating the folder at the same
  // moment.
  if (::mkdir(dir.c_str(), 0777) == 0 || errno == EEXIST) return 0;
  if (errno != ENOENT) return errno;
  const size_t slash = dir.find_last_of('/');
  // A single relative name, or a path like "/x", has no parent to create, so ENOENT is returned.
  if (slash == std::string::npos || slash == 0) return ENOENT;
  if (const int err = makeFolders(dir.substr(0, slash))) return err;
  // For "out/a/b" with only "out" present, the recursion makes "out/a" and then retries "out/a/b".
  return ::mkdir(dir.c_str(), 0777) == 0 || errno == EEXIST ? 0 : errno;
}

Batch makeBatch(std::string inDir, std::string outDir, std::string shownDir,
                engine::RunOptions run, const calendar::Zone& zone) {
  Batch b;
  b.inDir = std::move(inDir);
  b.outDir = std::move(outDir);
  b.shownDir = std::move(shownDir);
  b.run = std::move(run);
  b.zone = &zone;
  // The head stops after the opening quote of the creation time, because that timestamp differs
  // from report to report.
  b.reportHead = "{\"runId\":";
  records::appendJsonString(b.reportHead, b.run.runId);
  b.reportHead += ",\"createdAtISO\":\"";
  b.reserveField = "\"reserveTargetPct\":";
  // The reserve is finite (the options refuse anything else), so it has a text.
  (void)records::appendJsonDouble(b.reserveField, b.run.reserveTarget);
  b.reserveField += ',';
  // The process id keeps temporary names of concurrent runs on the same OUTDIR apart.
  b.partTag = ".part." + std::to_string(::getpid()) + ".";
  return b;
}

std::string shownPath(const Batch& batch, const std::string& month) {
  return joined(batch.shownDir, month);
}

std::string shownMonth(const Batch& batch, const std::string& month) {
  return escapeUntrusted(shownPath(batch, month));
}

bool reportIsCurrent(const Batch& batch, const std::string& monthPath,
                     const std::string& reportPath, std::string& head) {
  struct stat monthStat {}, reportStat {};
  // A month or report that cannot be stat'ed makes the report not current, so the month is
  // assessed.
  if (::stat(monthPath.c_str(), &monthStat) != 0 || ::stat(reportPath.c_str(), &reportStat) != 0 ||
      !S_ISREG(reportStat.st_mode) || !newer(reportStat, monthStat)) {
    return false;
  }
  const int fd = ::open(reportPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // The head plus the window is read from offset 0; a shorter file simply yields fewer bytes.
  head.resize(batch.reportHead.size() + kWindowBytes);
  const ssize_t got = ::pread(fd, head.data(), head.size(), 0);
  ::close(fd);
  if (got <= 0) return false;
  head.resize(static_cast<size_t>(got));
  if (!head.starts_with(batch.reportHead)) return false;
  // The search starts after the head, and at+2 skips the "},". Because reserveField ends in a
  // comma, 0.15 does not match a report holding 0.155.
  const size_t at = head.find("},\"reserveTargetPct\":", batch.reportHead.size());
  return at != std::string::npos &&
         std::string_view(head).substr(at + 2).starts_with(batch.reserveField);
}

MonthResult runMonth(const Batch& batch, const std::string& month, unsigned worker,
                     WorkerBuffers& buffers) {
  MonthResult result;
  const std::string monthPath = joined(batch.inDir, month);
  const std::string reportPath = joined(batch.outDir, io::reportPathFor(month));
  if (reportIsCurrent(batch, monthPath, reportPath, buffers.head)) {
    result.outcome = Outcome::Skipped;
    return result;
  }
  // Failed is set now so every early return below reports failure.
  result.outcome = Outcome::Failed;
  if (const int err = readWhole(monthPath, buffers.document)) {
    result.reason =
        failureLine(shownMonth(batch, month),
                    errorText(i18n::tr(batch.lang, "cannot read: {0}"), err), batch.lang);
    return result;
  }
  const calendar::Instant now = calendar::now(*batch.zone);
  engine::Assessment a = engine::assessDocument(buffers.document, batch.run, *batch.zone, now);
  switch (a.outcome) {
    case engine::Outcome::Rejected:
      // The document is checked again only to give the operator capacity_check's wording of the
      // rejection.
      result.reason =
          rejectionLines(shownMonth(batch, month), buffers.document, *batch.zone, now, batch.lang);
      return result;
    case engine::Outcome::NotEncodable:
      result.reason =
          failureLine(shownMonth(batch, month),
                      i18n::tr(batch.lang, "the reserve is not a finite number"), batch.lang);
      return result;
    case engine::Outcome::Report:
      break;
  }
  // For example "out/m1.report.json.part.4242.3": the worker number keeps two threads from ever
  // sharing a temporary file.
  const std::string part = reportPath + batch.partTag + std::to_string(worker);
  if (std::string why = writeReport(reportPath, part, a.report, batch.lang); !why.empty()) {
    result.reason = failureLine(shownMonth(batch, month), why, batch.lang);
    return result;
  }
  result.outcome = Outcome::Assessed;
  return result;
}

}  // namespace capacity::batch

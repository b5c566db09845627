#include "batch/run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "batch/month.h"
#include "batch/options.h"
#include "batch/pool.h"
#include "batch/reason.h"
#include "batch/remote.h"
#include "batch/summary.h"
#include "calendar/zone.h"
#include "cli/options.h"
#include "common/escape.h"
#include "flags/flags.h"
#include "i18n/catalogue.h"
#include "io/fd_io.h"
#include "io/month_files.h"

namespace capacity::batch {

namespace {

void writeError(std::string_view text) { (void)io::writeAll(STDERR_FILENO, text); }

// The message, the hint when there is one, then the usage listing.
int usageError(std::string_view program, i18n::Language lang, const std::string& message,
               const std::string& hint = "") {
  std::string text = std::string(kProgram) + message + "\n";
  if (!hint.empty()) text += std::string(kProgram) + hint + "\n";
  writeError(text + usageText(program, lang));
  return 2;
}

bool isFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

int runAssessMany(int argc, char** argv) {
  // Before any thread starts: every thread inherits the mask, and only the
  // pool's own thread takes the stop signals (pool.h).
  blockStopSignals();
  const std::string_view program = flags::programName(argc, argv, "capacity_assess_many");
  const std::vector<std::string_view> args = flags::argumentsOf(argc, argv);
  // What a person reads on standard error is in the environment's language;
  // what -json writes for programs stays English (Batch::lang).
  const i18n::Language lang = i18n::languageOfEnvironment();

  // Step 1: the command line.
  const ParseResult parsed = parseOptions(args, lang);
  switch (parsed.status) {
    case ParseStatus::Help:
      writeError(usageText(program, lang));
      return 0;
    case ParseStatus::ToolHelp: writeError(cli::usageListing("capacity_analysis")); return 0;
    case ParseStatus::Error:
      return usageError(program, lang, parsed.message, parsed.hint);
    case ParseStatus::Run: break;
  }
  const Options& options = parsed.options;
  if (!isFolder(options.inDir)) {
    return usageError(program, lang,
                      i18n::trf(lang, "{0} is not a folder", {escapeUntrusted(options.inDir)}));
  }
  if (!options.hosts.empty() && ::access(options.hosts.c_str(), R_OK) != 0) {
    return usageError(
        program, lang,
        i18n::trf(lang, "cannot read the hosts file {0}", {escapeUntrusted(options.hosts)}));
  }
  if (int err = makeFolders(options.outDir); err != 0 || !isFolder(options.outDir)) {
    if (err == 0) err = ENOTDIR;
    // TRANSLATORS: {1} is the system's reason, in English.
    return usageError(program, lang,
                      i18n::trf(lang, "cannot create {0}: {1}",
                                {escapeUntrusted(options.outDir), std::strerror(err)}));
  }
  const i18n::Language reasons = options.json ? i18n::Language::English : lang;

  // Step 2: the months, as paths only.
  const io::FileList list = io::listMonths(options.inDir);
  for (const std::string& error : list.errors) {
    const std::string folder = error.substr(0, error.rfind(": "));
    // TRANSLATORS: {0} is the system's reason, in English.
    const std::string line = failureLine(
        escapeUntrusted(folder),
        i18n::trf(reasons, "cannot read the folder: {0}", {error.substr(error.rfind(": ") + 2)}),
        reasons);
    if (options.json) {
      (void)io::writeAll(STDOUT_FILENO, failureJson(folder, line));
    } else {
      writeError(line);
    }
  }

  // Step 3: the months assessed, here or on the hosts.
  const calendar::Zone zone = calendar::loadBerlin();
  Batch batch =
      makeBatch(options.inDir, options.outDir,
                options.shownAs.empty() ? options.inDir : options.shownAs, options.run, zone);
  batch.lang = reasons;
  batch.terminal = lang;
  PoolResult result;
  if (options.hosts.empty()) {
    PoolSettings settings;
    settings.jobs = options.jobs > 0 ? options.jobs : coreCount();
    settings.progress = ::isatty(STDERR_FILENO) == 1;
    settings.json = options.json;
    result = runPool(batch, list.paths, settings);
  } else {
    result = runOnHosts(batch, list.paths, options);
  }

  // Step 4: the account.
  result.tally.total += list.errors.size();
  result.tally.failed += list.errors.size();
  const int status = exitStatus(result.tally, result.signal);
  // A program that asked for JSON reads everything from standard output.
  if (options.json) {
    (void)io::writeAll(STDOUT_FILENO,
                       summaryJson(result.tally, result.signal, status, result.seconds));
  } else {
    writeError(summaryLine(result.tally, result.signal, lang));
  }
  return status;
}

}  // namespace capacity::batch

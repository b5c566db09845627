// One month of a batch: skipped when its report is current, else read,
// assessed by the engine and written under a temporary name that is renamed
// to the report's, so a report that exists is always whole.
#pragma once

#include <string>
#include <string_view>

#include "calendar/civil_time.h"
#include "calendar/zone.h"
#include "engine/engine.h"
#include "i18n/language.h"

namespace capacity::batch {

// What every month of one run shares; read-only once the run starts.
struct Batch {
  std::string inDir;
  std::string outDir;
  std::string shownDir;  // the folder month names are printed under
  engine::RunOptions run;
  const calendar::Zone* zone = nullptr;
  // The first bytes of every report this run writes, up to its creation
  // time: {"runId":"ward-7","createdAtISO":"
  std::string reportHead;
  // The reserve as the report writes it: "reserveTargetPct":0.15,
  std::string reserveField;
  // Temporary reports are named REPORT.part.PID.WORKER: a name that is no
  // month and no report, unique to this process and thread.
  std::string partTag;
  // The language of the reasons a month fails for: English when they go
  // into -json's output, which programs read.
  i18n::Language lang = i18n::Language::English;
  // The language of what only a person reads on standard error: the
  // progress line and the batch's own troubles.
  i18n::Language terminal = i18n::Language::English;
};

Batch makeBatch(std::string inDir, std::string outDir, std::string shownDir,
                engine::RunOptions run, const calendar::Zone& zone);

enum class Outcome { Assessed, Skipped, Failed };

struct MonthResult {
  Outcome outcome = Outcome::Assessed;
  std::string reason;  // Failed: the lines that say why, each ending in a line feed
};

// Reused by one worker from month to month, so memory stays at the largest
// month it has seen rather than growing with the count.
struct WorkerBuffers {
  std::string document;
  std::string head;
};

MonthResult runMonth(const Batch& batch, const std::string& month, unsigned worker,
                     WorkerBuffers& buffers);

// A report is current when it is newer than its month and was made with
// this run's run id and reserve (read from its first bytes: the report's keys
// come in a fixed order, runId first and reserveTargetPct after the window).
bool reportIsCurrent(const Batch& batch, const std::string& monthPath,
                     const std::string& reportPath, std::string& head);

// Creates `dir` and every missing folder on the way: 0 or the errno of the
// folder that could not be made.
int makeFolders(const std::string& dir);

// The name a month is printed under: SHOWNDIR/MONTH, escaped for a
// terminal; shownPath is the same path unescaped, for JSON.
std::string shownMonth(const Batch& batch, const std::string& month);
std::string shownPath(const Batch& batch, const std::string& month);

}  // namespace capacity::batch

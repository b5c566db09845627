// src/view: the program capacity_view, a thin main over one runner per mode.
//
// The What-if mode: a month and the month with a planner's changes, both
// assessed, shown side by side, with the people who close its gaps.
#include <memory>
#include <string>
#include <vector>

#include "i18n/language.h"
#include "month_view/figures.h"
#include "month_view/html_page.h"
#include "month_view/text_summary.h"
#include "view/output.h"
#include "view/runners.h"
#include "what_if/what_if.h"

namespace capacity::view {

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

int runWhatIf(const Options& options, const std::string& path, LoadOptions load) {
  const ParsedChanges parsed = parseChanges(options.whatIf);
  // The page and the summary speak the environment's language, and so do
  // the month's findings and cautions on them.
  load.lang = i18n::languageOfEnvironment();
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
  const Figures before = computeFigures(original->report, &original->checked, load.lang);
  const Figures figures = computeFigures(after->report, &after->checked, load.lang);
  const std::vector<ComparedFigure> rows = compareFigures(before, figures);
  std::vector<GapClosure> closures;
  if (options.closeGaps) {
    closures = closeGaps(changed.document, after->report, load.run, *load.zone, load.now);
  }
  const bool listChanges = !parsed.changes.empty();
  PageLinks links;
  links.source = printedName(path);
  if (options.text) {
    return writeOutput("summary", (listChanges ? whatIfText(parsed.changes, rows, load.lang) : "") +
                                      (options.closeGaps ? closeGapsText(closures, load.lang) : "") +
                                      writeSummary(figures));
  }
  return writeOutput("page", writePage(figures, links,
                                       (listChanges ? whatIfSection(parsed.changes, rows, load.lang) : "") +
                                           (options.closeGaps ? closeGapsSection(closures, load.lang) : "")));
}

}  // namespace capacity::view

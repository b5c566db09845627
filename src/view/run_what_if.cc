// src/view: the program capacity_view, a thin main over one runner per mode.
//
// The What-if mode: a month and the month with a planner's changes, both
// assessed, shown side by side, with the people who close its gaps.
#include <memory>
#include <string>
#include <vector>

#include "i18n/catalogue.h"
#include "i18n/language.h"
#include "month_view/figures.h"
#include "month_view/html_page.h"
#include "month_view/text_summary.h"
#include "view/output.h"
#include "view/runners.h"
#include "what_if/what_if.h"

namespace capacity::view {

std::unique_ptr<Loaded> readMonthWhole(const std::string& path, const LoadOptions& load,
                                       std::string_view refusal, std::string& bytes) {
  if (!readWhole(path, bytes, load.lang)) return nullptr;
  std::unique_ptr<Loaded> month = loadInputFromBytes(bytes, path, load);
  if (!month->ok) {
    writeError(month->errorLines);
    return nullptr;
  }
  if (!month->isMonth) {
    writeError(std::string(kProgram) + ": " + sourceName(path, load.lang) + ": " +
               std::string(i18n::tr(load.lang, refusal)) + "\n");
    return nullptr;
  }
  return month;
}

int runWhatIf(const Options& options, const std::string& path, LoadOptions load) {
  // The page and the summary speak the environment's language, and so do
  // the month's findings and cautions on them and every message.
  load.lang = i18n::languageOfEnvironment();
  const ParsedChanges parsed = parseChanges(options.whatIf, load.lang);
  if (!parsed.ok) {
    writeError(std::string(kProgram) + ": -what-if: " + parsed.problem + "\n");
    return 2;
  }
  std::string bytes;
  const std::unique_ptr<Loaded> original =
      readMonthWhole(path, load,
                     i18n::N_("-what-if changes a department month, and this is a report"), bytes);
  if (original == nullptr) return 2;
  load.forceMonth = true;  // the changed month is read as its original was
  const ChangedMonth changed = applyChanges(bytes, parsed.changes, load.lang);
  const std::string file = std::string(kProgram) + ": " + sourceName(path, load.lang) + ": ";
  if (!changed.ok) {
    writeError(file +
               i18n::trf(load.lang, "the changes are refused, nothing is changed: {0}",
                         {changed.problem}) +
               "\n");
    return 2;
  }
  const std::unique_ptr<Loaded> after = loadInputFromBytes(changed.document, path, load);
  if (!after->ok) {
    // TRANSLATORS: the lines of capacity_check on the changed month follow.
    writeError(file +
               std::string(i18n::tr(load.lang, "the changes are refused, nothing is changed: they "
                                               "make the month one the tool rejects:")) +
               "\n" + after->errorLines);
    return 2;
  }
  if (!options.changedMonth.empty() &&
      !writeFile(options.changedMonth, changed.document, load.lang)) {
    return 1;
  }
  const Figures before = computeFigures(original->report, &original->checked, load.lang);
  const Figures figures = computeFigures(after->report, &after->checked, load.lang);
  const std::vector<ComparedFigure> rows = compareFigures(before, figures);
  std::vector<GapClosure> closures;
  if (options.closeGaps) {
    closures = closeGaps(changed.document, after->report, load.run, *load.zone, load.now);
  }
  const bool listChanges = !parsed.changes.empty();
  PageLinks links;
  links.source = printedName(path, load.lang);
  if (options.text) {
    return writeOutput("summary", (listChanges ? whatIfText(parsed.changes, rows, load.lang) : "") +
                                      (options.closeGaps ? closeGapsText(closures, load.lang) : "") +
                                      writeSummary(figures),
                       load.lang);
  }
  return writeOutput("page", writePage(figures, links,
                                       (listChanges ? whatIfSection(parsed.changes, rows, load.lang) : "") +
                                           (options.closeGaps ? closeGapsSection(closures, load.lang) : "")),
                     load.lang);
}

}  // namespace capacity::view

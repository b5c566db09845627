// src/view: the program capacity_view, a thin main over one runner per mode.
//
// The month mode: one input, a report or a month, as its page or, with
// -text, its terminal summary.
#include <memory>
#include <string>

#include "i18n/language.h"
#include "month_view/figures.h"
#include "month_view/html_page.h"
#include "month_view/text_summary.h"
#include "view/output.h"
#include "view/runners.h"

namespace capacity::view {

int runMonth(const Options& options, const std::string& path, LoadOptions load) {
  // The page and the summary speak the environment's language, and so do
  // the month's findings and cautions on them.
  load.lang = i18n::languageOfEnvironment();
  const std::unique_ptr<Loaded> in = loadInput(path, load);
  if (!in->ok) {
    writeError(in->errorLines);
    return 2;
  }

  // The page or the summary, whole or not at all. A reader that has gone
  // away ends the process by SIGPIPE, as for any filter.
  const Figures figures =
      computeFigures(in->report, in->isMonth ? &in->checked : nullptr, load.lang);
  PageLinks links;
  links.source = printedName(path, load.lang);
  return options.text ? writeOutput("summary", writeSummary(figures), load.lang)
                      : writeOutput("page", writePage(figures, links), load.lang);
}

}  // namespace capacity::view

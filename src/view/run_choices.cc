// src/view: the program capacity_view, a thin main over one runner per mode.
//
// The What-if choices mode: what a planner can pick among a month's
// changes (its users, templates and roles), as JSON for a page.
#include <memory>
#include <optional>
#include <string>

#include "i18n/catalogue.h"
#include "view/output.h"
#include "view/runners.h"
#include "what_if/month_choices.h"

namespace capacity::view {

int runChoices(const std::string& path, const LoadOptions& load) {
  std::string bytes;
  const std::unique_ptr<Loaded> month =
      readMonthWhole(path, load,
                     i18n::N_("-what-if-choices lists what a department month holds, and this is a "
                              "report"),
                     bytes);
  if (month == nullptr) return 2;
  const std::optional<std::string> choices = monthChoices(bytes);
  if (!choices) {  // the reader took these bytes a moment ago
    writeError(std::string(kProgram) + ": " + sourceName(path, load.lang) + ": " +
               std::string(i18n::tr(load.lang, "cannot be read again")) + "\n");
    return 2;
  }
  return writeOutput("choices", *choices, load.lang);
}

}  // namespace capacity::view

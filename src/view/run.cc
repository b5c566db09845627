// src/view: the program capacity_view, a thin main over one runner per mode.

#include "view/run.h"

#include <string>
#include <string_view>
#include <vector>

#include "calendar/zone.h"
#include "flags/flags.h"
#include "i18n/catalogue.h"
#include "inputs/departments.h"
#include "inputs/load.h"
#include "view/options.h"
#include "view/output.h"
#include "view/runners.h"

namespace capacity::view {

int runCapacityView(int argc, char** argv) {
  const std::string_view program = flags::programName(argc, argv, kProgram);
  const std::vector<std::string_view> args = flags::argumentsOf(argc, argv);

  // Options, then the inputs: one gives its page, several the overview.
  // The listing and the option errors in the environment's language.
  const i18n::Language lang = i18n::languageOfEnvironment();
  const auto line = flags::readCommandLine<Options>(optionTable, args, lang);
  flags::ParseResult parsed = line.parsed;
  const Options& options = line.options;
  if (parsed.outcome == flags::Outcome::Run && !options.outDir.empty() && options.text) {
    parsed.outcome = flags::Outcome::Error;
    parsed.message = i18n::tr(lang, "-o writes pages into a folder; -text cannot go with it");
  }
  if (parsed.outcome != flags::Outcome::Run) {
    writeError(flags::stopMessage(parsed, usage(program, lang)));
    return flags::stopStatus(parsed.outcome);
  }

  // The inputs: the operands, a folder standing for every month and report
  // under it, grouped into departments by their folders.
  std::vector<std::string> operands;
  for (size_t i = parsed.firstOperand; i < args.size(); ++i) operands.emplace_back(args[i]);
  const GatheredInputs gathered = gatherInputs(operands);
  if (!gathered.emptyFolder.empty()) {
    writeError(std::string(kProgram) + ": " + sourceName(gathered.emptyFolder, lang) + ": " +
               std::string(i18n::tr(lang, "holds no NAME.json file, neither a report nor a month")) +
               "\n");
    return 2;
  }
  const bool overview = !options.outDir.empty() || !options.csvDir.empty() ||
                        !options.xlsxFile.empty() ||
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
  load.lang = lang;
  const bool whatIf = !options.whatIf.empty() || !options.changedMonth.empty() || options.closeGaps;
  if (overview && whatIf) {
    writeError(std::string(kProgram) + ": " +
               std::string(i18n::tr(lang, "-what-if changes one month; it cannot go with several "
                                          "inputs, a folder, -o, -csv or -xlsx")) +
               "\n");
    return 2;
  }
  if (options.choices && (overview || whatIf || options.text)) {
    writeError(std::string(kProgram) + ": " +
               std::string(i18n::tr(lang, "-what-if-choices lists one month's choices as JSON; it "
                                          "cannot go with several inputs, a folder, -o, -csv, "
                                          "-xlsx, -text or the other what-if options")) +
               "\n");
    return 2;
  }
  if (options.choices) return runChoices(gathered.departments.front().paths.front(), load);
  if (overview) return runOverview(options, gathered, load);
  if (whatIf) return runWhatIf(options, gathered.departments.front().paths.front(), load);
  return runMonth(options, gathered.departments.front().paths.front(), load);
}

}  // namespace capacity::view

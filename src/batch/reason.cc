#include "batch/reason.h"

#include "checker/check.h"
#include "checker/run_check.h"
#include "i18n/catalogue.h"

namespace capacity::batch {

std::string rejectionLines(std::string_view shown, std::string_view document,
                           const calendar::Zone& zone, const calendar::Instant& now,
                           i18n::Language lang) {
  check::CheckedMonth month;
  const check::FileCheck result = check::checkBytes(document, zone, now, month, {}, lang);
  std::string lines = check::textLines(std::string(shown), result, nullptr, lang);
  // The checker and the tool share one decoder, so the checker rejects what
  // the tool rejects; if they ever part, the month still gets a line.
  if (result.accepted || lines.empty()) {
    lines = failureLine(shown, i18n::tr(lang, "capacity_analysis rejects the document"), lang);
  }
  return lines;
}

std::string failureLine(std::string_view shown, std::string_view what, i18n::Language lang) {
  std::string line(shown);
  line += ": ";
  line += check::severityWord(check::Severity::Error, lang);
  line += ": ";
  line += what;
  line += '\n';
  return line;
}

}  // namespace capacity::batch

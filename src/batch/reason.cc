#include "batch/reason.h"

#include "checker/check.h"
#include "checker/run_check.h"

namespace capacity::batch {

std::string rejectionLines(std::string_view shown, std::string_view document,
                           const calendar::Zone& zone, const calendar::Instant& now) {
  const check::FileCheck result = check::checkBytes(document, zone, now);
  std::string lines = check::textLines(std::string(shown), result);
  // The checker and the tool share one decoder, so the checker rejects what
  // the tool rejects; if they ever part, the month still gets a line.
  if (result.accepted || lines.empty()) {
    lines = failureLine(shown, "capacity_analysis rejects the document");
  }
  return lines;
}

std::string failureLine(std::string_view shown, std::string_view what) {
  std::string line(shown);
  line += ": error: ";
  line += what;
  line += '\n';
  return line;
}

}  // namespace capacity::batch

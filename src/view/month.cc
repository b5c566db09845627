#include "view/month.h"

#include <cmath>
#include <utility>

namespace capacity::view {

AssessedMonth assessMonth(const records::ByteSource& source, const check::ReadAt& doc,
                          const engine::RunOptions& options, const calendar::Zone& zone,
                          const calendar::Instant& now) {
  AssessedMonth out;
  // The check decodes the month as the tool does and runs it; the figures
  // are built on that same decode and run, not on a second pass over the
  // document.
  check::CheckedMonth month;
  out.check = check::checkDocument(source, doc, zone, now, month);
  if (!out.check.accepted) return out;
  // The one double of the report that can be other than finite.
  if (!std::isfinite(options.reserveTarget)) {
    out.problem = "the reserve target is not a finite number: no report can be written";
    return out;
  }
  // The records that capacity_analysis would encode, taken as they are:
  // writing 57 MB of report for the large month and reading it back cost
  // more than assessing the month (docs/benchmarks.md).
  out.report = engine::reportFromRun(month.envelope.Payload, std::move(month.run), options, zone,
                                     now);
  out.assessed = true;
  return out;
}

}  // namespace capacity::view

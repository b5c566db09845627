#include "view/month.h"

#include <algorithm>
#include <cmath>
#include <cstring>


namespace capacity::view {

namespace {

// The report's records as capacity_view reads a report: the same fields,
// the assumptions followed by the data issues, each distinct text once.
Report reportOf(records::AssessResponse&& r) {
  Report out;
  out.runId = std::move(r.RunId);
  out.createdAtISO = std::move(r.CreatedAtISO);
  out.window = {std::move(r.Window.StartISO), std::move(r.Window.EndISO)};
  out.reserveTargetPct = r.ReserveTargetPct;
  out.overall = {r.Overall.RequiredCoveragePct, r.Overall.NiceCoveragePct,
                 r.Overall.ReserveCoveragePct, r.Overall.ProgressScore};
  out.roles.reserve(r.Roles.size());
  for (const records::RoleAssessment& a : r.Roles) {
    out.roles.push_back({a.RoleId, a.RequiredMinutes, a.NiceMinutes, a.CapacityMinutes,
                         a.RequiredShortfallMinutes, a.NiceShortfallMinutes,
                         a.FTENeededForRequired, a.FTENeededForNice, a.FTENeededTotal});
  }
  out.weeks.reserve(r.Weeks.size());
  for (records::WeekRollup& w : r.Weeks) {
    out.weeks.push_back({std::move(w.WeekStartISO), w.RequiredMinutes, w.NiceMinutes,
                         w.CapacityMinutes});
  }
  TextList& texts = out.assumptions;
  for (std::string& text : r.Assumptions) {
    texts.order.push_back(texts.distinct.size());
    texts.distinct.push_back(std::move(text));
  }
  const size_t first = texts.distinct.size();
  for (std::string& text : r.DataIssues.distinct) texts.distinct.push_back(std::move(text));
  texts.order.reserve(texts.order.size() + r.DataIssues.order.size());
  for (const uint32_t i : r.DataIssues.order) texts.order.push_back(first + i);
  return out;
}

}  // namespace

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
  out.report = reportOf(engine::reportFromRun(month.envelope.Payload, std::move(month.run), options,
                                              zone, now));
  out.assessed = true;
  return out;
}

}  // namespace capacity::view

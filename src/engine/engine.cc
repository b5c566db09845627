/*
 * Turns a decoded month into a report and a document into report text. buildReport runs the month,
 * then reportFromRun fills the report's header, week keys, data issues, capacity and rollups from
 * that run. assessToRecords adds decoding in front of this, and assessDocument adds JSON encoding
 * after it. prepareMonth decodes and runs a month once. reportWithPeopleAdded then reports on a
 * copy of that run, with users appended to the roster and removed again, so the prepared month can
 * be reused for call after call.
 */
#include "engine/engine.h"

#include <cmath>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include "assessment/capacity.h"
#include "assessment/demand.h"
#include "assessment/month_run.h"
#include "assessment/rollup.h"
#include "calendar/holiday.h"
#include "calendar/month.h"
#include "records/json_reader.h"
#include "records/json_writer.h"

namespace capacity::engine {

records::AssessResponse buildReport(const records::InputEnvelope& input, const RunOptions& options,
                                    const calendar::Zone& berlin,
                                    const calendar::Instant& windowClock,
                                    const calendar::Instant& createdClock) {
  // The window clock goes only to runMonth. The creation clock is used only for the report's
  // creation time.
  return reportFromRun(input.Payload, assessment::runMonth(input.Payload, berlin, windowClock),
                       options, berlin, createdClock);
}

// The run is taken by rvalue because its data issues are moved into the report, which leaves the
// run unfit for reuse.
records::AssessResponse reportFromRun(const records::Payload& payload, assessment::MonthRun&& run,
                                      const RunOptions& options, const calendar::Zone& berlin,
                                      const calendar::Instant& createdClock) {
  const calendar::MonthWindow& window = run.window;

  records::AssessResponse resp;
  resp.RunId = options.runId;
  calendar::Instant created = createdClock;
  created.zone = nullptr;  // the creation time is written in UTC
  resp.CreatedAtISO = calendar::rfc3339(created);
  resp.Window = {calendar::rfc3339(window.start), calendar::rfc3339(window.end)};
  resp.ReserveTargetPct = options.reserveTarget;
  // The fixed assumptions always come first. The data-issues heading is appended after them only
  // when issues exist.
  resp.Assumptions.assign(std::begin(records::kFixedAssumptions),
                          std::end(records::kFixedAssumptions));

  const std::vector<calendar::Instant>& weekStarts = run.weekStarts;
  std::vector<std::string> weekKeys;
  weekKeys.reserve(weekStarts.size());
  // One key per week start. Their count is the number of weeks that capacity is spread over.
  for (const calendar::Instant& ws : weekStarts) weekKeys.push_back(calendar::dateText(ws));

  assessment::Demand& demand = run.demand;
  if (!demand.issues.order.empty()) {
    resp.Assumptions.push_back(records::kDataIssuesHeading);
    resp.DataIssues = std::move(demand.issues);
  }

  const std::vector<int64_t> roleList = assessment::rolesFromMap(demand);

  // With no roles, Overall is {1,1,1,1}, Weeks and Roles stay empty, and no capacity is computed.
  if (roleList.empty()) {
    resp.Overall = {1, 1, 1, 1};
    return resp;
  }

  const assessment::Capacity cap =
      assessment::distributeUserCapacity(payload.Users, payload.Roster, roleList,
                                         weekKeys.size());
  resp.Weeks = assessment::weekRollups(demand, roleList, cap, weekKeys, berlin);
  resp.Roles = assessment::roleAssessments(demand, roleList, cap);
  // Totals of required and nice demand are weighed against total capacity with the reserve target.
  resp.Overall = assessment::overallValues(demand.totalReq, demand.totalNice, cap.totalCap,
                                           options.reserveTarget);
  return resp;
}

AssessedRecords assessToRecords(std::string_view document, const RunOptions& options,
                                const calendar::Zone& zone, const calendar::Instant& now) {
  AssessedRecords result;
  records::InputEnvelope input;
  if (records::decodeEnvelopeFromBytes(document, input, records::Keep::AssessedOnly,
                                       &result.rejection) == records::DecodeOutcome::Failed) {
    result.outcome = Outcome::Rejected;
    return result;
  }
  // The same instant is both the window clock and the creation time.
  result.report = buildReport(input, options, zone, now, now);
  // The one double of the report that can be other than finite.
  if (!std::isfinite(result.report.ReserveTargetPct)) result.outcome = Outcome::NotEncodable;
  return result;
}

std::optional<PreparedMonth> prepareMonth(std::string_view document, const calendar::Zone& zone,
                                          const calendar::Instant& now) {
  PreparedMonth month;
  // No rejection pointer is passed, so the failure's kind and offset are dropped and only nullopt
  // reaches the caller.
  if (records::decodeEnvelopeFromBytes(document, month.input, records::Keep::AssessedOnly) ==
      records::DecodeOutcome::Failed) {
    return std::nullopt;
  }
  month.run = assessment::runMonth(month.input.Payload, zone, now);
  return month;
}

records::AssessResponse reportWithPeopleAdded(PreparedMonth& month,
                                              std::span<const AddedPeople> added, double hours,
                                              const RunOptions& options,
                                              const calendar::Zone& zone,
                                              const calendar::Instant& now) {
  // The month's users stay as decoded; the added ones go after them in the
  // roster, the order in which a document lists them after its own, and are
  // taken off again afterwards.
  records::UserRoster& roster = month.input.Payload.Roster;
  // These sizes are taken before any user is appended, so the resizes at the end cut back exactly
  // the added entries.
  const size_t users = records::rosterSize(roster);
  const size_t roles = roster.roles.size();
  for (const AddedPeople& a : added) {
    const int64_t only[] = {a.role};
    // Each added person gets a one-role list and the same weekly hours. A people count of zero or
    // less adds nobody.
    for (int64_t i = 0; i < a.people; ++i) records::addRosterUser(roster, only, hours);
  }
  // A copy, because reportFromRun consumes the run it is given; month.run stays intact for the
  // next call.
  assessment::MonthRun run = month.run;
  records::AssessResponse report =
      reportFromRun(month.input.Payload, std::move(run), options, zone, now);
  // The report is already built, so the roster can be cut back to the decoded users.
  roster.roles.resize(roles);
  roster.rolesEnd.resize(users);
  roster.hours.resize(users);
  return report;
}

double countedHoursPerWeek(const records::User& user) {
  // The minutes are divided by 60. For example, 37.5 hours gives 2250 minutes and so 37.5 again.
  return static_cast<double>(assessment::weeklyTargetMinutes(user.RequiredHoursPerWeek)) / 60;
}

Assessment assessDocument(std::string_view document, const RunOptions& options,
                          const calendar::Zone& zone, const calendar::Instant& now) {
  Assessment result;
  AssessedRecords assessed = assessToRecords(document, options, zone, now);
  result.rejection = assessed.rejection;
  // Rejected and NotEncodable return before encoding. The rejection is copied whatever the
  // outcome.
  if (assessed.outcome != Outcome::Report) {
    result.outcome = assessed.outcome;
    return result;
  }
  std::optional<std::string> encoded = records::encodeReport(assessed.report);
  // An encoder that returns nothing is reported as NotEncodable too.
  if (!encoded) {
    result.outcome = Outcome::NotEncodable;
    return result;
  }
  result.outcome = Outcome::Report;
  result.report = std::move(*encoded);
  return result;
}

}  // namespace capacity::engine

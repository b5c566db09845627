#include "cli/run.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "assessment/capacity.h"
#include "assessment/demand.h"
#include "assessment/rollup.h"
#include "calendar/civil_time.h"
#include "calendar/holiday.h"
#include "calendar/month.h"
#include "calendar/zone.h"
#include "cli/options.h"
#include "io/fd_io.h"
#include "records/json_reader.h"
#include "records/json_writer.h"
#include "records/records.h"

namespace capacity::cli {

namespace {

void writeError(std::string_view text) { (void)io::writeAll(STDERR_FILENO, text); }

// The report goes out in pieces as it is encoded, once every number in it is
// known, so it is never held whole. A failed write is reported: a caller must
// never mistake a missing or cut report for success, and the pieces before
// the failure may already have gone out. A reader that has gone away ends the
// process by SIGPIPE.
int writeReport(const records::AssessResponse& report) {
  const records::ReportSink toStdout = [](std::string_view piece) {
    return io::writeAll(STDOUT_FILENO, piece);
  };
  const records::StreamResult result = records::streamReport(report, toStdout);
  if (result.status == records::StreamStatus::SinkFailed) {
    writeError(std::string("cannot write report: ") + std::strerror(result.error) + "\n");
    return 1;
  }
  return 0;
}

}  // namespace

records::AssessResponse buildReport(const records::InputEnvelope& input, const Options& options,
                                    const calendar::Zone& berlin,
                                    const calendar::Instant& windowClock,
                                    const calendar::Instant& createdClock) {
  const records::Payload& payload = input.Payload;
  const calendar::MonthWindow window =
      calendar::monthWindow(payload.Year, payload.Month, berlin, windowClock);

  records::AssessResponse resp;
  resp.RunId = options.runId;
  calendar::Instant created = createdClock;
  created.zone = nullptr;  // the creation time is written in UTC
  resp.CreatedAtISO = calendar::rfc3339(created);
  resp.Window = {calendar::rfc3339(window.start), calendar::rfc3339(window.end)};
  resp.ReserveTargetPct = options.reserveTarget;
  resp.Assumptions.assign(std::begin(records::kFixedAssumptions),
                          std::end(records::kFixedAssumptions));

  const std::vector<calendar::Instant> weekStarts = calendar::weekStarts(window);
  std::vector<std::string> weekKeys;
  weekKeys.reserve(weekStarts.size());
  for (const calendar::Instant& ws : weekStarts) weekKeys.push_back(calendar::dateText(ws));

  const calendar::HolidayTable holidayData = calendar::buildHolidayTable(payload.Holidays);

  assessment::Demand demand = assessment::accumulateDemand(payload.ShiftTemplates, holidayData,
                                                           window, weekStarts, berlin);
  if (!demand.issues.order.empty()) {
    resp.Assumptions.push_back(records::kDataIssuesHeading);
    resp.DataIssues = std::move(demand.issues);
  }

  const std::vector<int64_t> roleList = assessment::rolesFromMap(demand);

  if (roleList.empty()) {
    resp.Overall = {1, 1, 1, 1};
    return resp;
  }

  const assessment::Capacity cap =
      assessment::distributeUserCapacity(payload.Users, payload.Roster, roleList,
                                         weekKeys.size());
  resp.Weeks = assessment::weekRollups(demand, roleList, cap, weekKeys, berlin);
  resp.Roles = assessment::roleAssessments(demand, roleList, cap);
  resp.Overall = assessment::overallValues(demand.totalReq, demand.totalNice, cap.totalCap,
                                           options.reserveTarget);
  return resp;
}

int runCapacityAnalysis(int argc, char** argv) {
  const std::string_view program = argc > 0 && argv[0] ? argv[0] : "capacity_analysis";
  std::vector<std::string_view> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);

  const ParseResult parsed = parseOptions(args);
  if (parsed.status == ParseStatus::Help) {
    writeError(usageListing(program));
    return 0;
  }
  if (parsed.status == ParseStatus::Error) {
    writeError(parsed.message + "\n" + usageListing(program));
    return 2;
  }
  const Options& options = parsed.options;

  records::InputEnvelope input;
  if (records::decodeEnvelopeFromFd(STDIN_FILENO, input, records::Keep::AssessedOnly) ==
      records::DecodeOutcome::Failed) {
    return 2;
  }
  const calendar::Zone berlin = calendar::loadBerlin();
  const calendar::Instant windowClock = calendar::now(berlin);
  const calendar::Instant createdClock = calendar::now(berlin);
  return writeReport(buildReport(input, options, berlin, windowClock, createdClock));
}

}  // namespace capacity::cli

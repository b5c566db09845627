// The engine: one department month assessed in memory, bytes in, report out.
//
// Every program of the toolset assesses through this unit, so a month gives
// the same report whichever program reads it: capacity_analysis streams
// buildReport's result to standard output, capacity_assess_many runs
// assessDocument on a pool of threads, capacity_view and capacity_check
// assess the month they show or check.
//
// Reentrant and without global state: the zone is loaded once by the caller
// and only read, so any number of threads may share it.
//
//   const calendar::Zone berlin = calendar::loadBerlin();
//   const engine::Assessment a = engine::assessDocument(
//       R"({"payload":{"year":2024,"month":3}})", engine::RunOptions{},
//       berlin, calendar::now(berlin));
//   // a.outcome == Outcome::Report; a.report is one line of JSON and a line
//   // feed, byte for byte what capacity_analysis writes for that document
//   // at that instant.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "assessment/month_run.h"
#include "calendar/civil_time.h"
#include "calendar/zone.h"
#include "records/json_scanner.h"
#include "records/records.h"

namespace capacity::engine {

// What a run is told besides the document: the text echoed as "runId" and
// the reserve buffer, a fraction of total demand (0.1 = 10 %).
struct RunOptions {
  std::string runId = "capacity";
  double reserveTarget = 0.1;
};

// Everything between the decoded input and the report, without touching any
// descriptor or the clock: the window comes from windowClock (read in zone)
// when the input's year or month is out of range, the creation time from
// createdClock.
records::AssessResponse buildReport(const records::InputEnvelope& input, const RunOptions& options,
                                    const calendar::Zone& zone,
                                    const calendar::Instant& windowClock,
                                    const calendar::Instant& createdClock);

// buildReport's second half: the report of a payload whose month has been
// run already (assessment::runMonth with the same window clock). A program
// that needs the run itself, as capacity_view does for its checks, runs the
// month once and hands it over.
records::AssessResponse reportFromRun(const records::Payload& payload, assessment::MonthRun&& run,
                                      const RunOptions& options, const calendar::Zone& zone,
                                      const calendar::Instant& createdClock);

enum class Outcome {
  Report,        // `report` holds the encoded report
  Rejected,      // the document cannot be decoded: `rejection` says what and where
  NotEncodable,  // the reserve target is not finite, so no report can be written
};

struct Assessment {
  Outcome outcome = Outcome::Report;
  std::string report;       // one line of compact JSON and a line feed (Report only)
  json::Error rejection;    // kind, byte offset and byte of the failure (Rejected only)
};

// The report as records, before it is encoded: what assessDocument encodes.
// capacity_view shows these records without writing the report out and
// reading it back, which on the large month cost more than assessing it.
struct AssessedRecords {
  Outcome outcome = Outcome::Report;  // NotEncodable: the report cannot be written
  records::AssessResponse report;     // Report only
  json::Error rejection;              // Rejected only
};

AssessedRecords assessToRecords(std::string_view document, const RunOptions& options,
                                const calendar::Zone& zone, const calendar::Instant& now);

// One month decoded and run once, to be reported on again with people
// added. What if's search for the people that close a gap asks for many
// reports of one month that differ only in its staff; the month's demand
// does not depend on its staff, so decoding and running it once saves all
// but the capacity and the rollups of every further report.
struct PreparedMonth {
  records::InputEnvelope input;  // decoded as the tool decodes it
  assessment::MonthRun run;
};

// Nothing when the document is rejected.
std::optional<PreparedMonth> prepareMonth(std::string_view document, const calendar::Zone& zone,
                                          const calendar::Instant& now);

// People added to a month: `people` users holding only `role`.
struct AddedPeople {
  int64_t role = 0;
  int64_t people = 0;
};

// The prepared month's report with the added people after its own users,
// each working `hours` a week: the report of the document with such users
// appended to its list of users. The month is left as it was.
records::AssessResponse reportWithPeopleAdded(PreparedMonth& month,
                                              std::span<const AddedPeople> added, double hours,
                                              const RunOptions& options,
                                              const calendar::Zone& zone,
                                              const calendar::Instant& now);

// The hours a week the run counts for a user: those written, or a full
// week (38.5) in their place when they are missing, 0, negative or too
// small or too large to count in minutes. 37.5 stays 37.5; 0 gives 38.5.
// What if shows it beside the written hours, so a planner sees what the
// figures assume.
double countedHoursPerWeek(const records::User& user);

// Decodes the first JSON value of `document` exactly as capacity_analysis
// decodes its standard input (what follows that value is ignored; empty or
// whitespace-only input is the empty month) and assesses it. `now` picks the
// current month when the document names none and is the creation time.
Assessment assessDocument(std::string_view document, const RunOptions& options,
                          const calendar::Zone& zone, const calendar::Instant& now);

}  // namespace capacity::engine

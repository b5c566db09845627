#include "cli/run.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/civil_time.h"
#include "calendar/zone.h"
#include "cli/options.h"
#include "engine/engine.h"
#include "flags/flags.h"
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

int runCapacityAnalysis(int argc, char** argv) {
  const std::string_view program = flags::programName(argc, argv, "capacity_analysis");
  const ParseResult parsed = parseOptions(flags::argumentsOf(argc, argv));
  if (parsed.status == ParseStatus::Help) {
    writeError(usageListing(program));
    return 0;
  }
  if (parsed.status == ParseStatus::Error) {
    writeError(parsed.message + "\n" + usageListing(program));
    return 2;
  }
  const Options& options = parsed.options;

  // Standard input in chunks (io::readSome: EINTR retried, EAGAIN waited out).
  const records::ByteSource standardInput = [](char* buf, size_t n) {
    return io::readSome(STDIN_FILENO, buf, n);
  };
  records::InputEnvelope input;
  if (records::decodeEnvelope(standardInput, input, records::Keep::AssessedOnly) ==
      records::DecodeOutcome::Failed) {
    return 2;
  }
  const calendar::Zone berlin = calendar::loadBerlin();
  const calendar::Instant windowClock = calendar::now(berlin);
  const calendar::Instant createdClock = calendar::now(berlin);
  return writeReport(engine::buildReport(input, options, berlin, windowClock, createdClock));
}

}  // namespace capacity::cli

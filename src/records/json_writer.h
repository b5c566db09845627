// Encodes the assessment report as one line of compact JSON. Its keys and
// their order are the rows of records/report_fields.h.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "records/records.h"

namespace capacity::records {

// Takes the encoded report piece by piece, in order: returns 0, or the errno
// of a failed write, after which it is given nothing more.
using ReportSink = std::function<int(std::string_view piece)>;

enum class StreamStatus {
  Written,       // every piece went to the sink
  NotEncodable,  // a double is not finite: the sink was given nothing at all
  SinkFailed,    // the sink failed part-way; `error` holds its errno
};
struct StreamResult {
  StreamStatus status = StreamStatus::Written;
  int error = 0;
};

// Encodes the report followed by one line feed into the sink in pieces of
// about kReportPieceBytes, so the report is never held whole: its size grows
// with the data issues, which can outweigh the input. Every number is checked
// before the first byte goes out. Each distinct data-issue text is escaped
// once, however many times it is listed.
inline constexpr size_t kReportPieceBytes = 64 * 1024;
StreamResult streamReport(const AssessResponse& report, const ReportSink& sink);

// The whole report as one text (tests and fuzzing), or no result when a
// double in it is not finite.
std::optional<std::string> encodeReport(const AssessResponse& report);

// A JSON string: quotes, backslash escapes for '"' '\\' \b \f \n \r \t,
// \u00xx for other control bytes, \u2028 and \u2029, \ufffd for each byte
// that is not valid UTF-8; everything else (<, >, &, DEL, non-ASCII) raw.
void appendJsonString(std::string& out, std::string_view text);

// Shortest round-trip decimal; plain notation for 0 and magnitudes in
// [1e-6, 1e21), else d[.ddd]e±x (1e+21, 1.5e-7). False for NaN and infinities.
bool appendJsonDouble(std::string& out, double value);

void appendJsonInt(std::string& out, int64_t value);

}  // namespace capacity::records

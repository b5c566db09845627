// Encodes the assessment report as one line of compact JSON.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "records/records.h"

namespace capacity::records {

// The report followed by one line feed, or no result when a double in it is
// not finite (nothing may then be written at all).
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

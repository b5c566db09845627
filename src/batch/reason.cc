#include "batch/reason.h"

#include <algorithm>
#include <cstring>

#include "checker/check.h"
#include "checker/run_check.h"

namespace capacity::batch {

std::string rejectionLines(std::string_view shown, std::string_view document,
                           const calendar::Zone& zone, const calendar::Instant& now) {
  // The checker reads from a source; the month is already in memory.
  size_t at = 0;
  const records::ByteSource source = [document, &at](char* buf, size_t n) -> ssize_t {
    const size_t take = std::min(n, document.size() - at);
    std::memcpy(buf, document.data() + at, take);
    at += take;
    return static_cast<ssize_t>(take);
  };
  const check::FileCheck result = check::checkDocument(source, zone, now);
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

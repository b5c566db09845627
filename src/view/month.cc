#include "view/month.h"

#include <algorithm>
#include <cstring>

#include "view/report_reader.h"

namespace capacity::view {

namespace {

check::FileCheck checkInMemory(std::string_view document, const calendar::Zone& zone,
                               const calendar::Instant& now) {
  std::string_view rest = document;
  const int noReadError = 0;
  const records::ByteSource source = [&rest](char* buf, size_t n) -> ssize_t {
    const size_t take = std::min(n, rest.size());
    std::memcpy(buf, rest.data(), take);
    rest.remove_prefix(take);
    return static_cast<ssize_t>(take);
  };
  return check::checkDocument(source, noReadError, zone, now);
}

}  // namespace

AssessedMonth assessMonth(std::string_view document, const engine::RunOptions& options,
                          const calendar::Zone& zone, const calendar::Instant& now) {
  AssessedMonth out;
  out.check = checkInMemory(document, zone, now);
  if (!out.check.accepted) return out;
  const engine::Assessment a = engine::assessDocument(document, options, zone, now);
  if (a.outcome != engine::Outcome::Report) {
    out.problem = a.outcome == engine::Outcome::NotEncodable
                      ? "the reserve target is not a finite number: no report can be written"
                      : "the tool rejects the document";
    return out;
  }
  // The report is read back as any report is, so a month and its report give
  // the same page.
  ReadResult read = readReportFromText(a.report);
  if (!read.ok) {
    out.problem = "the report cannot be read back: " + read.problem;
    return out;
  }
  out.report = std::move(read.report);
  out.assessed = true;
  return out;
}

}  // namespace capacity::view

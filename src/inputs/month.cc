// src/inputs: what capacity_view reads (reports, months checked) and its departments.

#include "inputs/month.h"

#include <charconv>
#include <cmath>
#include <utility>

#include "checker/places.h"
#include "i18n/catalogue.h"

namespace capacity::view {

namespace {

std::optional<int64_t> integerAt(const check::ReadAt& doc, uint64_t offset) {
  const std::string text = check::numberAt(doc, offset);
  int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The value the decoder took for department_id: the spot holds the last
// value given; when that is null, the decoder kept an earlier number, which
// the checker's lookup finds as the decoder takes it.
std::optional<int64_t> departmentIdOf(const records::RecordSpots& payload,
                                      const check::ReadAt& doc) {
  const int row = records::fieldRow(records::RecordKind::Payload, "department_id");
  if (row < 0 || payload.field[static_cast<size_t>(row)] == records::kNowhere) return std::nullopt;
  if (auto id = integerAt(doc, payload.field[static_cast<size_t>(row)])) return id;
  const auto earlier =
      check::locateMember(doc, payload.element, records::RecordKind::Payload, "department_id");
  return earlier ? integerAt(doc, earlier->offset) : std::nullopt;
}

}  // namespace

AssessedMonth assessMonth(const records::ByteSource& source, const check::ReadAt& doc,
                          const engine::RunOptions& options, const calendar::Zone& zone,
                          const calendar::Instant& now, i18n::Language lang) {
  AssessedMonth out;
  // The check decodes the month as the tool does and runs it; the figures
  // are built on that same decode and run, not on a second pass over the
  // document.
  check::CheckedMonth month;
  out.check = check::checkDocument(source, doc, zone, now, month, {}, lang);
  if (!out.check.accepted) return out;
  // The one double of the report that can be other than finite.
  if (!std::isfinite(options.reserveTarget)) {
    out.problem = i18n::N_("the reserve target is not a finite number: no report can be written");
    return out;
  }
  // The records that capacity_analysis would encode, taken as they are:
  // writing 57 MB of report for the large month and reading it back cost
  // more than assessing the month (docs/benchmarks.md).
  out.departmentId = departmentIdOf(month.payload, doc);
  out.report = engine::reportFromRun(month.envelope.Payload, std::move(month.run), options, zone,
                                     now);
  out.assessed = true;
  return out;
}

}  // namespace capacity::view

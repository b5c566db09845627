// src/inputs: what capacity_view reads (reports, months checked) and its departments.

#include "inputs/input_kind.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

#include "records/fields.h"
#include "records/json_reader.h"
#include "records/json_scanner.h"

namespace capacity::view {

namespace {

// The report's keys, exactly as capacity_analysis writes them.
constexpr std::string_view kReportKeys[] = {"runId",   "createdAtISO", "window", "reserveTargetPct",
                                            "overall", "roles",        "weeks",  "assumptions"};

// A row of the scanner's member walk: the month's keys are matched by the
// reader's own key tables and matching (escapes decoded, letter case
// folded), so that what the tool reads as a month is taken as one.
struct KeyRow {
  json::KeyName key;
};

// The envelope's keys, and the payload's for a month written without its
// envelope.
constexpr size_t kMonthKeyCount = 8;
std::array<KeyRow, kMonthKeyCount> monthKeyRows() {
  std::array<KeyRow, kMonthKeyCount> rows{};
  size_t n = 0;
  for (const records::RecordKind record : {records::RecordKind::Envelope, records::RecordKind::Payload}) {
    for (const json::KeyName& k : records::fieldKeys(record)) {
      if (n < rows.size()) rows[n].key = k;
      ++n;
    }
  }
  return rows;
}

}  // namespace

KindGuess guessKind(std::string_view bytes) {
  static_assert(kMonthKeyCount > 0);
  const std::array<KeyRow, kMonthKeyCount> rowsArray = monthKeyRows();
  KeyRow rows[kMonthKeyCount];
  std::copy(rowsArray.begin(), rowsArray.end(), rows);
  const records::ByteSource source = json::memorySource(bytes);
  json::Scanner s;
  s.startStreaming(source);
  const int first = s.skipSpace();
  if (first < 0) return {InputKind::Undecided, true};
  if (first != '{') return {};
  InputKind kind = InputKind::Undecided;
  json::MemberKey key;
  // The first key that belongs to one of the two decides; the walk stops
  // there.
  const bool walked = s.forEachMember<true>(
      rows,
      [&](int row) {
        if (row != json::kNoKey) {
          kind = InputKind::Month;
          return false;
        }
        for (const std::string_view k : kReportKeys) {
          if (key.text == k) {
            kind = InputKind::Report;
            return false;
          }
        }
        return s.skipValue();
      },
      &key);
  if (kind != InputKind::Undecided) return {kind, false};
  if (walked) return {};  // an object without a deciding key
  return {InputKind::Undecided, s.error().kind == json::ErrorKind::EndOfInput};
}

}  // namespace capacity::view

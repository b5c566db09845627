// capacity_check and capacity_analysis on the same bytes.
//
// The tool's decoding (only the assessed fields, from memory, and from a
// source that hands the bytes over in small uneven pieces) and the traced
// decoding that capacity_check runs must accept and reject the same inputs,
// decode the same records and fail at the same offset with the same kind.
// The check as a whole must accept exactly what the tool accepts, report one
// error for a rejected input, and place every finding inside the input.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/civil_time.h"
#include "calendar/zone.h"
#include "checker/check.h"
#include "checker/places.h"
#include "engine/engine.h"
#include "byte_pieces.h"
#include "fuzz_check.h"
#include "records/decode_trace.h"
#include "records/json_reader.h"

namespace {

namespace records = capacity::records;
namespace calendar = capacity::calendar;
namespace json = capacity::json;

// What the assessment reads of an envelope, flattened for comparison.
std::string assessed(const records::InputEnvelope& e) {
  std::string s;
  auto num = [&](int64_t v) { s += std::to_string(v) + ","; };
  const records::Payload& p = e.Payload;
  num(p.Year);
  num(p.Month);
  for (const records::User& u : p.Users) {
    for (int64_t r : u.Roles) num(r);
    s += "h" + std::to_string(u.RequiredHoursPerWeek) + ";";
  }
  for (int64_t r : p.Roster.roles) num(r);
  for (size_t r : p.Roster.rolesEnd) num(static_cast<int64_t>(r));
  for (double h : p.Roster.hours) s += std::to_string(h) + ";";
  for (const records::ShiftTemplate& t : p.ShiftTemplates) {
    num(t.ZstID);
    s += t.ZstName + "|" + t.ZstStartTime + "|" + t.ZstEndTime + "|";
    num(t.ZstDayMask);
    num(t.ZstMinWorkers);
    num(t.ZstHolidayMode);
    num(t.ZstParentTemplateID ? *t.ZstParentTemplateID : -7);
    for (int64_t h : t.HolidayIds) num(h);
    for (const records::RoleCount& rc : t.MustHaveRoles) num(rc.RoleID), num(rc.Count);
    s += "/";
    for (const records::RoleCount& rc : t.NiceToHaveRoles) num(rc.RoleID), num(rc.Count);
    s += ";";
  }
  for (const records::Holiday& h : p.Holidays) {
    num(h.ID);
    s += h.CalculationType + "|";
    num(h.Month);
    num(h.Day);
    num(h.EasterOffset);
  }
  return s;
}

// The place of `offset` counted directly on the bytes.
json::Position placeOf(std::string_view bytes, uint64_t offset) {
  json::Position p{offset, 1, 1};
  uint64_t lineStart = 0;
  for (uint64_t i = 0; i < offset && i < bytes.size(); ++i) {
    if (bytes[i] == '\n') {
      ++p.line;
      lineStart = i + 1;
    }
  }
  p.column = offset - lineStart + 1;
  return p;
}

bool insideInput(std::string_view bytes, uint64_t line, uint64_t column) {
  uint64_t lines = 1;
  uint64_t lineStart = 0;
  for (uint64_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\n') continue;
    if (lines == line) return column <= i - lineStart + 1;  // the newline itself counts
    ++lines;
    lineStart = i + 1;
  }
  // The last line: up to just past the last byte.
  return line == lines && column >= 1 && column <= bytes.size() - lineStart + 1;
}

const calendar::Zone& berlinZone();

// The tool's report on `bytes` at a fixed instant.
std::string reportOf(std::string_view bytes, const calendar::Instant& now) {
  const capacity::engine::Assessment a =
      capacity::engine::assessDocument(bytes, capacity::engine::RunOptions{}, berlinZone(), now);
  return a.outcome == capacity::engine::Outcome::Report ? a.report : "rejected";
}

const calendar::Zone& berlinZone() {
  static const calendar::Zone zone =
      calendar::loadZoneFrom({"/usr/share/zoneinfo"}, "Europe/Berlin");
  return zone;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  uint32_t seed = static_cast<uint32_t>(size) * 2654435761u + 7;

  // The tool's reading.
  records::InputEnvelope lean;
  json::Error leanError;
  const records::DecodeOutcome outcome =
      records::decodeEnvelopeFromBytes(bytes, lean, records::Keep::AssessedOnly, &leanError);
  size_t fed = 0;
  records::InputEnvelope leanPieces;
  json::Error piecesError;
  FUZZ_CHECK(records::decodeEnvelope(piecesOf(bytes, fed, seed), leanPieces,
                                     records::Keep::AssessedOnly, &piecesError) == outcome);

  // The check's reading.
  fed = 0;
  records::InputEnvelope traced;
  records::DecodeTrace trace;
  json::Error tracedError;
  const records::DecodeOutcome tracedOutcome =
      records::decodeEnvelopeTraced(piecesOf(bytes, fed, seed), traced, trace, tracedError);
  FUZZ_CHECK(tracedOutcome == outcome);
  if (outcome == records::DecodeOutcome::Failed) {
    FUZZ_CHECK(leanError.kind != json::ErrorKind::None);
    FUZZ_CHECK(leanError.offset <= size);
    FUZZ_CHECK(tracedError.kind == leanError.kind && tracedError.offset == leanError.offset);
    FUZZ_CHECK(piecesError.kind == leanError.kind && piecesError.offset == leanError.offset);
    const json::Position expected = placeOf(bytes, leanError.offset);
    FUZZ_CHECK(trace.failedAt.line == expected.line);
    FUZZ_CHECK(trace.failedAt.column == expected.column);
  } else {
    FUZZ_CHECK(assessed(traced) == assessed(lean));
    FUZZ_CHECK(assessed(leanPieces) == assessed(lean));
  }

  // The check as a whole.
  const calendar::Instant current{1717198200, 0, &berlinZone()};
  fed = 0;
  const capacity::check::FileCheck result =
      capacity::check::checkDocument(piecesOf(bytes, fed, seed), capacity::check::readAtMemory(bytes),
                                     berlinZone(), current);
  FUZZ_CHECK(result.accepted == (outcome != records::DecodeOutcome::Failed));
  if (!result.accepted) FUZZ_CHECK(result.findings.size() == 1);
  for (const capacity::check::Finding& f : result.findings) {
    FUZZ_CHECK(insideInput(bytes, f.line, f.column));
    FUZZ_CHECK(!f.code.empty() && !f.message.empty());
    FUZZ_CHECK(f.offset <= size && placeOf(bytes, f.offset).line == f.line &&
               placeOf(bytes, f.offset).column == f.column);
    // What a warning says is not read changes nothing when it is gone.
    if (f.code == "text-after-document") {
      FUZZ_CHECK(reportOf(bytes.substr(0, f.offset), current) == reportOf(bytes, current));
    }
  }
  return 0;
}

// The whole run from raw standard-input bytes.
//
// The bytes are decoded in memory and through a byte source that hands them
// over in small, uneven pieces, with every field and with only the fields
// the assessment reads (as the tool does); all must agree, and the lean
// decode must give the same report. When they decode, the pipeline builds
// the report for a fixed clock, the report is
// encoded, read back by an independent JSON reader and checked against the
// rules a caller relies on: field order, the window of the requested month,
// rollups that add up to the role totals, shortfalls and FTE values that
// follow from the minutes, overall values in [0, 1] with two decimals, and
// the fixed assumptions.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/civil_time.h"
#include "calendar/zone.h"
#include "engine/engine.h"
#include "common/arith.h"
#include "byte_pieces.h"
#include "fuzz_check.h"
#include "records/json_reader.h"
#include "records/json_writer.h"
#include "records/record_dump.h"
#include "records/records.h"
#include "report_json.h"

namespace {

using capacity::e2e::isValidUtf8;
using capacity::e2e::JsonValue;
namespace records = capacity::records;
namespace calendar = capacity::calendar;

// 2024-05-31T23:30:00Z: already 1 June in Berlin, still 31 May in UTC, so a
// run without a valid month shows which zone read the clock.
constexpr int64_t kNow = 1717198200;

const calendar::Zone& berlinZone() {
  static const calendar::Zone zone =
      calendar::loadZoneFrom({"/usr/share/zoneinfo"}, "Europe/Berlin");
  return zone;
}

const calendar::Zone& utcZoneRef() {
  static const calendar::Zone zone = calendar::utcZone();
  return zone;
}

void checkTexts(const records::InputEnvelope& e) {
  for (const records::User& u : e.Payload.Users) FUZZ_CHECK(isValidUtf8(u.Name));
  for (const records::ShiftTemplate& t : e.Payload.ShiftTemplates) {
    FUZZ_CHECK(isValidUtf8(t.ZstName));
    FUZZ_CHECK(isValidUtf8(t.ZstStartTime));
    FUZZ_CHECK(isValidUtf8(t.ZstEndTime));
  }
  for (const records::Holiday& h : e.Payload.Holidays) FUZZ_CHECK(isValidUtf8(h.CalculationType));
}

int64_t toInt(const JsonValue* v) {
  FUZZ_CHECK(v != nullptr && v->kind == JsonValue::Number);
  FUZZ_CHECK(v->text.find_first_of(".eE") == std::string::npos);
  errno = 0;
  char* end = nullptr;
  const long long x = std::strtoll(v->text.c_str(), &end, 10);
  FUZZ_CHECK(errno == 0 && *end == '\0');
  return x;
}

double toDouble(const JsonValue* v) {
  FUZZ_CHECK(v != nullptr && v->kind == JsonValue::Number);
  char* end = nullptr;
  const double x = std::strtod(v->text.c_str(), &end);
  FUZZ_CHECK(*end == '\0' && std::isfinite(x));
  return x;
}

const std::string& toText(const JsonValue* v) {
  FUZZ_CHECK(v != nullptr && v->kind == JsonValue::String);
  return v->text;
}

void checkKeys(const JsonValue& obj, std::initializer_list<const char*> keys) {
  FUZZ_CHECK(obj.kind == JsonValue::Object);
  FUZZ_CHECK(obj.keys.size() == keys.size());
  size_t i = 0;
  for (const char* k : keys) FUZZ_CHECK(obj.keys[i++] == k);
}

bool isLeap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysIn(int64_t y, int64_t m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

// Independent arithmetic for the overall values, from the report's own totals.
double pct(int64_t num, int64_t den) {
  if (den <= 0) return 1;
  const double p = static_cast<double>(num) / static_cast<double>(den);
  return p < 0 ? 0 : (p > 1 ? 1 : p);
}
double r2(double f) { return std::round(f * 100.0) / 100.0; }

// Nearest whole number, halves away from zero; outside the 64-bit range (or
// not a number) the smallest 64-bit value, which is never positive.
int64_t roundToWhole(double v) {
  if (!(v >= -9223372036854775808.0 && v < 9223372036854775808.0)) return INT64_MIN;
  return static_cast<int64_t>(std::round(v));
}

void checkReport(const std::string& text, const records::InputEnvelope& in,
                 const capacity::engine::RunOptions& options, bool utc) {
  FUZZ_CHECK(text.size() >= 2 && text.substr(text.size() - 2) == "}\n");
  FUZZ_CHECK(text.find('\n') == text.size() - 1);
  const auto parsed = capacity::e2e::parseJson(text);
  FUZZ_CHECK(parsed.has_value());
  const JsonValue& r = *parsed;
  checkKeys(r, {"runId", "createdAtISO", "window", "reserveTargetPct", "overall", "roles",
                "weeks", "assumptions"});
  FUZZ_CHECK(toText(r.member("runId")) == options.runId);
  FUZZ_CHECK(toText(r.member("createdAtISO")) == "2024-05-31T23:30:00Z");
  FUZZ_CHECK(toDouble(r.member("reserveTargetPct")) == options.reserveTarget);

  // The window: the requested month, or the current one in the zone.
  const JsonValue& window = *r.member("window");
  checkKeys(window, {"startISO", "endISO"});
  int64_t year = in.Payload.Year, month = in.Payload.Month;
  if (year <= 0 || month < 1 || month > 12) year = 2024, month = utc ? 5 : 6;
  const bool ordinaryYear = year <= 9999;
  if (ordinaryYear) {
    char start[32], end[32];
    std::snprintf(start, sizeof start, "%04lld-%02lld-01T00:00:00", static_cast<long long>(year),
                  static_cast<long long>(month));
    std::snprintf(end, sizeof end, "%04lld-%02lld-%02dT23:59:59", static_cast<long long>(year),
                  static_cast<long long>(month), daysIn(year, month));
    FUZZ_CHECK(toText(window.member("startISO")).rfind(start, 0) == 0);
    FUZZ_CHECK(toText(window.member("endISO")).rfind(end, 0) == 0);
    if (utc) {
      FUZZ_CHECK(toText(window.member("startISO")).ends_with("Z"));
      FUZZ_CHECK(toText(window.member("endISO")).ends_with("Z"));
    }
  }

  const JsonValue& overall = *r.member("overall");
  checkKeys(overall, {"requiredCoveragePct", "niceCoveragePct", "reserveCoveragePct",
                      "progressScore"});
  double ov[4];
  for (size_t i = 0; i < 4; ++i) {
    ov[i] = toDouble(&overall.items[i]);
    FUZZ_CHECK(ov[i] >= 0 && ov[i] <= 1);
    FUZZ_CHECK(r2(ov[i]) == ov[i]);
  }

  const JsonValue& roles = *r.member("roles");
  const JsonValue& weeks = *r.member("weeks");
  FUZZ_CHECK(roles.kind == JsonValue::Array && weeks.kind == JsonValue::Array);
  FUZZ_CHECK(roles.items.empty() == weeks.items.empty());

  uint64_t roleReq = 0, roleNice = 0, roleCap = 0;
  int64_t prevTotal = 0, prevId = 0;
  for (size_t i = 0; i < roles.items.size(); ++i) {
    const JsonValue& a = roles.items[i];
    checkKeys(a, {"roleId", "requiredMinutes", "niceMinutes", "capacityMinutes",
                  "requiredShortfallMinutes", "niceShortfallMinutes", "fteNeededForRequired",
                  "fteNeededForNice", "fteNeededTotal"});
    const int64_t id = toInt(a.member("roleId"));
    const int64_t req = toInt(a.member("requiredMinutes"));
    const int64_t nice = toInt(a.member("niceMinutes"));
    const int64_t cap = toInt(a.member("capacityMinutes"));
    const int64_t reqShort = toInt(a.member("requiredShortfallMinutes"));
    const int64_t niceShort = toInt(a.member("niceShortfallMinutes"));
    // Shortfalls follow from the minutes (sums beyond 64 bits wrap, so the
    // differences are taken the same way).
    FUZZ_CHECK(reqShort >= 0 && niceShort >= 0);
    FUZZ_CHECK(reqShort == std::max<int64_t>(capacity::wrapSub(req, cap), 0));
    const int64_t rem = std::max<int64_t>(capacity::wrapSub(cap, req), 0);
    FUZZ_CHECK(niceShort == std::max<int64_t>(capacity::wrapSub(nice, rem), 0));
    if (req >= 0 && cap >= 0 && nice >= 0) {
      FUZZ_CHECK(reqShort <= req && niceShort <= nice);
      FUZZ_CHECK(reqShort == 0 || cap < req);
    }
    const double fteReq = toDouble(a.member("fteNeededForRequired"));
    const double fteNice = toDouble(a.member("fteNeededForNice"));
    const double fteTotal = toDouble(a.member("fteNeededTotal"));
    for (double f : {fteReq, fteNice, fteTotal}) FUZZ_CHECK(f >= 0 && std::floor(f) == f);
    FUZZ_CHECK(fteReq == std::ceil(static_cast<double>(reqShort) / 2310.0));
    FUZZ_CHECK(fteNice == std::ceil(static_cast<double>(niceShort) / 2310.0));
    FUZZ_CHECK(fteTotal <= fteReq + fteNice && fteTotal >= std::max(fteReq, fteNice));
    // Descending total shortfall; equal totals in ascending role id.
    const int64_t total = capacity::wrapAdd(reqShort, niceShort);
    if (i > 0) {
      FUZZ_CHECK(total <= prevTotal);
      if (total == prevTotal) FUZZ_CHECK(id > prevId);
    }
    prevTotal = total, prevId = id;
    roleReq += static_cast<uint64_t>(req);
    roleNice += static_cast<uint64_t>(nice);
    roleCap += static_cast<uint64_t>(cap);
  }

  uint64_t weekReq = 0, weekNice = 0, weekCap = 0;
  for (const JsonValue& w : weeks.items) {
    checkKeys(w, {"weekStartISO", "requiredMinutes", "niceMinutes", "capacityMinutes"});
    const std::string& start = toText(w.member("weekStartISO"));
    if (ordinaryYear) {
      FUZZ_CHECK(start.find("T00:00:00") != std::string::npos);
      if (utc) FUZZ_CHECK(start.ends_with("Z"));
    }
    weekReq += static_cast<uint64_t>(toInt(w.member("requiredMinutes")));
    weekNice += static_cast<uint64_t>(toInt(w.member("niceMinutes")));
    weekCap += static_cast<uint64_t>(toInt(w.member("capacityMinutes")));
  }
  if (!weeks.items.empty() && ordinaryYear) {
    FUZZ_CHECK(weeks.items.size() >= 4 && weeks.items.size() <= 6);
  }
  // Every counted shift files its minutes under a week of the window and
  // every week gets the same capacity, so the rollups add up to the role
  // totals (exactly; modulo 2^64 where the sums wrap).
  FUZZ_CHECK(weekReq == roleReq);
  FUZZ_CHECK(weekNice == roleNice);
  FUZZ_CHECK(weekCap == roleCap);

  if (roles.items.empty()) {
    for (double v : ov) FUZZ_CHECK(v == 1);
  } else {
    const auto totalReq = static_cast<int64_t>(roleReq);
    const auto totalNice = static_cast<int64_t>(roleNice);
    const auto totalCap = static_cast<int64_t>(roleCap);
    const double reqCov = pct(std::min(totalCap, totalReq), totalReq);
    const int64_t remAfterReq = std::max<int64_t>(capacity::wrapSub(totalCap, totalReq), 0);
    const double niceCov = pct(std::min(remAfterReq, totalNice), totalNice);
    const int64_t target = roundToWhole(
        static_cast<double>(capacity::wrapAdd(totalReq, totalNice)) * options.reserveTarget);
    const int64_t remAfterNice = std::max<int64_t>(capacity::wrapSub(remAfterReq, totalNice), 0);
    const double reserveCov = pct(std::min(remAfterNice, target), target);
    FUZZ_CHECK(ov[0] == r2(reqCov));
    FUZZ_CHECK(ov[1] == r2(niceCov));
    FUZZ_CHECK(ov[2] == r2(reserveCov));
    const double reqPart = 0.6 * reqCov, nicePart = 0.3 * niceCov, reservePart = 0.1 * reserveCov;
    double progress = (reqPart + nicePart) + reservePart;
    if (reqCov < 1 && progress > 0.6 * reqCov) progress = 0.6 * reqCov;
    FUZZ_CHECK(ov[3] == r2(progress));
  }

  const JsonValue& assumptions = *r.member("assumptions");
  FUZZ_CHECK(assumptions.kind == JsonValue::Array && assumptions.items.size() >= 7);
  for (size_t i = 0; i < 7; ++i) {
    FUZZ_CHECK(toText(&assumptions.items[i]) == records::kFixedAssumptions[i]);
  }
  if (assumptions.items.size() > 7) {
    FUZZ_CHECK(assumptions.items.size() >= 9);
    FUZZ_CHECK(toText(&assumptions.items[7]) == records::kDataIssuesHeading);
    for (size_t i = 8; i < assumptions.items.size(); ++i) {
      FUZZ_CHECK(toText(&assumptions.items[i]).rfind("Invalid template (auto-fixed): zst_id=", 0) ==
                 0);
    }
    FUZZ_CHECK(!roles.items.empty());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  // Every field, from memory and from pieces: the same envelope.
  records::InputEnvelope whole;
  const records::DecodeOutcome outcome = records::decodeEnvelopeFromBytes(bytes, whole);
  size_t fed = 0;
  uint32_t seed = static_cast<uint32_t>(size) * 2654435761u + 1;
  records::InputEnvelope pieces;
  FUZZ_CHECK(records::decodeEnvelope(piecesOf(bytes, fed, seed), pieces) == outcome);
  // Only what the assessment reads, from pieces, as the tool itself reads.
  fed = 0;
  records::InputEnvelope assessed;
  FUZZ_CHECK(records::decodeEnvelope(piecesOf(bytes, fed, seed), assessed,
                                     records::Keep::AssessedOnly) == outcome);

  bool onlySpace = true;
  for (char c : bytes) onlySpace = onlySpace && (c == ' ' || c == '\t' || c == '\n' || c == '\r');
  FUZZ_CHECK((outcome == records::DecodeOutcome::NoInput) == onlySpace);
  if (outcome == records::DecodeOutcome::Failed) return 0;
  FUZZ_CHECK(records::dump(whole) == records::dump(pieces));
  checkTexts(whole);

  // Options and zone vary with the input so the corpus explores them too.
  static const double kReserve[] = {0.1, 0, -0.5, 1, 0.15, 1e300, 5e-324};
  const uint32_t h = static_cast<uint32_t>(size) * 31u + (size ? data[size - 1] : 0u);
  capacity::engine::RunOptions options;
  options.runId = "fuzz <&> \"\n";
  options.reserveTarget = kReserve[h % 7];
  const bool utc = (h / 7) % 4 == 0;
  const calendar::Zone& zone = utc ? utcZoneRef() : berlinZone();
  FUZZ_CHECK(utc || zone.name == "Europe/Berlin");

  const calendar::Instant clock{kNow, 0, &zone};
  const auto text =
      records::encodeReport(capacity::engine::buildReport(whole, options, zone, clock, clock));
  FUZZ_CHECK(text.has_value());
  checkReport(*text, whole, options, utc);
  // Storing only what the assessment reads changes nothing in the report.
  const auto lean =
      records::encodeReport(capacity::engine::buildReport(assessed, options, zone, clock, clock));
  FUZZ_CHECK(lean.has_value() && *lean == *text);
  return 0;
}

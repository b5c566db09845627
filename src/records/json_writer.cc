#include "records/json_writer.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "records/utf8.h"

namespace capacity::records {

namespace {

constexpr char kHex[] = "0123456789abcdef";

void appendKey(std::string& out, const char* key) {
  out.push_back('"');
  out.append(key);
  out.append("\":");
}

void appendStringList(std::string& out, const std::vector<std::string>& texts) {
  out.push_back('[');
  for (size_t i = 0; i < texts.size(); ++i) {
    if (i) out.push_back(',');
    appendJsonString(out, texts[i]);
  }
  out.push_back(']');
}

// From 2^53 on every double is whole, and std::to_chars in fixed notation
// writes all of its exact digits (144115188075855872) where the shortest
// round-trip digits suffice (14411518807585587), the rest of the places up to
// the decimal point being zeros (144115188075855870). Below 2^53 the
// neighbouring doubles lie at most 1 apart, so the exact digits of a whole
// value are already the shortest.
bool appendWholeDouble(std::string& out, double value) {
  char buf[64];
  // Shortest digits as d.ddde+XX; the exponent is 15 to 20 here.
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  const char* p = buf;
  if (*p == '-') out.push_back(*p++);
  const char* e = static_cast<const char*>(std::memchr(p, 'e', static_cast<size_t>(res.ptr - p)));
  int exponent = 0;
  std::from_chars(e + 2, res.ptr, exponent);  // after "e+"
  size_t digits = 0;
  for (const char* q = p; q < e; ++q) {
    if (*q == '.') continue;
    out.push_back(*q);
    ++digits;
  }
  // A whole value never has more shortest digits than places before the point.
  out.append(static_cast<size_t>(exponent) + 1 - digits, '0');
  return true;
}

}  // namespace

void appendJsonString(std::string& out, std::string_view text) {
  out.push_back('"');
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  size_t runStart = 0;
  size_t i = 0;
  auto flush = [&](size_t upTo) { out.append(text.data() + runStart, upTo - runStart); };
  while (i < n) {
    const unsigned char c = p[i];
    if (c >= 0x20 && c != '"' && c != '\\' && c < 0x80) {
      ++i;
      continue;
    }
    if (c >= 0x80) {
      const DecodedRune r = decodeRune(p + i, n - i);
      if (r.valid && r.rune != 0x2028 && r.rune != 0x2029) {
        i += static_cast<size_t>(r.width);
        continue;
      }
      flush(i);
      if (!r.valid) {
        out.append("\\ufffd");
      } else {
        out.append(r.rune == 0x2028 ? "\\u2028" : "\\u2029");
      }
      i += static_cast<size_t>(r.width);
      runStart = i;
      continue;
    }
    flush(i);
    switch (c) {
      case '"': out.append("\\\""); break;
      case '\\': out.append("\\\\"); break;
      case '\b': out.append("\\b"); break;
      case '\f': out.append("\\f"); break;
      case '\n': out.append("\\n"); break;
      case '\r': out.append("\\r"); break;
      case '\t': out.append("\\t"); break;
      default:
        out.append("\\u00");
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 0xF]);
    }
    ++i;
    runStart = i;
  }
  flush(n);
  out.push_back('"');
}

bool appendJsonDouble(std::string& out, double value) {
  if (!std::isfinite(value)) return false;
  char buf[64];
  const double mag = std::fabs(value);
  if (mag >= 0x1p53 && mag < 1e21) return appendWholeDouble(out, value);
  if (mag == 0 || (mag >= 1e-6 && mag < 1e21)) {
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    out.append(buf, res.ptr);
    return true;
  }
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  // The exponent is written without leading zeros: 1e-07 becomes 1e-7.
  char* e = static_cast<char*>(std::memchr(buf, 'e', static_cast<size_t>(res.ptr - buf)));
  if (e == nullptr) {
    out.append(buf, res.ptr);
    return true;
  }
  out.append(buf, e + 2);  // mantissa, 'e' and the sign
  const char* digits = e + 2;
  const char* last = res.ptr;
  while (digits + 1 < last && *digits == '0') ++digits;
  out.append(digits, last);
  return true;
}

void appendJsonInt(std::string& out, int64_t value) {
  char buf[24];
  const auto res = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, res.ptr);
}

std::optional<std::string> encodeReport(const AssessResponse& r) {
  std::string out;
  out.reserve(1024 + r.Roles.size() * 320 + r.Weeks.size() * 128 + r.Assumptions.size() * 200);
  bool ok = true;
  auto dbl = [&](const char* key, double v, bool first = false) {
    if (!first) out.push_back(',');
    appendKey(out, key);
    ok = appendJsonDouble(out, v) && ok;
  };
  auto num = [&](const char* key, int64_t v) {
    out.push_back(',');
    appendKey(out, key);
    appendJsonInt(out, v);
  };

  out.push_back('{');
  appendKey(out, "runId");
  appendJsonString(out, r.RunId);
  out.push_back(',');
  appendKey(out, "createdAtISO");
  appendJsonString(out, r.CreatedAtISO);
  out.push_back(',');
  appendKey(out, "window");
  out.push_back('{');
  appendKey(out, "startISO");
  appendJsonString(out, r.Window.StartISO);
  out.push_back(',');
  appendKey(out, "endISO");
  appendJsonString(out, r.Window.EndISO);
  out.push_back('}');
  dbl("reserveTargetPct", r.ReserveTargetPct);
  out.push_back(',');
  appendKey(out, "overall");
  out.push_back('{');
  dbl("requiredCoveragePct", r.Overall.RequiredCoveragePct, true);
  dbl("niceCoveragePct", r.Overall.NiceCoveragePct);
  dbl("reserveCoveragePct", r.Overall.ReserveCoveragePct);
  dbl("progressScore", r.Overall.ProgressScore);
  out.push_back('}');

  out.push_back(',');
  appendKey(out, "roles");
  out.push_back('[');
  for (size_t i = 0; i < r.Roles.size(); ++i) {
    const RoleAssessment& a = r.Roles[i];
    if (i) out.push_back(',');
    out.push_back('{');
    appendKey(out, "roleId");
    appendJsonInt(out, a.RoleId);
    num("requiredMinutes", a.RequiredMinutes);
    num("niceMinutes", a.NiceMinutes);
    num("capacityMinutes", a.CapacityMinutes);
    num("requiredShortfallMinutes", a.RequiredShortfallMinutes);
    num("niceShortfallMinutes", a.NiceShortfallMinutes);
    dbl("fteNeededForRequired", a.FTENeededForRequired);
    dbl("fteNeededForNice", a.FTENeededForNice);
    dbl("fteNeededTotal", a.FTENeededTotal);
    out.push_back('}');
  }
  out.push_back(']');

  out.push_back(',');
  appendKey(out, "weeks");
  out.push_back('[');
  for (size_t i = 0; i < r.Weeks.size(); ++i) {
    const WeekRollup& w = r.Weeks[i];
    if (i) out.push_back(',');
    out.push_back('{');
    appendKey(out, "weekStartISO");
    appendJsonString(out, w.WeekStartISO);
    num("requiredMinutes", w.RequiredMinutes);
    num("niceMinutes", w.NiceMinutes);
    num("capacityMinutes", w.CapacityMinutes);
    out.push_back('}');
  }
  out.push_back(']');

  out.push_back(',');
  appendKey(out, "assumptions");
  appendStringList(out, r.Assumptions);
  out.append("}\n");
  if (!ok) return std::nullopt;
  return out;
}

}  // namespace capacity::records

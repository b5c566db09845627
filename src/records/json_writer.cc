#include "records/json_writer.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "common/escape.h"
#include "common/number_text.h"
#include "common/utf8.h"
#include "records/report_fields.h"

namespace capacity::records {

namespace {

// The high bit of each byte of w that a JSON string cannot carry as it is, or
// that needs a closer look: a control byte, '"', '\\', or any byte of a
// multi-byte character. The lowest flagged byte is always a true one (a
// borrow can only flag bytes above a flagged byte).
inline uint64_t flaggedBytes(uint64_t w) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  constexpr uint64_t kHighs = 0x8080808080808080ULL;
  const uint64_t quote = w ^ (kOnes * '"');
  const uint64_t backslash = w ^ (kOnes * '\\');
  const uint64_t control = (w - kOnes * 0x20) & ~w;
  const uint64_t isQuote = (quote - kOnes) & ~quote;
  const uint64_t isBackslash = (backslash - kOnes) & ~backslash;
  return (control | isQuote | isBackslash | w) & kHighs;
}

// The offset of the first byte at or after i that is not plain printable
// ASCII other than '"' and '\\', or n. Eight bytes at a time: report texts
// are mostly long runs of such bytes.
inline size_t plainRunEnd(const unsigned char* p, size_t i, size_t n) {
  if constexpr (std::endian::native == std::endian::little) {
    while (i + 8 <= n) {
      uint64_t w;
      std::memcpy(&w, p + i, 8);
      if (const uint64_t flagged = flaggedBytes(w)) {
        return i + static_cast<size_t>(std::countr_zero(flagged)) / 8;
      }
      i += 8;
    }
  }
  while (i < n && p[i] >= 0x20 && p[i] < 0x80 && p[i] != '"' && p[i] != '\\') ++i;
  return i;
}

}  // namespace

void appendJsonString(std::string& out, std::string_view text) {
  out.push_back('"');
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  size_t runStart = 0;
  size_t i = 0;
  for (;;) {
    i = plainRunEnd(p, i, n);
    if (i >= n) break;
    const unsigned char c = p[i];
    if (c >= 0x80) {
      const DecodedRune r = decodeRune(p + i, n - i);
      if (r.valid && r.rune != 0x2028 && r.rune != 0x2029) {
        i += static_cast<size_t>(r.width);
        continue;
      }
      out.append(text.data() + runStart, i - runStart);
      if (!r.valid) {
        out.append("\\ufffd");
      } else {
        out.append(r.rune == 0x2028 ? "\\u2028" : "\\u2029");
      }
      i += static_cast<size_t>(r.width);
      runStart = i;
      continue;
    }
    out.append(text.data() + runStart, i - runStart);
    switch (c) {
      case '"': out.append("\\\""); break;
      case '\\': out.append("\\\\"); break;
      case '\b': out.append("\\b"); break;
      case '\f': out.append("\\f"); break;
      case '\n': out.append("\\n"); break;
      case '\r': out.append("\\r"); break;
      case '\t': out.append("\\t"); break;
      default:
        out.append("\\u");
        appendHex(out, c, 4);
    }
    ++i;
    runStart = i;
  }
  out.append(text.data() + runStart, n - runStart);
  out.push_back('"');
}

bool appendJsonDouble(std::string& out, double value) {
  if (!std::isfinite(value)) return false;
  char buf[number::kMaxFixedText];
  const double mag = std::fabs(value);
  // Whole values from 2^53 on get their shortest digits and then zeros
  // (144115188075855870, not the exact 144115188075855872), as every
  // fixed-form value does.
  const bool fixed = mag == 0 || (mag >= 1e-6 && mag < 1e21);
  char* end = fixed ? number::writeFixed(buf, value) : number::writeScientific(buf, value);
  out.append(buf, end);
  return true;
}

void appendJsonInt(std::string& out, int64_t value) {
  char buf[24];
  const auto res = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, res.ptr);
}

namespace {

// The report on its way to the sink: bytes gather in `buf` and go out once
// it holds a piece's worth, so at most one piece (plus the element being
// added) is held at a time.
struct PieceWriter {
  const ReportSink& sink;
  std::string buf;
  int error = 0;

  bool send() {
    if (error == 0 && !buf.empty()) error = sink(buf);
    buf.clear();
    return error == 0;
  }
  bool sendWhenFull() { return buf.size() < kReportPieceBytes || send(); }
};

// What goes before the value of row I of Record: its key, quoted, and a
// colon, after a comma for every row but the first (,"niceMinutes":). Made
// at compile time, so each member costs one append besides its value.
// Writing a report of 146,000 roles took 28% fewer instructions than with
// the comma, quote, key and colon appended one by one (callgrind; timed on
// the large month, see docs/benchmarks.md).
template <class Record, size_t I>
struct KeyText {
  static constexpr std::string_view key = std::get<I>(ReportFields<Record>::rows).key;
  static constexpr size_t size = (I > 0 ? 1 : 0) + key.size() + 3;
  static constexpr std::array<char, size> text = [] {
    std::array<char, size> t{};
    size_t n = 0;
    if (I > 0) t[n++] = ',';
    t[n++] = '"';
    for (const char c : key) t[n++] = c;
    t[n++] = '"';
    t[n++] = ':';
    return t;
  }();
};

template <class Record, size_t I>
void appendKey(std::string& out, std::integral_constant<size_t, I>) {
  out.append(KeyText<Record, I>::text.data(), KeyText<Record, I>::size);
}

// --- Every double finite ---------------------------------------------------

// A report with a double that JSON cannot carry is not written at all, so
// every double is checked before the first byte goes out.
bool finite(const std::string&) { return true; }
bool finite(int64_t) { return true; }
bool finite(double v) { return std::isfinite(v); }
template <class Record>
bool finite(const Record& r);

template <class Record>
bool finite(const std::vector<Record>& records) {
  for (const Record& r : records) {
    if (!finite(r)) return false;
  }
  return true;
}

template <class Record>
bool finite(const Record& r) {
  return forEachReportField<Record>([&](const auto& row, size_t) {
    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(row)>, AssumptionTextsField>) {
      return true;
    } else {
      return finite(r.*row.member);
    }
  });
}

// --- The members of fixed size ---------------------------------------------

void appendValue(std::string& out, const std::string& v) { appendJsonString(out, v); }
void appendValue(std::string& out, int64_t v) { appendJsonInt(out, v); }
void appendValue(std::string& out, double v) { appendJsonDouble(out, v); }  // finite: checked

// {"key":value,...} in the order of the record's rows.
template <class Record>
void appendValue(std::string& out, const Record& r) {
  out.push_back('{');
  forEachReportField<Record>([&](const auto& row, auto index) {
    appendKey<Record>(out, index);
    appendValue(out, r.*row.member);
    return true;
  });
  out.push_back('}');
}

// --- The lists, sent as they grow ------------------------------------------

// The data-issue texts: each distinct text escaped once, with the comma that
// precedes it in the list, then copied for each of its references.
bool sendDataIssues(PieceWriter& w, const RepeatedTexts& issues, bool firstInList) {
  std::string escaped;
  std::vector<size_t> ends;
  ends.reserve(issues.distinct.size());
  for (const std::string& text : issues.distinct) {
    escaped.push_back(',');
    appendJsonString(escaped, text);
    ends.push_back(escaped.size());
  }
  for (const uint32_t ref : issues.order) {
    size_t begin = ref == 0 ? 0 : ends[ref - 1];
    if (firstInList) ++begin;  // no comma before the list's first text
    firstInList = false;
    w.buf.append(escaped, begin, ends[ref] - begin);
    if (!w.sendWhenFull()) return false;
  }
  return true;
}

bool sendAssumptionTexts(PieceWriter& w, const AssessResponse& r) {
  std::string& out = w.buf;
  out.push_back('[');
  for (size_t i = 0; i < r.Assumptions.size(); ++i) {
    if (i) out.push_back(',');
    appendJsonString(out, r.Assumptions[i]);
    if (!w.sendWhenFull()) return false;
  }
  if (!sendDataIssues(w, r.DataIssues, r.Assumptions.empty())) return false;
  out.push_back(']');
  return true;
}

// A list of records: one piece can end after each.
template <class Record>
bool sendValue(PieceWriter& w, const std::vector<Record>& records) {
  w.buf.push_back('[');
  for (size_t i = 0; i < records.size(); ++i) {
    if (i) w.buf.push_back(',');
    appendValue(w.buf, records[i]);
    if (!w.sendWhenFull()) return false;
  }
  w.buf.push_back(']');
  return true;
}

template <class Value>
bool sendValue(PieceWriter& w, const Value& v) {
  appendValue(w.buf, v);
  return true;
}

bool sendReport(PieceWriter& w, const AssessResponse& r) {
  w.buf.push_back('{');
  const bool sent = forEachReportField<AssessResponse>([&](const auto& row, auto index) {
    appendKey<AssessResponse>(w.buf, index);
    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(row)>, AssumptionTextsField>) {
      return sendAssumptionTexts(w, r);
    } else {
      return sendValue(w, r.*row.member);
    }
  });
  if (!sent) return false;
  w.buf.append("}\n");
  return w.send();
}

}  // namespace

StreamResult streamReport(const AssessResponse& r, const ReportSink& sink) {
  if (!finite(r)) return {StreamStatus::NotEncodable, 0};
  PieceWriter w{sink, {}, 0};
  w.buf.reserve(kReportPieceBytes + 4096);
  if (!sendReport(w, r)) return {StreamStatus::SinkFailed, w.error};
  return {};
}

std::optional<std::string> encodeReport(const AssessResponse& r) {
  std::string text;
  const ReportSink toText = [&](std::string_view piece) {
    text.append(piece);
    return 0;
  };
  if (streamReport(r, toText).status != StreamStatus::Written) return std::nullopt;
  return text;
}

}  // namespace capacity::records

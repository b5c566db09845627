// src/overviews: the year and the organisation at a glance, as page, text and CSV.

#include "overviews/csv_export.h"

#include "common/escape.h"
#include "common/number_text.h"

namespace capacity::view {

namespace {

// A decimal number as a spreadsheet reads one: sign, digits, a fraction, an
// exponent.
bool isNumber(std::string_view t) {
  size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  size_t digits = 0;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    size_t exponent = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++exponent;
    if (exponent == 0) return false;
  }
  return i == t.size();
}

// The shortest text that reads back as the same double: 7, 0.82, 1e+20.
std::string csvNumber(double value) {
  char text[number::kMaxShortestText];
  return std::string(text, number::writeShortest(text, value));
}

void endRow(std::string& out) {
  out.back() = '\r';  // the last cell's comma
  out += '\n';
}

}  // namespace

std::string csvText(std::string_view text) {
  std::string t = escapeUntrusted(text);
  if (!t.empty() && std::string_view("=+-@\t\r").find(t[0]) != std::string_view::npos &&
      !isNumber(t)) {
    t.insert(t.begin(), '\'');
  }
  if (t.find_first_of(",\"\r\n") == std::string::npos) return t;
  std::string quoted = "\"";
  for (char c : t) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string csvHours(int64_t minutes) {
  // Hundredths of an hour: minutes x 100 / 60 = minutes x 5 / 3, rounded
  // half away from zero, in unsigned arithmetic on the magnitude.
  const bool negative = minutes < 0;
  const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(minutes) : static_cast<uint64_t>(minutes);
  const uint64_t hundredths = (magnitude / 3) * 5 + ((magnitude % 3) * 10 + 3) / 6;
  const std::string fraction = std::to_string(hundredths % 100);
  return std::string(negative && hundredths > 0 ? "-" : "") + std::to_string(hundredths / 100) +
         "." + (fraction.size() < 2 ? "0" : "") + fraction;
}

std::string csvValue(const Value& value) {
  switch (value.kind) {
    case ValueKind::Empty: return "";
    case ValueKind::Text: return csvText(value.text);
    case ValueKind::Minutes: return csvHours(value.integer);
    case ValueKind::Fraction:
    case ValueKind::Score:
    case ValueKind::Number: return csvNumber(value.number);
    case ValueKind::Count: return std::to_string(value.count);
    case ValueKind::Integer: return std::to_string(value.integer);
    case ValueKind::Month: return value.text;  // our own key: 2024-03
    case ValueKind::Flag: return value.flag ? "true" : "false";
  }
  return "";
}

std::string csvHeader(const Table& table) {
  std::string out;
  for (const Column& c : table.columns) {
    out += c.name;
    out += ',';
  }
  endRow(out);
  return out;
}

std::string csvRows(const std::vector<Row>& rows) {
  std::string out;
  for (const Row& row : rows) {
    for (const Value& v : row) {
      out += csvValue(v);
      out += ',';
    }
    endRow(out);
  }
  return out;
}

}  // namespace capacity::view

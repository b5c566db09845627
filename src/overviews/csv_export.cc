// src/overviews: the year and the organisation at a glance, as page, text and CSV.

#include "overviews/csv_export.h"

#include "common/escape.h"
#include "common/number_text.h"
#include "formatting/format.h"
#include "month_view/figures.h"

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

std::string csvCount(uint64_t value) { return std::to_string(value); }

std::string csvOptional(const std::optional<uint64_t>& value) {
  return value ? std::to_string(*value) : "";
}

uint64_t positive(int64_t minutes) { return minutes > 0 ? static_cast<uint64_t>(minutes) : 0; }

void endRow(std::string& out) {
  out.back() = '\r';  // the last cell's comma
  out += '\n';
}

void cell(std::string& out, std::string_view text) {
  out += text;
  out += ',';
}

// The input as given; standard input by name, as in messages.
std::string fileCell(const std::string& path) {
  return csvText(path == "-" ? "standard input" : path);
}

std::string idText(const Loaded& in) {
  return in.departmentId ? std::to_string(*in.departmentId) : "";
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

CsvRows departmentRows(const std::string& department, const Overview& o,
                       const DepartmentRead& read) {
  CsvRows rows;
  const std::string name = csvText(department);
  for (const OverviewMonth& m : o.months) {
    const records::AssessResponse& report = *m.figures.report;
    const Loaded& in = *m.input;
    const std::string month = m.figures.monthStart ? monthKey(*m.figures.monthStart) : "";
    const std::string file = fileCell(in.path);
    const std::string id = idText(in);
    const size_t weeks = report.Weeks.size();
    for (const records::RoleAssessment& role : report.Roles) {
      std::string& out = rows.roles;
      const uint64_t required = positive(role.RequiredShortfallMinutes);
      const uint64_t optional = positive(role.NiceShortfallMinutes);
      for (const std::string& text : {name, id, month, file, std::to_string(role.RoleId),
                                      csvHours(role.RequiredMinutes), csvHours(role.NiceMinutes),
                                      csvHours(role.CapacityMinutes),
                                      csvHours(role.RequiredShortfallMinutes),
                                      csvHours(role.NiceShortfallMinutes),
                                      csvNumber(role.FTENeededForRequired),
                                      csvNumber(role.FTENeededForNice),
                                      csvNumber(role.FTENeededTotal),
                                      csvOptional(peopleNeeded(required, weeks)),
                                      csvOptional(peopleNeeded(optional, weeks)),
                                      csvOptional(peopleNeeded(required + optional, weeks))}) {
        cell(out, text);
      }
      endRow(out);
    }
    const MonthPeople people = peopleOfMonth(report);
    const records::Overall& overall = report.Overall;
    const uint64_t findings = in.isMonth ? in.check.findings.size() : 0;
    for (const std::string& text :
         {name, id, month, file, std::string(in.isMonth ? "month" : "report"),
          csvNumber(overall.RequiredCoveragePct), csvNumber(overall.NiceCoveragePct),
          csvNumber(overall.ReserveCoveragePct), csvNumber(overall.ProgressScore),
          csvHours(static_cast<int64_t>(m.figures.requiredShortfallMinutes)),
          csvHours(static_cast<int64_t>(m.figures.optionalShortfallMinutes)),
          csvCount(people.required), csvCount(people.optional),
          csvCount(m.figures.rolesShortOfRequired),
          std::string(m.figures.cautions.empty() ? "false" : "true"), csvCount(findings),
          csvCount(m.figures.issueShifts)}) {
      cell(rows.months, text);
    }
    endRow(rows.months);
  }
  // The months' own findings, every month read, then the organisation's.
  for (const auto& in : read.loaded) {
    if (!in->ok || !in->isMonth) continue;
    const auto start = dateOf(in->report.Window.StartISO);
    const std::string month = start ? monthKey(*start) : "";
    for (const check::Finding& f : in->check.findings) {
      for (const std::string& text : {name, month, fileCell(in->path), std::to_string(f.line),
                                      std::to_string(f.column), csvText(f.code),
                                      csvText(f.message)}) {
        cell(rows.findings, text);
      }
      endRow(rows.findings);
    }
  }
  for (const OrgFinding& f : read.findings) {
    for (const std::string& text : {name, f.month, f.file.empty() ? std::string() : fileCell(f.file),
                                    std::string(), std::string(),
                                    csvText(f.code), csvText(f.words)}) {
      cell(rows.findings, text);
    }
    endRow(rows.findings);
  }
  return rows;
}

}  // namespace capacity::view

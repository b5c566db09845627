// src/overviews: the year and the organisation at a glance, as page, text and CSV.
//
// The year at a glance for an 80-column terminal: the months as a table,
// each verdict under its month, then the grid in blocks of as many months as
// fit beside the role column, then the totals per role.
#include <algorithm>

#include "common/escape.h"
#include "formatting/format.h"
#include "month_view/text_layout.h"
#include "overviews/overview_page.h"

namespace capacity::view {

namespace {

constexpr size_t kCellColumns = 6;  // " Mar24", "    12"

std::string trimmed(std::string line) {
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

// "Mar24": three letters and two digits of the year, to fit twelve columns.
std::string cellTitle(const OverviewMonth& m) {
  if (!m.figures.monthStart) return m.shortTitle.substr(0, kCellColumns - 1);
  const int64_t year = m.figures.monthStart->year;
  const int64_t twoDigits = ((year % 100) + 100) % 100;
  return std::string(monthName(m.figures.monthStart->month).substr(0, 3)) +
         (twoDigits < 10 ? "0" : "") + std::to_string(twoDigits);
}

void appendMonths(std::string& out, const Overview& o) {
  appendHeading(out, "Months");
  size_t titleWidth = 5;
  for (const OverviewMonth& m : o.months) titleWidth = std::max(titleWidth, displayWidth(m.title));
  appendLine(out, padRight("Month", titleWidth) + "  Required  Optional  Warnings");
  for (const OverviewMonth& m : o.months) {
    const records::Overall& overall = m.figures.report->Overall;
    appendLine(out, trimmed(padRight(escapeUntrusted(m.title), titleWidth) + "  " +
                            padLeft(percentText(overall.RequiredCoveragePct), 8) + "  " +
                            padLeft(percentText(overall.NiceCoveragePct), 8) + "  " +
                            warningsText(m)));
    appendWrapped(out, m.figures.verdict + ".", "  ", "  ");
  }
  if (o.failed.empty()) return;
  appendHeading(out, "Not read");
  for (const Loaded* in : o.failed) {
    // The first line written to standard error names the input already.
    appendWrapped(out, in->errorLines.substr(0, in->errorLines.find('\n')), "", "  ");
  }
}

void appendGrid(std::string& out, const Overview& o) {
  appendHeading(out, "People needed per role and month");
  appendWrapped(out, gridNote(), "", "");
  if (o.roles.empty()) {
    appendLine(out, "  No month has demand for any role.");
    return;
  }
  if (!o.largestGaps.empty()) {
    out += '\n';
    appendLine(out, "Largest gaps:");
    for (const Gap& g : o.largestGaps) appendWrapped(out, gapText(o, g), "  ", "    ");
  }
  size_t roleWidth = 4;
  for (const RoleRow& row : o.roles) roleWidth = std::max(roleWidth, std::to_string(row.roleId).size());
  const size_t perBlock = std::max<size_t>(1, (kTerminalColumns - roleWidth) / kCellColumns);
  for (size_t first = 0; first < o.months.size(); first += perBlock) {
    const size_t last = std::min(o.months.size(), first + perBlock);
    out += '\n';
    std::string head = padLeft("Role", roleWidth);
    for (size_t m = first; m < last; ++m) head += padLeft(cellTitle(o.months[m]), kCellColumns);
    appendLine(out, head);
    for (const RoleRow& row : o.roles) {
      std::string line = padLeft(std::to_string(row.roleId), roleWidth);
      for (size_t m = first; m < last; ++m) {
        const std::string cell = row.people[m] ? groupedCount(*row.people[m]) : "-";
        line += padLeft(cell.size() < kCellColumns ? cell : "many", kCellColumns);
      }
      appendLine(out, line);
    }
  }
  if (o.hiddenRoles > 0) {
    appendWrapped(out, "Only the " + groupedCount(o.roles.size()) +
                           " roles with the largest shortfalls are shown; " +
                           groupedCount(o.hiddenRoles) + " more are in the months' summaries.",
                  "", "");
  }
}

void appendTotals(std::string& out, const Overview& o) {
  if (o.roles.empty()) return;
  appendHeading(out, "Totals per role, over all months");
  size_t roleWidth = 4;
  for (const RoleRow& row : o.roles) roleWidth = std::max(roleWidth, std::to_string(row.roleId).size());
  appendLine(out, padLeft("", roleWidth) + "    Short of    Short of    Peak  Months");
  appendLine(out, padLeft("Role", roleWidth) + "  required h  optional h  people   short");
  for (const RoleRow& row : o.roles) {
    appendLine(out, padLeft(std::to_string(row.roleId), roleWidth) + "  " +
                        padLeft(hoursText(false, row.requiredShortfallMinutes), 10) + "  " +
                        padLeft(hoursText(false, row.optionalShortfallMinutes), 10) + "  " +
                        padLeft(groupedCount(row.peakPeople), 6) + "  " +
                        padLeft(groupedCount(row.monthsShort), 6));
  }
}

}  // namespace

std::string writeOverviewText(const Overview& o) {
  std::string out;
  appendWrapped(out, o.verdict + ".", "", "");
  if (!o.months.empty()) {
    out += '\n';
    std::string span = o.months.front().title;
    if (o.months.size() > 1) span += " to " + o.months.back().title;
    appendWrapped(out, span + ", " + groupedCount(o.months.size()) +
                           (o.months.size() == 1 ? " month" : " months"),
                  "Months   ", "         ");
  }
  const std::string department = departmentText(o);
  if (!department.empty()) appendWrapped(out, department, "Department  ", "            ");
  if (!o.departmentFindings.empty()) {
    appendHeading(out, "About these inputs");
    for (const std::string& words : o.departmentFindings) appendWrapped(out, words + ".", "", "  ");
  }
  appendMonths(out, o);
  appendGrid(out, o);
  appendTotals(out, o);
  return out;
}

}  // namespace capacity::view

// src/overviews: the year and the organisation at a glance, as page, text and CSV.
//
// Every department at a glance for an 80-column terminal: the verdict, the
// findings about the inputs, the department x month grid in blocks of as
// many months as fit beside the names, then the table of departments.
#include <algorithm>

#include "common/escape.h"
#include "formatting/format.h"
#include "month_view/text_layout.h"
#include "overviews/organisation_page.h"

namespace capacity::view {

namespace {

constexpr size_t kCellColumns = 6;   // " Mar24", "   12*"
constexpr size_t kLongestName = 20;  // department names are cut beyond this

std::string cellTitle(const calendar::CivilDate& c) {
  const int64_t twoDigits = ((c.year % 100) + 100) % 100;
  return std::string(monthName(c.month).substr(0, 3)) + (twoDigits < 10 ? "0" : "") +
         std::to_string(twoDigits);
}

size_t nameWidth(const Organisation& o) {
  size_t width = 10;  // "Department"
  for (const Department& d : o.departments) {
    width = std::max(width, std::min(kLongestName, displayWidth(escapeUntrusted(d.name))));
  }
  return width;
}

std::string shownName(const Department& d, size_t width) {
  return fitWidth(escapeUntrusted(d.name), width);
}

void appendFindings(std::string& out, const Organisation& o) {
  if (o.findings.empty()) return;
  appendHeading(out, "Findings about the inputs");
  for (const OrgFinding& f : o.findings) appendWrapped(out, f.words + ".", "", "  ");
}

void appendGrid(std::string& out, const Organisation& o) {
  appendHeading(out, "People needed per department and month");
  appendWrapped(out, organisationGridNote(), "", "");
  if (o.columns.empty()) {
    appendLine(out, "  No department has a month to show.");
    return;
  }
  if (!o.largestGaps.empty()) {
    out += '\n';
    appendLine(out, "Largest gaps:");
    for (const OrgGap& g : o.largestGaps) {
      appendWrapped(out, organisationGapText(o, g), "  ", "    ");
    }
  }
  const size_t width = nameWidth(o);
  const size_t perBlock = std::max<size_t>(1, (kTerminalColumns - width) / kCellColumns);
  std::vector<std::vector<long>> byColumn;
  byColumn.reserve(o.departments.size());
  for (const Department& d : o.departments) byColumn.push_back(monthsByColumn(o, d));
  for (size_t first = 0; first < o.columns.size(); first += perBlock) {
    const size_t last = std::min(o.columns.size(), first + perBlock);
    out += '\n';
    std::string head = padRight("Department", width);
    for (size_t c = first; c < last; ++c) head += padLeft(cellTitle(o.columns[c]), kCellColumns);
    appendLine(out, head);
    for (size_t d = 0; d < o.departments.size(); ++d) {
      const Department& dep = o.departments[d];
      std::string line = padRight(shownName(dep, width), width);
      for (size_t c = first; c < last; ++c) {
        const long m = byColumn[d][c];
        std::string cell = "-";
        if (m >= 0) {
          const DepartmentMonth& month = dep.months[static_cast<size_t>(m)];
          cell = groupedCount(month.requiredPeople);
          if (cell.size() >= kCellColumns - 1) cell = "many";
          if (month.dataDropped) cell += "*";
        }
        line += padLeft(cell, kCellColumns);
      }
      appendLine(out, line);
    }
  }
}

void appendDepartments(std::string& out, const Organisation& o) {
  appendHeading(out, "Departments");
  const size_t width = nameWidth(o);
  // 7 + 8 + 8 + 12 + 12 + 10 columns beside a name of at most 20: 77.
  appendLine(out, padRight("", width) + padLeft("", 7) + padLeft("Months", 8) +
                      padLeft("Peak", 8) + padLeft("Short of", 12) + padLeft("Short of", 12));
  appendLine(out, padRight("Department", width) + padLeft("Months", 7) + padLeft("short", 8) +
                      padLeft("people", 8) + padLeft("required h", 12) +
                      padLeft("optional h", 12) + padLeft("Findings", 10));
  for (const Department& d : o.departments) {
    std::string line = padRight(shownName(d, width), width) + padLeft(groupedCount(d.months.size()), 7) +
                       padLeft(groupedCount(d.monthsShort), 8) + padLeft(groupedCount(d.peakPeople), 8) +
                       padLeft(hoursText(false, d.requiredShortfallMinutes), 12) +
                       padLeft(hoursText(false, d.optionalShortfallMinutes), 12) +
                       padLeft(groupedCount(d.findings), 10);
    appendLine(out, line);
    const std::string ids = departmentIdsText(d.departmentIds);
    if (!ids.empty()) appendWrapped(out, ids, "  ", "  ");
  }
}

}  // namespace

std::string writeOrganisationText(const Organisation& o) {
  std::string out;
  appendWrapped(out, o.verdict + ".", "", "");
  out += '\n';
  std::string span = groupedCount(o.departments.size()) +
                     (o.departments.size() == 1 ? " department" : " departments");
  if (!o.columns.empty()) {
    span += ", " + std::string(monthName(o.columns.front().month)) + " " +
            std::to_string(o.columns.front().year);
    if (o.columns.size() > 1) {
      span += " to " + std::string(monthName(o.columns.back().month)) + " " +
              std::to_string(o.columns.back().year);
    }
    span += " (" + groupedCount(o.columns.size()) + (o.columns.size() == 1 ? " month)" : " months)");
  }
  appendWrapped(out, span, "Departments  ", "             ");
  appendFindings(out, o);
  appendGrid(out, o);
  appendDepartments(out, o);
  return out;
}

}  // namespace capacity::view

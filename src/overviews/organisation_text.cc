// src/overviews: the year and the organisation at a glance, as page, text and CSV.
//
// Every department at a glance for an 80-column terminal: the verdict, the
// findings about the inputs, the department x month grid in blocks of as
// many months as fit beside the names, then the table of departments.
#include <algorithm>
#include <array>

#include "common/escape.h"
#include "formatting/format.h"
#include "i18n/catalogue.h"
#include "i18n/forms.h"
#include "month_view/text_layout.h"
#include "overviews/organisation_page.h"

namespace capacity::view {

namespace {

constexpr size_t kCellColumns = 6;   // " Mar24", "   12*"
constexpr size_t kLongestName = 20;  // department names are cut beyond this

// "Mar24", "Mär24"
std::string cellTitle(const calendar::CivilDate& c, i18n::Language lang) {
  const int64_t twoDigits = ((c.year % 100) + 100) % 100;
  return std::string(i18n::monthShort(lang, c.month)) + (twoDigits < 10 ? "0" : "") +
         std::to_string(twoDigits);
}

// The names' column: as wide as its head or the widest name, names cut
// beyond `longest`.
size_t nameWidth(const Organisation& o, size_t longest = kLongestName) {
  size_t width = displayWidth(i18n::tr(o.lang, "Department"));
  for (const Department& d : o.departments) {
    width = std::max(width, std::min(longest, displayWidth(escapeUntrusted(d.name))));
  }
  return width;
}

std::string shownName(const Department& d, size_t width) {
  return fitWidth(escapeUntrusted(d.name), width);
}

void appendFindingsLines(std::string& out, const Organisation& o) {
  if (o.findings.empty()) return;
  appendHeading(out, i18n::tr(o.lang, "Findings about the inputs"));
  for (const OrgFinding& f : o.findings) appendWrapped(out, f.words + ".", "", "  ");
}

void appendGridLines(std::string& out, const Organisation& o) {
  const i18n::Language lang = o.lang;
  appendHeading(out, i18n::tr(lang, "People needed per department and month"));
  appendWrapped(out, organisationGridNote(lang), "", "");
  if (o.columns.empty()) {
    appendLine(out, "  " + std::string(i18n::tr(lang, "No department has a month to show.")));
    return;
  }
  if (!o.largestGaps.empty()) {
    out += '\n';
    appendLine(out, i18n::tr(lang, "Largest gaps:"));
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
    std::string head = padRight(i18n::tr(lang, "Department"), width);
    for (size_t c = first; c < last; ++c) {
      head += padLeft(cellTitle(o.columns[c], lang), kCellColumns);
    }
    appendLine(out, head);
    for (size_t d = 0; d < o.departments.size(); ++d) {
      const Department& dep = o.departments[d];
      std::string line = padRight(shownName(dep, width), width);
      for (size_t c = first; c < last; ++c) {
        const long m = byColumn[d][c];
        std::string cell = "-";
        if (m >= 0) {
          const DepartmentMonth& month = dep.months[static_cast<size_t>(m)];
          cell = groupedCount(month.requiredPeople, lang);
          // TRANSLATORS: a grid cell's number too wide for its five columns.
          if (cell.size() >= kCellColumns - 1) cell = i18n::tr(lang, "many");
          if (month.dataDropped) cell += "*";
        }
        line += padLeft(cell, kCellColumns);
      }
      appendLine(out, line);
    }
  }
}

// A column of the departments' table: its head on two lines, the second
// aligned with the figures; as wide as its widest word, and at least
// `figures`.
struct HeadColumn {
  std::string_view top;
  std::string_view bottom;
  size_t width;
};

HeadColumn column(std::string_view top, std::string_view bottom, size_t figures) {
  return {top, bottom, std::max({figures, displayWidth(top) + 1, displayWidth(bottom) + 1})};
}

void appendDepartmentsLines(std::string& out, const Organisation& o) {
  const i18n::Language lang = o.lang;
  appendHeading(out, i18n::tr(lang, "Departments"));
  // TRANSLATORS: the heads of the departments' table in the organisation's
  // summary, each on two lines of a narrow column: the months given, the
  // months short of required demand, the largest count of people needed in
  // a month, the hours short of required and of optional demand, and the
  // count of findings.
  const std::array<HeadColumn, 6> columns = {
      column("", i18n::trc(lang, "summary column", "Months"), 7),
      column(i18n::trc(lang, "summary column, top", "Months"),
             i18n::trc(lang, "summary column, bottom", "short"), 8),
      column(i18n::trc(lang, "summary column, top", "Peak"),
             i18n::trc(lang, "summary column, bottom", "people"), 8),
      column(i18n::trc(lang, "summary column, top", "Short of"),
             i18n::trc(lang, "summary column, bottom", "required h"), 12),
      column(i18n::trc(lang, "summary column, top", "Short of"),
             i18n::trc(lang, "summary column, bottom", "optional h"), 12),
      column("", i18n::trc(lang, "summary column", "Findings"), 10),
  };
  // 7 + 8 + 8 + 12 + 12 + 10 columns beside a name of at most 20: 77 in
  // English. Wider heads (German's) leave the names less, so that a line
  // stays within the terminal's 80 columns.
  size_t figures = 0;
  for (const HeadColumn& c : columns) figures += c.width;
  const size_t room = kTerminalColumns > figures ? kTerminalColumns - figures : 1;
  const size_t width = nameWidth(o, std::min(kLongestName, room));
  std::string top = padRight("", width);
  std::string bottom = padRight(i18n::tr(lang, "Department"), width);
  for (size_t c = 0; c < columns.size(); ++c) {
    if (c + 1 < columns.size()) top += padLeft(columns[c].top, columns[c].width);
    bottom += padLeft(columns[c].bottom, columns[c].width);
  }
  appendLine(out, top);
  appendLine(out, bottom);
  for (const Department& d : o.departments) {
    const std::string cells[6] = {groupedCount(d.months.size(), lang),
                                  groupedCount(d.monthsShort, lang),
                                  groupedCount(d.peakPeople, lang),
                                  hoursText(false, d.requiredShortfallMinutes, lang),
                                  hoursText(false, d.optionalShortfallMinutes, lang),
                                  groupedCount(d.findings, lang)};
    std::string line = padRight(shownName(d, width), width);
    for (size_t c = 0; c < columns.size(); ++c) line += padLeft(cells[c], columns[c].width);
    appendLine(out, line);
    const std::string ids = departmentIdsText(d.departmentIds, lang);
    if (!ids.empty()) appendWrapped(out, ids, "  ", "  ");
  }
}

}  // namespace

std::string writeOrganisationText(const Organisation& o) {
  const i18n::Language lang = o.lang;
  std::string out;
  appendWrapped(out, o.verdict + ".", "", "");
  out += '\n';
  const std::string count = groupedCount(o.departments.size(), lang);
  const std::string span =
      o.columns.empty()
          ? i18n::trnf(lang, "{0} department", "{0} departments", o.departments.size(), {count})
          : i18n::trnf(lang, "{0} department, {1}", "{0} departments, {1}", o.departments.size(),
                       {count, organisationSpanText(o)});
  // TRANSLATORS: the label before the count of departments and their span
  // of months; the next lines are indented to the width of the label.
  const std::string label = std::string(i18n::tr(lang, "Departments")) + "  ";
  appendWrapped(out, span, label, std::string(displayWidth(label), ' '));
  appendFindingsLines(out, o);
  appendGridLines(out, o);
  appendDepartmentsLines(out, o);
  return out;
}

}  // namespace capacity::view

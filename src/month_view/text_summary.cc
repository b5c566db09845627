// src/month_view: one month shown: its figures, verdict, findings, page and summary.

#include "month_view/text_summary.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/escape.h"
#include "formatting/format.h"
#include "month_view/explain.h"
#include "month_view/text_layout.h"

namespace capacity::view {

namespace {

constexpr size_t kBarColumns = 30;

// A column of a text table: two header lines, then one cell per row.
struct Column {
  std::string top;
  std::string bottom;
  std::vector<std::string> cells;
  bool alignRight = true;
};

// Columns separated by two spaces; false when they need more than the
// terminal's width.
bool tableFits(const std::vector<Column>& columns, std::vector<size_t>& widths) {
  size_t total = 0;
  widths.clear();
  for (const Column& c : columns) {
    size_t w = std::max(displayWidth(c.top), displayWidth(c.bottom));
    for (const std::string& cell : c.cells) w = std::max(w, displayWidth(cell));
    widths.push_back(w);
    total += w + (widths.size() > 1 ? 2 : 0);
  }
  return total <= kTerminalColumns;
}

std::string tableRow(const std::vector<Column>& columns, const std::vector<size_t>& widths,
                     const std::string Column::*header, size_t row) {
  std::string line;
  for (size_t i = 0; i < columns.size(); ++i) {
    const std::string& text = header ? columns[i].*header : columns[i].cells[row];
    if (i > 0) line += "  ";
    line += columns[i].alignRight ? padLeft(text, widths[i]) : padRight(text, widths[i]);
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

void appendTable(std::string& out, const std::vector<Column>& columns,
                 const std::vector<size_t>& widths) {
  if (std::any_of(columns.begin(), columns.end(), [](const Column& c) { return !c.top.empty(); })) {
    appendLine(out, tableRow(columns, widths, &Column::top, 0));
  }
  appendLine(out, tableRow(columns, widths, &Column::bottom, 0));
  const size_t rows = columns.empty() ? 0 : columns[0].cells.size();
  for (size_t r = 0; r < rows; ++r) appendLine(out, tableRow(columns, widths, nullptr, r));
}

std::string bar(double fraction) {
  double share = fraction > 0 ? fraction : 0;
  if (share > 1) share = 1;
  const auto filled = static_cast<size_t>(std::lround(share * kBarColumns));
  return std::string(filled, '#') + std::string(kBarColumns - filled, '.');
}

// --- Sections --------------------------------------------------------------

void appendHead(std::string& out, const Figures& f) {
  const records::AssessResponse& r = *f.report;
  appendWrapped(out, f.verdict + ".", "", "");
  out += '\n';
  appendWrapped(out, f.monthTitle, "Month    ", "         ");
  appendWrapped(out, r.Window.StartISO + " to " + r.Window.EndISO, "Window   ", "         ");
  appendWrapped(out, r.RunId, "Run id   ", "         ");
  appendWrapped(out, r.CreatedAtISO, "Created  ", "         ");
}

void appendFindings(std::string& out, const CheckedMonth& checked) {
  const size_t all = checked.check->findings.size();
  appendHeading(out, all == 0 ? std::string("Findings: none")
                              : "Findings: " + groupedCount(all) +
                                    (all == 1 ? " finding" : " findings"));
  if (all == 0) {
    appendWrapped(out, "capacity_check finds nothing in this month: the tool reads every "
                       "template, user and holiday as written.", "  ", "  ");
    return;
  }
  for (const ShownFinding& s : checked.shown) {
    const check::Finding& f = *s.finding;
    std::string line = placeText(f) + ": " + std::string(severityText(f)) + " " + f.code + ": ";
    if (!f.pointer.empty()) line += f.pointer + ": ";
    appendWrapped(out, line + f.message, "", "    ");
    out += check::excerptLines(s.excerpt);
  }
  if (checked.hidden > 0) {
    appendWrapped(out, groupedCount(checked.hidden) +
                           (checked.hidden == 1 ? " more finding is" : " more findings are") +
                           " not shown; capacity_check lists them all.", "", "");
  }
}

void appendOverall(std::string& out, const Figures& f) {
  appendHeading(out, "Overall");
  const auto lines = overallMeasures(f.report->Overall);
  size_t valueWidth = 0;
  for (const OverallMeasure& l : lines) valueWidth = std::max(valueWidth, displayWidth(l.shown));
  const bool barsFit = 2 + 19 + valueWidth + 2 + kBarColumns <= kTerminalColumns;
  for (const OverallMeasure& l : lines) {
    if (barsFit) {
      appendLine(out, "  " + padRight(l.label, 19) + padLeft(l.shown, valueWidth) + "  " +
                          bar(l.value));
    } else {
      appendWrapped(out, std::string(l.label) + ": " + l.shown, "  ", "    ");
    }
  }
  appendWrapped(out, reserveNote(*f.report), "  ", "  ");
}

void appendWeeks(std::string& out, const Figures& f) {
  appendHeading(out, "Weeks, in hours");
  if (f.weeks.empty()) {
    appendLine(out, "  The report lists no weeks.");
    return;
  }
  std::vector<Column> columns = {
      {"", "Week of", {}, false}, {"", "Required", {}, true}, {"", "Optional", {}, true},
      {"", "Demand", {}, true},   {"", "Capacity", {}, true},
  };
  bool anyBefore = false;
  for (const WeekFigures& w : f.weeks) {
    const records::WeekRollup& line = *w.line;
    std::string label = w.start ? dayText(*w.start) : escapeUntrusted(line.WeekStartISO);
    if (w.startsBeforeMonth || w.endsAfterMonth) {
      label += " *";
      anyBefore = true;
    }
    columns[0].cells.push_back(label);
    columns[1].cells.push_back(hoursText(line.RequiredMinutes));
    columns[2].cells.push_back(hoursText(line.NiceMinutes));
    columns[3].cells.push_back(weekDemandText(line));
    columns[4].cells.push_back(hoursText(line.CapacityMinutes));
  }
  std::vector<size_t> widths;
  if (tableFits(columns, widths)) {
    appendTable(out, columns, widths);
  } else {
    for (size_t i = 0; i < f.weeks.size(); ++i) {
      appendWrapped(out,
                    columns[0].cells[i] + ": required " + columns[1].cells[i] + ", optional " +
                        columns[2].cells[i] + ", demand " + columns[3].cells[i] +
                        ", capacity " + columns[4].cells[i],
                    "", "  ");
    }
  }
  if (anyBefore) appendWrapped(out, "* " + partialWeeksNote(f), "", "  ");
}

std::string peopleText(const RoleFigures& role) {
  if (!role.peopleForRequired || !role.peopleForAll) return "-";
  return groupedCount(*role.peopleForRequired) + "/" + groupedCount(*role.peopleForAll);
}

std::string fteText(const records::RoleAssessment& line) {
  return wholeText(line.FTENeededForRequired) + "/" + wholeText(line.FTENeededForNice) + "/" +
         wholeText(line.FTENeededTotal);
}

void appendRoleBlocks(std::string& out, const Figures& f) {
  for (const RoleFigures& role : f.shownRoles) {
    const records::RoleAssessment& r = *role.line;
    appendLine(out, "Role " + std::to_string(r.RoleId));
    appendWrapped(out,
                  "required " + hoursText(r.RequiredMinutes) + " h, optional " +
                      hoursText(r.NiceMinutes) + " h, capacity " +
                      hoursText(r.CapacityMinutes) + " h",
                  "  ", "    ");
    appendWrapped(out,
                  "short of required " + hoursText(r.RequiredShortfallMinutes) +
                      " h, of optional " + hoursText(r.NiceShortfallMinutes) + " h",
                  "  ", "    ");
    appendWrapped(out, "FTE as reported " + fteText(r) + ", people needed " + peopleText(role),
                  "  ", "    ");
  }
}

void appendRoles(std::string& out, const Figures& f) {
  appendHeading(out, "Roles, largest shortfall first");
  if (f.shownRoles.empty()) {
    appendLine(out, "  The report lists no roles.");
    return;
  }
  std::vector<Column> columns = {
      {"", "Role", {}, true},
      {"Required", "hours", {}, true},
      {"Optional", "hours", {}, true},
      {"Capacity", "hours", {}, true},
      {"Short of", "required", {}, true},
      {"Short of", "optional", {}, true},
      {"FTE as", "reported", {}, true},
      {"People", f.partialWeeks > 0 ? "needed*" : "needed", {}, true},
  };
  for (const RoleFigures& role : f.shownRoles) {
    const records::RoleAssessment& r = *role.line;
    columns[0].cells.push_back(std::to_string(r.RoleId));
    columns[1].cells.push_back(hoursText(r.RequiredMinutes));
    columns[2].cells.push_back(hoursText(r.NiceMinutes));
    columns[3].cells.push_back(hoursText(r.CapacityMinutes));
    columns[4].cells.push_back(hoursText(r.RequiredShortfallMinutes));
    columns[5].cells.push_back(hoursText(r.NiceShortfallMinutes));
    columns[6].cells.push_back(fteText(r));
    columns[7].cells.push_back(peopleText(role));
  }
  std::vector<size_t> widths;
  if (tableFits(columns, widths)) {
    appendTable(out, columns, widths);
  } else {
    appendRoleBlocks(out, f);
  }
  if (f.hiddenRoles > 0) appendWrapped(out, hiddenRolesNote(f), "", "");
  out += '\n';
  appendWrapped(out,
                "FTE as reported reads required/optional/total, people needed reads "
                "required/all.",
                "", "");
  for (const std::string& paragraph : roleNotes(f)) {
    out += '\n';
    appendWrapped(out, paragraph, "", "");
  }
}

void appendIssues(std::string& out, const Figures& f) {
  appendHeading(out, issuesTitle(f));
  if (f.issues.empty()) {
    appendLine(out, "  The report lists no data issues.");
    return;
  }
  size_t countWidth = std::string_view("Shifts").size();
  for (const IssueGroup& g : f.issues) countWidth = std::max(countWidth, groupedCount(g.shifts).size());
  const std::string indent(countWidth + 2, ' ');
  appendLine(out, padLeft("Shifts", countWidth) + "  Text");
  for (const IssueGroup& g : f.issues) {
    appendWrapped(out, g.text, padLeft(groupedCount(g.shifts), countWidth) + "  ", indent);
  }
  if (f.hiddenIssueTexts > 0) appendWrapped(out, hiddenIssuesNote(f), "", "");
}

void appendAssumptions(std::string& out, const Figures& f) {
  appendHeading(out, "Assumptions");
  for (std::string_view text : f.assumptions) appendWrapped(out, text, "- ", "  ");
}

}  // namespace

std::string writeSummary(const Figures& figures) {
  std::string out;
  appendHead(out, figures);
  if (figures.checked != nullptr) appendFindings(out, *figures.checked);
  appendOverall(out, figures);
  appendWeeks(out, figures);
  appendRoles(out, figures);
  appendIssues(out, figures);
  appendAssumptions(out, figures);
  return out;
}

}  // namespace capacity::view

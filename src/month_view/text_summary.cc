// src/month_view: one month shown: its figures, verdict, findings, page and summary.

#include "month_view/text_summary.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/escape.h"
#include "formatting/format.h"
#include "i18n/catalogue.h"
#include "month_view/explain.h"
#include "month_view/text_layout.h"

namespace capacity::view {

namespace {

// Writes a month's figures as a plain-text summary for an 80-column terminal. It writes the
// verdict and the head, the findings when a check ran, and the overall measures with bars, then
// the weeks, roles, data issues and assumptions, in that order. The weeks and the roles are built
// as lists of columns, and tableFits measures them. When a table is wider than the terminal, each
// of its rows is written as wrapped text instead. Texts from the report pass through
// appendWrapped, which escapes them, or through escapeUntrusted before they go into a table cell.
constexpr size_t kBarColumns = 30;

// A column of a text table: two header lines, then one cell per row.
struct Column {
  // The upper header line; it is empty in a table with a single header line.
  std::string top;
  std::string bottom;
  std::vector<std::string> cells;
  bool alignRight = true;
};

// Columns separated by two spaces; false when they need more than the
// terminal's width.
bool tableFits(const std::vector<Column>& columns, std::vector<size_t>& widths) {
  // A column is as wide as its widest header or cell, and each column after the first adds two
  // separator columns. Widths of 8, 5 and 5 total 8+7+7=22. widths is filled even when the table
  // doesn't fit.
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

// header selects top or bottom through a member pointer, with row ignored. A null header writes
// data row row instead.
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

void appendTableLines(std::string& out, const std::vector<Column>& columns,
                 const std::vector<size_t>& widths) {
  // The upper header line is written only when some column has one: the weeks table gets a single
  // header line, the roles table two.
  if (std::any_of(columns.begin(), columns.end(), [](const Column& c) { return !c.top.empty(); })) {
    appendLine(out, tableRow(columns, widths, &Column::top, 0));
  }
  appendLine(out, tableRow(columns, widths, &Column::bottom, 0));
  // Every column gets one cell per row, so the first column gives the row count.
  const size_t rows = columns.empty() ? 0 : columns[0].cells.size();
  for (size_t r = 0; r < rows; ++r) appendLine(out, tableRow(columns, widths, nullptr, r));
}

std::string bar(double fraction) {
  // A negative value or NaN gives an empty bar, since NaN > 0 is false, and anything above 1 gives
  // a full one.
  double share = fraction > 0 ? fraction : 0;
  if (share > 1) share = 1;
  // The bar has 30 columns: 0.5 fills 15 with '#', and 0.3 fills 9.
  const auto filled = static_cast<size_t>(std::lround(share * kBarColumns));
  return std::string(filled, '#') + std::string(kBarColumns - filled, '.');
}

// --- Sections --------------------------------------------------------------

// A label and its value, the values of a block in one column: "Month    March 2024".
void appendLabelledLines(std::string& out,
                    const std::vector<std::pair<std::string_view, std::string>>& rows) {
  // The values start two columns after the widest label. With Month, Window, Run id and Created,
  // "Created" sets the width at 7, so values start in column 10 and their wrapped lines are
  // indented to line up under them.
  size_t width = 0;
  for (const auto& [label, value] : rows) width = std::max(width, displayWidth(label));
  const std::string indent(width + 2, ' ');
  for (const auto& [label, value] : rows) {
    appendWrapped(out, value, padRight(std::string(label), width) + "  ", indent);
  }
}

void appendHeadLines(std::string& out, const Figures& f) {
  const records::AssessResponse& r = *f.report;
  const i18n::Language lang = f.lang;
  // The verdict gets a closing full stop and is followed by an empty line before the labelled
  // head.
  appendWrapped(out, f.verdict + ".", "", "");
  out += '\n';
  // TRANSLATORS: the labels of the summary's head: month, window, run id, creation time.
  appendLabelledLines(out, {{i18n::tr(lang, "Month"), f.monthTitle},
                       {i18n::tr(lang, "Window"),
                        i18n::trf(lang, "{0} to {1}", {r.Window.StartISO, r.Window.EndISO})},
                       {i18n::tr(lang, "Run id"), r.RunId},
                       {i18n::tr(lang, "Created"), r.CreatedAtISO}});
}

void appendFindingsLines(std::string& out, const CheckedMonth& checked, i18n::Language lang) {
  const size_t all = checked.check->findings.size();
  // The count in the heading covers all findings, the shown and the hidden.
  appendHeading(out, all == 0 ? std::string(i18n::tr(lang, "Findings: none"))
                              : i18n::trnf(lang, "Findings: {0} finding", "Findings: {0} findings",
                                           all, {groupedCount(all, lang)}));
  if (all == 0) {
    appendWrapped(out,
                  i18n::tr(lang,
                           "Nothing to report: every template, user and holiday of this "
                           "month is read as written."),
                  "  ", "  ");
    return;
  }
  for (const ShownFinding& s : checked.shown) {
    const check::Finding& f = *s.finding;
    // Each shown finding becomes one wrapped line of place, severity and code, then the pointer
    // when there is one, then the message; its excerpt lines follow as excerptLines gives them.
    std::string line =
        placeText(f, lang) + ": " + std::string(severityText(f, lang)) + " " + f.code + ": ";
    if (!f.pointer.empty()) line += f.pointer + ": ";
    appendWrapped(out, line + f.message, "", "    ");
    out += check::excerptLines(s.excerpt);
  }
  // Findings beyond the shown ones are only counted here.
  if (checked.hidden > 0) {
    appendWrapped(out,
                  i18n::trnf(lang, "{0} more finding is not shown; capacity_check lists them all.",
                             "{0} more findings are not shown; capacity_check lists them all.",
                             checked.hidden, {groupedCount(checked.hidden, lang)}),
                  "", "");
  }
}

void appendOverallLines(std::string& out, const Figures& f) {
  const i18n::Language lang = f.lang;
  appendHeading(out, i18n::tr(lang, "Overall"));
  const auto lines = overallMeasures(f.report->Overall, lang);
  size_t valueWidth = 0;
  // The labels take 19 columns, or as many as the longest needs and one more.
  size_t labelWidth = 19;
  for (const OverallMeasure& l : lines) {
    valueWidth = std::max(valueWidth, displayWidth(l.shown));
    labelWidth = std::max(labelWidth, displayWidth(l.label) + 2);
  }
  // The bars need two columns of indent, the label, the value, two spaces and 30 columns. With
  // labels of 19 columns, values of up to 27 columns keep the bars. The choice holds for every
  // measure at once, so the lines stay aligned.
  const bool barsFit = 2 + labelWidth + valueWidth + 2 + kBarColumns <= kTerminalColumns;
  for (const OverallMeasure& l : lines) {
    if (barsFit) {
      appendLine(out, "  " + padRight(std::string(l.label), labelWidth) +
                          padLeft(l.shown, valueWidth) + "  " + bar(l.value));
    } else {
      // Without room for bars, each measure is written as "label: value" and wrapped.
      appendWrapped(out, std::string(l.label) + ": " + l.shown, "  ", "    ");
    }
  }
  appendWrapped(out, reserveNote(*f.report, lang), "  ", "  ");
}

void appendWeeksLines(std::string& out, const Figures& f) {
  const i18n::Language lang = f.lang;
  appendHeading(out, i18n::tr(lang, "Weeks, in hours"));
  // A report with no weeks gets a single sentence instead of the table.
  if (f.weeks.empty()) {
    appendLine(out, "  " + std::string(i18n::tr(lang, "The report lists no weeks.")));
    return;
  }
  // TRANSLATORS: the headers of the weekly table, each a column a few letters wide.
  std::vector<Column> columns = {
      {"", std::string(i18n::trc(lang, "weeks table", "Week of")), {}, false},
      {"", std::string(i18n::trc(lang, "weeks table", "Required")), {}, true},
      {"", std::string(i18n::trc(lang, "weeks table", "Optional")), {}, true},
      {"", std::string(i18n::trc(lang, "weeks table", "Demand")), {}, true},
      {"", std::string(i18n::trc(lang, "weeks table", "Capacity")), {}, true},
  };
  bool anyBefore = false;
  for (const WeekFigures& w : f.weeks) {
    const records::WeekRollup& line = *w.line;
    // A week whose start was read is shown as a day. Otherwise its start text is shown escaped,
    // since table lines go out through appendLine without escaping.
    std::string label = w.start ? dayText(*w.start, lang) : escapeUntrusted(line.WeekStartISO);
    // A week that starts before the month or ends after it is starred, and anyBefore is set in
    // either case.
    if (w.startsBeforeMonth || w.endsAfterMonth) {
      label += " *";
      anyBefore = true;
    }
    columns[0].cells.push_back(label);
    columns[1].cells.push_back(hoursText(line.RequiredMinutes, lang));
    columns[2].cells.push_back(hoursText(line.NiceMinutes, lang));
    columns[3].cells.push_back(weekDemandText(line, lang));
    columns[4].cells.push_back(hoursText(line.CapacityMinutes, lang));
  }
  std::vector<size_t> widths;
  if (tableFits(columns, widths)) {
    appendTableLines(out, columns, widths);
  } else {
    // Too wide: each week becomes one wrapped sentence made of the cells already formatted for the
    // table.
    for (size_t i = 0; i < f.weeks.size(); ++i) {
      // TRANSLATORS: one week when the table is too wide; {0} is the week's Monday.
      appendWrapped(out,
                    i18n::trf(lang, "{0}: required {1}, optional {2}, demand {3}, capacity {4}",
                              {columns[0].cells[i], columns[1].cells[i], columns[2].cells[i],
                               columns[3].cells[i], columns[4].cells[i]}),
                    "", "  ");
    }
  }
  // The note that explains the star is written only when some week carries one.
  if (anyBefore) appendWrapped(out, "* " + partialWeeksNote(f), "", "  ");
}

std::string peopleText(const RoleFigures& role, i18n::Language lang) {
  // The cell shows "-" unless both people counts are present, and otherwise reads required/all.
  if (!role.peopleForRequired || !role.peopleForAll) return "-";
  return groupedCount(*role.peopleForRequired, lang) + "/" + groupedCount(*role.peopleForAll, lang);
}

std::string fteText(const records::RoleAssessment& line, i18n::Language lang) {
  // The three FTE figures of the report, joined as required/optional/total.
  return wholeText(line.FTENeededForRequired, lang) + "/" + wholeText(line.FTENeededForNice, lang) +
         "/" + wholeText(line.FTENeededTotal, lang);
}

// Used when the roles table doesn't fit: each role becomes a "Role" line followed by three
// indented lines of its figures.
void appendRoleBlocksLines(std::string& out, const Figures& f) {
  const i18n::Language lang = f.lang;
  for (const RoleFigures& role : f.shownRoles) {
    const records::RoleAssessment& r = *role.line;
    appendLine(out, i18n::trf(lang, "Role {0}", {std::to_string(r.RoleId)}));
    appendWrapped(out,
                  i18n::trf(lang, "required {0} h, optional {1} h, capacity {2} h",
                            {hoursText(r.RequiredMinutes, lang), hoursText(r.NiceMinutes, lang),
                             hoursText(r.CapacityMinutes, lang)}),
                  "  ", "    ");
    appendWrapped(out,
                  i18n::trf(lang, "short of required {0} h, of optional {1} h",
                            {hoursText(r.RequiredShortfallMinutes, lang),
                             hoursText(r.NiceShortfallMinutes, lang)}),
                  "  ", "    ");
    appendWrapped(out,
                  i18n::trf(lang, "FTE as reported {0}, people needed {1}",
                            {fteText(r, lang), peopleText(role, lang)}),
                  "  ", "    ");
  }
}

void appendRolesLines(std::string& out, const Figures& f) {
  const i18n::Language lang = f.lang;
  appendHeading(out, i18n::tr(lang, "Roles, largest shortfall first"));
  if (f.shownRoles.empty()) {
    appendLine(out, "  " + std::string(i18n::tr(lang, "The report lists no roles.")));
    return;
  }
  // TRANSLATORS: the roles table's headers, each on two lines of a narrow
  // column: "Required" over "hours", "Short of" over "required".
  const auto head = [lang](std::string_view english) {
    return std::string(i18n::tr(lang, english));
  };
  std::vector<Column> columns = {
      {"", head(i18n::N_("Role")), {}, true},
      {head(i18n::N_("Required")), head(i18n::N_("hours")), {}, true},
      {head(i18n::N_("Optional")), head(i18n::N_("hours")), {}, true},
      {head(i18n::N_("Capacity")), head(i18n::N_("hours")), {}, true},
      {head(i18n::N_("Short of")), head(i18n::N_("required")), {}, true},
      {head(i18n::N_("Short of")), head(i18n::N_("optional")), {}, true},
      {head(i18n::N_("FTE as")), head(i18n::N_("reported")), {}, true},
      {head(i18n::N_("People")),
       head(f.partialWeeks > 0 ? i18n::N_("needed*") : i18n::N_("needed")),
       {},
       true},
  };
  for (const RoleFigures& role : f.shownRoles) {
    const records::RoleAssessment& r = *role.line;
    columns[0].cells.push_back(std::to_string(r.RoleId));
    columns[1].cells.push_back(hoursText(r.RequiredMinutes, lang));
    columns[2].cells.push_back(hoursText(r.NiceMinutes, lang));
    columns[3].cells.push_back(hoursText(r.CapacityMinutes, lang));
    columns[4].cells.push_back(hoursText(r.RequiredShortfallMinutes, lang));
    columns[5].cells.push_back(hoursText(r.NiceShortfallMinutes, lang));
    columns[6].cells.push_back(fteText(r, lang));
    columns[7].cells.push_back(peopleText(role, lang));
  }
  std::vector<size_t> widths;
  // Too wide, which extreme values can cause: the roles are written as blocks instead.
  if (tableFits(columns, widths)) {
    appendTableLines(out, columns, widths);
  } else {
    appendRoleBlocksLines(out, f);
  }
  // Roles beyond the shown ones are only counted in a note.
  if (f.hiddenRoles > 0) appendWrapped(out, hiddenRolesNote(f), "", "");
  out += '\n';
  // A legend for the slash-joined figures, written whether the table or the blocks were used.
  appendWrapped(out,
                i18n::tr(lang,
                         "FTE as reported reads required/optional/total, people needed reads "
                         "required/all."),
                "", "");
  // Each role note is a paragraph of its own after an empty line.
  for (const std::string& paragraph : roleNotes(f)) {
    out += '\n';
    appendWrapped(out, paragraph, "", "");
  }
}

void appendIssuesLines(std::string& out, const Figures& f) {
  const i18n::Language lang = f.lang;
  appendHeading(out, issuesTitle(f));
  if (f.issues.empty()) {
    appendLine(out, "  " + std::string(i18n::tr(lang, "The report lists no data issues.")));
    return;
  }
  // TRANSLATORS: the headers of the data issues' table: how many shifts, the report's text.
  const std::string shifts(i18n::trc(lang, "issues table", "Shifts"));
  // The count column is as wide as its header or the longest grouped count.
  size_t countWidth = displayWidth(shifts);
  for (const IssueGroup& g : f.issues) {
    countWidth = std::max(countWidth, groupedCount(g.shifts, lang).size());
  }
  // Wrapped lines of an issue text are indented past the count column, so they line up under the
  // text.
  const std::string indent(countWidth + 2, ' ');
  // The note is written only when the language gives one.
  if (const std::string note = reportTextsNote(lang); !note.empty())
    appendWrapped(out, note, "", "");
  appendLine(out, padLeft(shifts, countWidth) + "  " +
                      std::string(i18n::trc(lang, "issues table", "Text")));
  // The report's own texts stay as the tool wrote them.
  for (const IssueGroup& g : f.issues) {
    // Each group shows its shift count right-aligned in the count column, then its text, escaped
    // and wrapped.
    appendWrapped(out, g.text, padLeft(groupedCount(g.shifts, lang), countWidth) + "  ", indent);
  }
  // Texts beyond the shown ones are only counted in a note.
  if (f.hiddenIssueTexts > 0) appendWrapped(out, hiddenIssuesNote(f), "", "");
}

void appendAssumptionsLines(std::string& out, const Figures& f) {
  // The report's own texts, as the tool wrote them, each with its meaning
  // beside it in another language.
  appendHeading(out, i18n::tr(f.lang, "Assumptions"));
  if (const std::string note = reportTextsNote(f.lang); !note.empty())
    appendWrapped(out, note, "", "");
  for (std::string_view text : f.assumptions) {
    // Each assumption is written as a "- " item. Its meaning follows on a "  = " line only when
    // assumptionMeaning gives one for the language.
    appendWrapped(out, text, "- ", "  ");
    if (const std::string meaning = assumptionMeaning(text, f.lang); !meaning.empty()) {
      appendWrapped(out, meaning, "  = ", "    ");
    }
  }
}

}  // namespace

std::string writeSummary(const Figures& figures) {
  std::string out;
  appendHeadLines(out, figures);
  // The findings section appears only when the figures carry a checked month; every other section
  // is always written, and an empty one says so.
  if (figures.checked != nullptr) appendFindingsLines(out, *figures.checked, figures.lang);
  appendOverallLines(out, figures);
  appendWeeksLines(out, figures);
  appendRolesLines(out, figures);
  appendIssuesLines(out, figures);
  appendAssumptionsLines(out, figures);
  return out;
}

}  // namespace capacity::view

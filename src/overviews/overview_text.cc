// src/overviews: the year and the organisation at a glance, as page, text and CSV.
//
// The year at a glance for an 80-column terminal: the months as a table,
// each verdict under its month, then the grid in blocks of as many months as
// fit beside the role column, then the totals per role.
#include <algorithm>

#include "common/escape.h"
#include "formatting/format.h"
#include "i18n/catalogue.h"
#include "i18n/forms.h"
#include "month_view/text_layout.h"
#include "overviews/overview_page.h"

namespace capacity::view {

namespace {

constexpr size_t kGridCellColumns = 6;  // " Mar24", "    12"

std::string trimmed(std::string line) {
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

// "Mar24": three letters and two digits of the year, to fit twelve columns.
std::string cellTitle(const OverviewMonth& m, i18n::Language lang) {
  if (!m.figures.monthStart) return m.shortTitle.substr(0, kGridCellColumns - 1);
  const int64_t year = m.figures.monthStart->year;
  const int64_t twoDigits = ((year % 100) + 100) % 100;
  return std::string(i18n::monthShort(lang, m.figures.monthStart->month)) +
         (twoDigits < 10 ? "0" : "") + std::to_string(twoDigits);
}

// A column as wide as its figures or its label, whichever is wider.
size_t columnWidth(size_t figures, std::string_view label) {
  return std::max(figures, displayWidth(label));
}

void appendMonthsLines(std::string& out, const Overview& o) {
  const i18n::Language lang = o.lang;
  appendHeading(out, i18n::tr(lang, "Months"));
  const std::string_view monthLabel = i18n::tr(lang, "Month");
  // TRANSLATORS: short column heads of the months in the year's summary:
  // the coverage of required and of optional demand, and the count of
  // findings or data issues.
  const std::string_view requiredLabel = i18n::trc(lang, "column", "Required");
  const std::string_view optionalLabel = i18n::trc(lang, "column", "Optional");
  const std::string_view warningsLabel = i18n::trc(lang, "column", "Warnings");
  size_t titleWidth = displayWidth(monthLabel);
  for (const OverviewMonth& m : o.months) titleWidth = std::max(titleWidth, displayWidth(m.title));
  const size_t requiredWidth = columnWidth(8, requiredLabel);
  const size_t optionalWidth = columnWidth(8, optionalLabel);
  appendLine(out, padRight(monthLabel, titleWidth) + "  " + padLeft(requiredLabel, requiredWidth) +
                      "  " + padLeft(optionalLabel, optionalWidth) + "  " +
                      std::string(warningsLabel));
  for (const OverviewMonth& m : o.months) {
    const records::Overall& overall = m.figures.report->Overall;
    appendLine(out, trimmed(padRight(escapeUntrusted(m.title), titleWidth) + "  " +
                            padLeft(percentText(overall.RequiredCoveragePct, lang), requiredWidth) +
                            "  " + padLeft(percentText(overall.NiceCoveragePct, lang), optionalWidth) +
                            "  " + warningsText(m, lang)));
    appendWrapped(out, m.figures.verdict + ".", "  ", "  ");
  }
  if (o.failed.empty()) return;
  appendHeading(out, i18n::tr(lang, "Not read"));
  for (const Loaded* in : o.failed) {
    // The first line written to standard error names the input already.
    appendWrapped(out, in->errorLines.substr(0, in->errorLines.find('\n')), "", "  ");
  }
}

void appendGridLines(std::string& out, const Overview& o) {
  const i18n::Language lang = o.lang;
  appendHeading(out, i18n::tr(lang, "People needed per role and month"));
  appendWrapped(out, gridNote(lang), "", "");
  if (o.roles.empty()) {
    appendLine(out, "  " + std::string(i18n::tr(lang, "No month has demand for any role.")));
    return;
  }
  if (!o.largestGaps.empty()) {
    out += '\n';
    appendLine(out, i18n::tr(lang, "Largest gaps:"));
    for (const Gap& g : o.largestGaps) appendWrapped(out, gapText(o, g), "  ", "    ");
  }
  const std::string_view roleLabel = i18n::tr(lang, "Role");
  size_t roleWidth = displayWidth(roleLabel);
  for (const RoleRow& row : o.roles) roleWidth = std::max(roleWidth, std::to_string(row.roleId).size());
  const size_t perBlock = std::max<size_t>(1, (kTerminalColumns - roleWidth) / kGridCellColumns);
  for (size_t first = 0; first < o.months.size(); first += perBlock) {
    const size_t last = std::min(o.months.size(), first + perBlock);
    out += '\n';
    std::string head = padLeft(roleLabel, roleWidth);
    for (size_t m = first; m < last; ++m) head += padLeft(cellTitle(o.months[m], lang), kGridCellColumns);
    appendLine(out, head);
    for (const RoleRow& row : o.roles) {
      std::string line = padLeft(std::to_string(row.roleId), roleWidth);
      for (size_t m = first; m < last; ++m) {
        const std::string cell = row.people[m] ? groupedCount(*row.people[m], lang) : "-";
        // TRANSLATORS: a grid cell's number too wide for its five columns.
        line += padLeft(cell.size() < kGridCellColumns ? cell : std::string(i18n::tr(lang, "many")),
                        kGridCellColumns);
      }
      appendLine(out, line);
    }
  }
  if (o.hiddenRoles > 0) {
    appendWrapped(out,
                  i18n::trnf(lang,
                             "Only the {0} roles with the largest shortfalls are shown; {1} more "
                             "is in the months' summaries.",
                             "Only the {0} roles with the largest shortfalls are shown; {1} more "
                             "are in the months' summaries.",
                             o.hiddenRoles,
                             {groupedCount(o.roles.size(), lang), groupedCount(o.hiddenRoles, lang)}),
                  "", "");
  }
}

// A column of the totals: its head on two lines and its least width.
struct TotalsColumn {
  std::string_view upper;
  std::string_view lower;
  size_t width;
};

void appendTotalsLines(std::string& out, const Overview& o) {
  if (o.roles.empty()) return;
  const i18n::Language lang = o.lang;
  appendHeading(out, i18n::tr(lang, "Totals per role, over all months"));
  const std::string_view roleLabel = i18n::tr(lang, "Role");
  size_t roleWidth = displayWidth(roleLabel);
  for (const RoleRow& row : o.roles) roleWidth = std::max(roleWidth, std::to_string(row.roleId).size());
  // TRANSLATORS: the totals' column heads in the year's summary, each on
  // two lines: hours short of required and of optional demand, the most
  // people in one month, the months with a shortfall.
  TotalsColumn columns[] = {
      {i18n::trc(lang, "totals head", "Short of"), i18n::trc(lang, "totals head", "required h"), 10},
      {i18n::trc(lang, "totals head", "Short of"), i18n::trc(lang, "totals head", "optional h"), 10},
      {i18n::trc(lang, "totals head", "Peak"), i18n::trc(lang, "totals head", "people"), 6},
      {i18n::trc(lang, "totals head", "Months"), i18n::trc(lang, "totals head", "short"), 6},
  };
  std::string upper = padLeft("", roleWidth);
  std::string lower = padLeft(roleLabel, roleWidth);
  for (TotalsColumn& c : columns) {
    c.width = std::max({c.width, displayWidth(c.upper), displayWidth(c.lower)});
    upper += "  " + padLeft(c.upper, c.width);
    lower += "  " + padLeft(c.lower, c.width);
  }
  appendLine(out, upper);
  appendLine(out, lower);
  for (const RoleRow& row : o.roles) {
    appendLine(out, padLeft(std::to_string(row.roleId), roleWidth) + "  " +
                        padLeft(hoursText(false, row.requiredShortfallMinutes, lang), columns[0].width) +
                        "  " +
                        padLeft(hoursText(false, row.optionalShortfallMinutes, lang), columns[1].width) +
                        "  " + padLeft(groupedCount(row.peakPeople, lang), columns[2].width) + "  " +
                        padLeft(groupedCount(row.monthsShort, lang), columns[3].width));
  }
}

}  // namespace

// "Months   " and its blank twin: a label with the text after it, in as
// many columns as the wider of the label and least.
void appendLabelledLines(std::string& out, std::string_view label, size_t least, const std::string& text) {
  const size_t width = std::max(least, displayWidth(label) + 2);
  appendWrapped(out, text, padRight(label, width), std::string(width, ' '));
}

std::string writeOverviewText(const Overview& o) {
  const i18n::Language lang = o.lang;
  std::string out;
  appendWrapped(out, o.verdict + ".", "", "");
  if (!o.months.empty()) {
    out += '\n';
    const std::string count = groupedCount(o.months.size(), lang);
    appendLabelledLines(out, i18n::tr(lang, "Months"), 9,
                   o.months.size() > 1
                       ? i18n::trnf(lang, "{0} to {1}, {2} month", "{0} to {1}, {2} months",
                                    o.months.size(),
                                    {o.months.front().title, o.months.back().title, count})
                       : i18n::trf(lang, "{0}, 1 month", {o.months.front().title}));
  }
  const std::string department = departmentText(o);
  if (!department.empty()) appendLabelledLines(out, i18n::tr(lang, "Department"), 12, department);
  if (!o.departmentFindings.empty()) {
    appendHeading(out, i18n::tr(lang, "About these inputs"));
    for (const std::string& words : o.departmentFindings) appendWrapped(out, words + ".", "", "  ");
  }
  appendMonthsLines(out, o);
  appendGridLines(out, o);
  appendTotalsLines(out, o);
  return out;
}

}  // namespace capacity::view

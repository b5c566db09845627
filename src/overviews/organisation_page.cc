// src/overviews: the year and the organisation at a glance, as page, text and CSV.

#include "overviews/organisation_page.h"

#include <algorithm>
#include <cstdio>

#include "formatting/format.h"
#include "i18n/catalogue.h"
#include "i18n/forms.h"
#include "month_view/html_page.h"
#include "overviews/overview_page.h"

namespace capacity::view {

namespace {

// The department column is wider than the role column; a star marks a
// month whose data was left out or changed.
constexpr std::string_view kOrganisationStyle = R"css(
.grid col.dept{width:12rem}
.grid th[scope=row].dept{text-align:left;white-space:nowrap;text-overflow:ellipsis}
.grid td.d{text-decoration:underline dotted}
details.grid-optional{margin:1rem 0}
details.grid-optional summary{cursor:pointer;font-weight:600}
)css";

using i18n::N_;

// "Mar 2024", "Mär 2024"
std::string columnTitle(const calendar::CivilDate& c, i18n::Language lang) {
  return std::string(i18n::monthShort(lang, c.month)) + " " + std::to_string(c.year);
}

// The name becomes a link only when links are asked for and the department has a page file.
// Otherwise it is plain escaped text, so no anchor is ever written with an empty href.
void appendDepartmentName(std::string& out, const Department& d, bool links) {
  if (links && !d.pageFile.empty()) {
    out += "<a href=\"";
    appendHtmlText(out, d.pageFile);
    out += "\">";
    appendHtmlText(out, d.name);
    out += "</a>";
  } else {
    appendHtmlText(out, d.name);
  }
}

// The verdict is stored without a full stop, so one is added here. The span falls back to the
// translated "none" because organisationSpanText returns an empty string when there are no
// columns.
void appendHeader(std::string& out, const Organisation& o) {
  const i18n::Language lang = o.lang;
  out += "<header>\n<h1 id=\"verdict\">";
  appendHtmlText(out, o.verdict);
  out += ".</h1>\n<dl class=\"facts\">\n<dt>";
  appendHtmlText(out, i18n::tr(lang, "Departments"));
  out += "</dt><dd id=\"departments-count\">" + groupedCount(o.departments.size(), lang) +
         "</dd>\n<dt>";
  appendHtmlText(out, i18n::tr(lang, "Months"));
  out += "</dt><dd id=\"span\">";
  if (o.columns.empty()) {
    // TRANSLATORS: no months at all, where the span of months would be.
    appendHtmlText(out, i18n::tr(lang, "none"));
  } else {
    appendHtmlText(out, organisationSpanText(o));
  }
  out += "</dd>\n</dl>\n</header>\n";
}

void appendFindings(std::string& out, const Organisation& o) {
  // Without findings the section is left out entirely, heading included.
  if (o.findings.empty()) return;
  appendSectionStart(out, "findings", i18n::tr(o.lang, "Findings about the inputs"));
  out += "<ul class=\"plain\">\n";
  for (const OrgFinding& f : o.findings) {
    // data-code holds the finding's code, which is the same in every language. The list item shows
    // the reader's-language words, with the full stop added.
    out += "<li class=\"caution org-finding\" data-code=\"";
    appendHtmlText(out, f.code);
    out += "\">";
    appendHtmlText(out, f.words);
    out += ".</li>\n";
  }
  out += "</ul>\n</section>\n";
}

// Departments per block of the grid and the table: Chromium lays out only
// the blocks in view, so a page of 500 departments costs the first few
// blocks' layout when it opens (docs/benchmarks.md).
constexpr size_t kBlockRows = 50;

// One grid per calendar year of columns [first, last), required or
// optional, in blocks of kBlockRows departments with the month heads each.
void appendYear(std::string& out, const Organisation& o, size_t first, size_t last, bool links,
                bool optional, const std::vector<std::vector<long>>& byColumn,
                const std::vector<std::vector<bool>>& gap) {
  const i18n::Language lang = o.lang;
  out += "<h3>" + std::to_string(o.columns[first].year) + "</h3>\n";
  char width[64];
  // The table width is 12rem for the department column plus 3.6rem per month. For example, a full
  // year gives 12 + 3.6 × 12 = 55.2, written with one decimal as "55.2rem".
  std::snprintf(width, sizeof width, "%.1f", 12.0 + 3.6 * static_cast<double>(last - first));
  // The heading, colgroup and month heads are built once and repeated at the top of every block,
  // so each block is a complete table of its own.
  std::string head;
  appendScrollStart(head, i18n::tr(lang, "People needed per department and month"));
  head += "<table class=\"grid org-grid\" style=\"width:";
  head += width;
  head += "rem\">\n<colgroup><col class=\"dept\">";
  for (size_t c = first; c < last; ++c) head += "<col class=\"month\">";
  head += "</colgroup>\n<thead><tr>";
  appendColumnHead(head, lang, N_("Department"));
  for (size_t c = first; c < last; ++c) appendColumnHead(head, "", columnTitle(o.columns[c], lang));
  head += "</tr></thead>\n<tbody>\n";
  // Each grid is shaded against its own largest value, so the optional grid is not measured on the
  // required grid's scale.
  const uint64_t largest = optional ? o.largestOptional : o.largestRequired;
  for (size_t d = 0; d < o.departments.size(); ++d) {
    // A new block opens at every 50th department and is told how many rows it will hold. For
    // example, 120 departments give blocks of 50, 50 and 20 rows.
    if (d % kBlockRows == 0) {
      openLazyBlock(out, std::min(kBlockRows, o.departments.size() - d));
      out += head;
    }
    const Department& dep = o.departments[d];
    out += "<tr class=\"org-row\"><th scope=\"row\" class=\"dept\">";
    appendDepartmentName(out, dep, links);
    out += "</th>";
    for (size_t c = first; c < last; ++c) {
      // This is an index into dep.months, or -1 when the department has no input in this column.
      const long m = byColumn[d][c];
      if (m < 0) {
        out += "<td class=\"n\">\xE2\x80\x93</td>";  // en dash: no input that month
        continue;
      }
      const DepartmentMonth& month = dep.months[static_cast<size_t>(m)];
      const uint64_t people = optional ? month.optionalPeople : month.requiredPeople;
      out += "<td class=\"s" + std::to_string(shadeOf(people, largest));
      // Largest-gap cells are marked only in the required grid. gap[d] stays empty for departments
      // without a largest gap, so it is checked before it is indexed.
      if (!optional && !gap[d].empty() && gap[d][static_cast<size_t>(m)]) out += " g";
      if (month.dataDropped) out += " d";
      out += "\">" + groupedCount(people, lang) + (month.dataDropped ? "*" : "") + "</td>";
    }
    out += "</tr>\n";
    // The block is closed after its 50th row or after the last department. This matches the
    // opening made when d % kBlockRows == 0.
    if ((d + 1) % kBlockRows == 0 || d + 1 == o.departments.size()) {
      out += "</tbody>\n</table></div>\n</div>\n";
    }
  }
}

void appendGrids(std::string& out, const Organisation& o, bool links, bool optional,
                 const std::vector<std::vector<long>>& byColumn,
                 const std::vector<std::vector<bool>>& gap) {
  // The columns are in calendar order, so each year's months form one run and get one grid. For
  // example, Nov 2023 to Feb 2024 splits into [0,2) for 2023 and [2,4) for 2024.
  for (size_t first = 0; first < o.columns.size();) {
    size_t last = first + 1;
    while (last < o.columns.size() && o.columns[last].year == o.columns[first].year) ++last;
    appendYear(out, o, first, last, links, optional, byColumn, gap);
    first = last;
  }
}

void appendGrid(std::string& out, const Organisation& o, bool links) {
  const i18n::Language lang = o.lang;
  appendSectionStart(out, "grid", i18n::tr(lang, "People needed per department and month"));
  out += "<p class=\"note\">";
  appendHtmlText(out, organisationGridNote(lang));
  out += "</p>\n";
  if (o.columns.empty()) {
    appendEmptySectionEnd(out, i18n::tr(lang, "No department has a month to show."));
    return;
  }
  // The column-to-month map is worked out once and shared by the required grid and the optional
  // grid.
  std::vector<std::vector<long>> byColumn;
  byColumn.reserve(o.departments.size());
  for (const Department& d : o.departments) byColumn.push_back(monthsByColumn(o, d));
  // A department gets a flag vector, sized to its months, only if one of the largest gaps falls in
  // it. Every other department keeps an empty vector.
  std::vector<std::vector<bool>> gap(o.departments.size());
  for (const OrgGap& g : o.largestGaps) {
    gap[g.department].resize(o.departments[g.department].months.size());
    gap[g.department][g.month] = true;
  }
  // The legend and the gap list come before the required grids and describe only the required
  // demand.
  appendShadeLegend(out, o.largestRequired, lang);
  std::vector<std::string> gapTexts;
  for (const OrgGap& g : o.largestGaps) gapTexts.push_back(organisationGapText(o, g));
  appendGapList(out, gapTexts, lang);
  appendGrids(out, o, links, false, byColumn, gap);
  // Closed, the optional grid costs the browser no layout at all.
  out += "<details class=\"grid-optional\" id=\"optional\"><summary>";
  appendHtmlText(out, i18n::tr(lang, "People needed for the optional shortfall"));
  out += "</summary>\n<p class=\"note\">";
  appendHtmlText(out, i18n::tr(lang, "The same grid for the optional demand alone, on its own scale."));
  out += "</p>\n";
  appendShadeLegend(out, o.largestOptional, lang);
  appendGrids(out, o, links, true, byColumn, gap);
  out += "</details>\n</section>\n";
}

// The table is split into blocks of kBlockRows the same way as the grid. Here each block opens its
// own scroll area before the repeated head.
void appendDepartments(std::string& out, const Organisation& o, bool links) {
  const i18n::Language lang = o.lang;
  appendSectionStart(out, "departments", i18n::tr(lang, "Departments"));
  std::string head = "<table class=\"stack departments-table\">\n<thead><tr>";
  appendColumnHead(head, lang, N_("Department"));
  appendColumnHead(head, lang, N_("Department id"));
  appendColumnHead(head, lang, N_("Months"), "num");
  appendColumnHead(head, lang, N_("Months short"), "num");
  appendColumnHead(head, lang, N_("Peak people"), "num");
  appendColumnHead(head, lang, N_("Short of required, hours"), "num");
  appendColumnHead(head, lang, N_("Short of optional, hours"), "num");
  appendColumnHead(head, lang, N_("Findings"), "num");
  head += "</tr></thead>\n<tbody>\n";
  for (size_t i = 0; i < o.departments.size(); ++i) {
    if (i % kBlockRows == 0) {
      openLazyBlock(out, std::min(kBlockRows, o.departments.size() - i));
      appendScrollStart(out, i18n::tr(lang, "Departments"));
      out += head;
    }
    const Department& d = o.departments[i];
    out += "<tr class=\"department-row\"><th scope=\"row\"" + dataLabel(lang, N_("Department"));
    appendDepartmentName(out, d, links);
    out += "</th><td" + dataLabel(lang, N_("Department id"));
    std::string ids;
    // The department's ids are joined with commas, in the order stored. The cell is empty when no
    // month gave an id.
    for (size_t k = 0; k < d.departmentIds.size(); ++k) {
      ids += (k > 0 ? ", " : "") + std::to_string(d.departmentIds[k]);
    }
    appendHtmlText(out, ids);
    // The hours cells are formatted from the stored minutes by hoursText. Every other figure is a
    // grouped count.
    out += "</td><td class=\"num\"" + dataLabel(lang, N_("Months")) +
           groupedCount(d.months.size(), lang) + "</td><td class=\"num\"" +
           dataLabel(lang, N_("Months short")) + groupedCount(d.monthsShort, lang) +
           "</td><td class=\"num\"" + dataLabel(lang, N_("Peak people")) +
           groupedCount(d.peakPeople, lang) + "</td><td class=\"num\"" +
           dataLabel(lang, N_("Short of required, hours")) +
           hoursText(false, d.requiredShortfallMinutes, lang) + "</td><td class=\"num\"" +
           dataLabel(lang, N_("Short of optional, hours")) +
           hoursText(false, d.optionalShortfallMinutes, lang) + "</td><td class=\"num\"" +
           dataLabel(lang, N_("Findings")) + groupedCount(d.findings, lang) + "</td></tr>\n";
    if ((i + 1) % kBlockRows == 0 || i + 1 == o.departments.size()) {
      out += "</tbody>\n</table></div>\n</div>\n";
    }
  }
  out += "</section>\n";
}

}  // namespace

// This is a single forward walk. Both d.months and o.columns are in calendar order, so the column
// index c never moves back. Months without a start date are skipped. For example, columns Jan, Feb
// and Mar 2024 with months Jan and Mar give [0, -1, 1].
std::vector<long> monthsByColumn(const Organisation& o, const Department& d) {
  std::vector<long> at(o.columns.size(), -1);
  size_t c = 0;
  for (size_t m = 0; m < d.months.size(); ++m) {
    const auto& start = d.months[m].start;
    if (!start) continue;
    while (c < o.columns.size() && (o.columns[c].year != start->year ||
                                    o.columns[c].month != start->month)) {
      ++c;
    }
    // If a later month has the same start, c does not advance and that month's index replaces the
    // earlier one.
    if (c < o.columns.size()) at[c] = static_cast<long>(m);
  }
  return at;
}

// 38.5 hours a week is the 2310 minutes per week used to divide each role's shortfall into people.
std::string organisationGridNote(i18n::Language lang) {
  return std::string(i18n::tr(
      lang,
      "Each cell holds the full-time people (38.5 hours a week) who close the department's "
      "required shortfall that month: each role's people as on the month's page, added over "
      "the department's own roles only. The darker the cell, the more people; a dash means no "
      "input for that month, a star that data of that month was left out or changed (its "
      "findings say how)."));
}

// The singular or plural wording is chosen by gap.people, and the same number is shown grouped in
// the reader's language.
std::string organisationGapText(const Organisation& o, const OrgGap& gap) {
  const Department& d = o.departments[gap.department];
  return i18n::trnf(o.lang, "{0} in {1}: {2} person for required demand",
                    "{0} in {1}: {2} people for required demand", gap.people,
                    {d.name, d.months[gap.month].title, groupedCount(gap.people, o.lang)});
}

// The count is the number of columns, not the length of the span. For example, four columns from
// Feb 2021 to Apr 2025 give "February 2021 to April 2025 (4 months)". A single column has its own
// "(1 month)" wording.
std::string organisationSpanText(const Organisation& o) {
  if (o.columns.empty()) return "";
  const i18n::Language lang = o.lang;
  const calendar::CivilDate& first = o.columns.front();
  const calendar::CivilDate& last = o.columns.back();
  const std::string from = i18n::monthAndYear(lang, first.year, first.month);
  if (o.columns.size() == 1) return i18n::trf(lang, "{0} (1 month)", {from});
  return i18n::trnf(lang, "{0} to {1} ({2} month)", "{0} to {1} ({2} months)", o.columns.size(),
                    {from, i18n::monthAndYear(lang, last.year, last.month),
                     groupedCount(o.columns.size(), lang)});
}

// The title starts with the department count. The span is added after an en dash only when there
// are columns, and it is a single month when there is only one column.
std::string organisationTitle(const Organisation& o) {
  const i18n::Language lang = o.lang;
  std::string title = i18n::trnf(lang, "Staffing of {0} department", "Staffing of {0} departments",
                                 o.departments.size(), {groupedCount(o.departments.size(), lang)});
  if (o.columns.empty()) return title;
  const calendar::CivilDate& first = o.columns.front();
  const calendar::CivilDate& last = o.columns.back();
  title += " \xE2\x80\x93 ";  // en dash
  const std::string from = i18n::monthAndYear(lang, first.year, first.month);
  title += o.columns.size() > 1
               ? i18n::trf(lang, "{0} to {1}", {from, i18n::monthAndYear(lang, last.year, last.month)})
               : from;
  return title;
}

// The page is built in one pass: the grid's style, then the organisation's own style, then a print
// footer made from the title. The sections follow in a fixed order: header, findings, the grids,
// the departments' table.
std::string writeOrganisationPage(const Organisation& o, bool links) {
  std::string out;
  // The reserve is only an estimate: 32 KiB, plus 80 bytes per cell and 600 per department row.
  // For example, 500 departments over 24 columns give 32768 + 500 × (1920 + 600) = 1,292,768
  // bytes.
  out.reserve(32 * 1024 + o.departments.size() * (o.columns.size() * 80 + 600));
  std::string style(gridStyle());
  style += kOrganisationStyle;
  const std::string title = organisationTitle(o);
  style += printFooterStyle(title);
  appendPageStart(out, title, style, o.lang);
  appendHeader(out, o);
  appendFindings(out, o);
  appendGrid(out, o, links);
  appendDepartments(out, o, links);
  appendPageEnd(out);
  return out;
}

}  // namespace capacity::view

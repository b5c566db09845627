// src/overviews: the year and the organisation at a glance, as page, text and CSV.

#include "overviews/overview_page.h"

#include <cstdio>

#include "formatting/format.h"
#include "i18n/catalogue.h"
#include "i18n/forms.h"
#include "month_view/html_page.h"

namespace capacity::view {

namespace {

// The grid's shades: viridis, light to dark, which stays ordered for every
// kind of colour blindness and in grey; numbers are dark on the light half
// and white on the dark half. A4 landscape fits twelve months.
constexpr std::string_view kOverviewStyle = R"css(
.grid{border-collapse:separate;border-spacing:0;table-layout:fixed;font-size:.85rem}
.grid th,.grid td{border-bottom:1px solid var(--rule);overflow:hidden}
.grid td{text-align:center;padding:.25rem .2rem;font-variant-numeric:tabular-nums;border:1px solid #fff}
.grid col.role{width:4.5rem}
.grid col.month{width:3.6rem}
.block{content-visibility:auto}
h3{font-size:1rem;margin:1rem 0 .3rem}
.grid th[scope=row]{position:sticky;left:0;background:#fff;text-align:right}
.grid thead th{text-align:center;white-space:normal;font-size:.8rem}
.grid td.num{text-align:right}
.s0{background:#fff;color:#595959}
.s1{background:#fde725;color:#1b1b1b}
.s2{background:#7ad151;color:#1b1b1b}
.s3{background:#22a884;color:#1b1b1b}
.s4{background:#2a788e;color:#fff}
.s5{background:#414487;color:#fff}
.s6{background:#440154;color:#fff}
.grid td.g{outline:3px solid var(--short);outline-offset:-3px;font-weight:700}
.grid td.n{background:#fff;color:#6b6b6b}
.shades{display:flex;flex-wrap:wrap;gap:.2rem;margin:.3rem 0 .6rem;padding:0;list-style:none;font-size:.85rem}
.shades li{padding:.15rem .5rem;border:1px solid var(--rule)}
@media print{@page{size:A4 landscape;margin:10mm}.grid{font-size:7pt}}
)css";

// A link is written only when links are wanted and a page name was given; without -o pageFile is
// empty, so plain text is written.
void appendMonthName(std::string& out, const OverviewMonth& m, bool links, bool shortName) {
  const std::string& name = shortName ? m.shortTitle : m.title;
  if (links && !m.pageFile.empty()) {
    out += "<a href=\"";
    appendHtmlText(out, m.pageFile);
    out += "\">";
    appendHtmlText(out, name);
    out += "</a>";
  } else {
    appendHtmlText(out, name);
  }
}

// The verdict is stored without a full stop, so one is added here. Department findings get theirs
// per item below.
void appendHeader(std::string& out, const Overview& o) {
  const i18n::Language lang = o.lang;
  if (!o.upPage.empty()) {
    out += "<nav class=\"pages\"><a id=\"to-organisation\" href=\"";
    appendHtmlText(out, o.upPage);
    out += "\">";
    appendHtmlText(out, i18n::tr(lang, "All departments"));
    out += "</a></nav>\n";
  }
  out += "<header>\n<h1 id=\"verdict\">";
  appendHtmlText(out, o.verdict);
  out += ".</h1>\n<dl class=\"facts\">\n<dt>";
  appendHtmlText(out, i18n::tr(lang, "Months"));
  out += "</dt><dd id=\"span\">";
  // With months March 2024 to May 2024 the span reads "March 2024 to May 2024 (3 months)", taking
  // the first and last titles from the sorted list.
  if (!o.months.empty()) {
    const std::string count = groupedCount(o.months.size(), lang);
    appendHtmlText(out, o.months.size() > 1
                            ? i18n::trnf(lang, "{0} to {1} ({2} month)", "{0} to {1} ({2} months)",
                                         o.months.size(),
                                         {o.months.front().title, o.months.back().title, count})
                            : i18n::trf(lang, "{0} (1 month)", {o.months.front().title}));
  } else {
    // TRANSLATORS: no months at all, where the span of months would be.
    appendHtmlText(out, i18n::tr(lang, "none"));
  }
  out += "</dd>\n";
  // The Department entry appears only when there is a name or at least one department_id.
  const std::string department = departmentText(o);
  if (!department.empty()) {
    out += "<dt>";
    appendHtmlText(out, i18n::tr(lang, "Department"));
    out += "</dt><dd id=\"department\">";
    appendHtmlText(out, department);
    out += "</dd>\n";
  }
  out += "</dl>\n</header>\n";
  if (o.departmentFindings.empty()) return;
  appendSectionStart(out, "department-findings", i18n::tr(lang, "About these inputs"));
  out += "<ul class=\"plain\">\n";
  for (const std::string& words : o.departmentFindings) {
    out += "<li class=\"caution\">";
    appendHtmlText(out, words);
    out += ".</li>\n";
  }
  out += "</ul>\n</section>\n";
}

void appendMonths(std::string& out, const Overview& o, bool links) {
  const i18n::Language lang = o.lang;
  appendSectionStart(out, "months", i18n::tr(lang, "Months"));
  appendScrollStart(out, i18n::tr(lang, "Months"));
  out += "<table id=\"months-table\" class=\"stack\">\n<thead><tr>";
  appendColumnHead(out, lang, i18n::N_("Month"));
  appendColumnHead(out, lang, i18n::N_("Verdict"));
  appendColumnHead(out, lang, i18n::N_("Required coverage"), "num");
  appendColumnHead(out, lang, i18n::N_("Optional coverage"), "num");
  appendColumnHead(out, lang, i18n::N_("Warnings"), "num");
  out += "</tr></thead>\n<tbody>\n";
  for (const OverviewMonth& m : o.months) {
    const records::Overall& overall = m.figures.report->Overall;
    // dataLabel also closes the start tag, so the cell content follows straight after it.
    out += "<tr class=\"month-row\"><th scope=\"row\"" + dataLabel(lang, i18n::N_("Month"));
    appendMonthName(out, m, links, false);
    out += "</th><td class=\"text\"" + dataLabel(lang, i18n::N_("Verdict"));
    appendVerdict(out, m.figures);
    out += "</td><td class=\"num\"" + dataLabel(lang, i18n::N_("Required coverage"));
    appendHtmlText(out, percentText(overall.RequiredCoveragePct, lang));
    out += "</td><td class=\"num\"" + dataLabel(lang, i18n::N_("Optional coverage"));
    appendHtmlText(out, percentText(overall.NiceCoveragePct, lang));
    out += "</td><td class=\"num\"" + dataLabel(lang, i18n::N_("Warnings"));
    appendHtmlText(out, warningsText(m, lang));
    out += "</td></tr>\n";
  }
  out += "</tbody>\n</table></div>\n</section>\n";
  if (o.failed.empty()) return;
  appendSectionStart(out, "not-read", i18n::tr(lang, "Not read"));
  out += "<ul class=\"plain\">\n";
  for (const Loaded* in : o.failed) {
    // The first line written to standard error names the input already.
    out += "<li>";
    // When errorLines holds no newline, find returns npos and substr keeps the whole string.
    appendHtmlText(out, in->errorLines.substr(0, in->errorLines.find('\n')));
    out += "</li>\n";
  }
  out += "</ul>\n</section>\n";
}

// The legend and the gap list are written above the grid, and their shades and gaps come from the
// same Overview fields the grid uses.
void appendLegend(std::string& out, const Overview& o) {
  appendShadeLegend(out, o.largestCell, o.lang);
  std::vector<std::string> gaps;
  for (const Gap& g : o.largestGaps) gaps.push_back(gapText(o, g));
  appendGapList(out, gaps, o.lang);
}

}  // namespace

// A block that Chromium lays out only when it scrolls into view, sized
// meanwhile for rows lines: a bare table of 120 x 500 cells took 6.5 s of
// CPU to open on the benchmark machine, the first year alone under one
// (docs/benchmarks.md).
void openLazyBlock(std::string& out, size_t rows) {
  // The height is 6 rem plus 1.9 rem per row: 10 rows give "25.0". The caller closes the div after
  // the table.
  char height[64];
  std::snprintf(height, sizeof height, "%.1f", 6.0 + 1.9 * static_cast<double>(rows));
  out += "<div class=\"block\" style=\"contain-intrinsic-size:auto ";
  out += height;
  out += "rem\">\n";
}

// The view refers to a constant string, so it stays valid for the whole run.
std::string_view gridStyle() { return kOverviewStyle; }

void appendColumnHead(std::string& out, i18n::Language lang, std::string_view label,
                      std::string_view cssClass) {
  // Translates the label and hands it to the html_page overload, which takes the class before the
  // text.
  view::appendColumnHead(out, cssClass, i18n::tr(lang, label));
}

// Returns the attribute together with the closing ">" of the start tag, so callers leave the tag
// open before adding it.
std::string dataLabel(i18n::Language lang, std::string_view label) {
  std::string out = " data-label=\"";
  appendHtmlText(out, i18n::tr(lang, label));
  out += "\">";
  return out;
}

void appendShadeLegend(std::string& out, uint64_t largest, i18n::Language lang) {
  out += "<ul class=\"shades\" aria-label=\"";
  appendHtmlText(out, i18n::tr(lang, "Shades of the grid"));
  out += "\">";
  // Some shades cover no whole number of people. With a largest cell of 3, only shades 0, 2, 4 and
  // 6 get an entry: "0 people", "1", "2" and "3".
  for (int shade = 0; shade <= kGridShades; ++shade) {
    const std::string range = shadeRangeText(shade, largest, lang);
    if (range.empty()) continue;  // no number of people falls on this shade
    out += "<li class=\"s" + std::to_string(shade) + "\">";
    appendHtmlText(out, range);
    out += "</li>";
  }
  out += "</ul>\n";
}

void appendGapList(std::string& out, const std::vector<std::string>& gapTexts, i18n::Language lang) {
  // With no gaps, not even the heading paragraph is written.
  if (gapTexts.empty()) return;
  out += "<p>";
  appendHtmlText(out, i18n::tr(lang, "Largest gaps, outlined in the grid:"));
  out += "</p>\n<ol id=\"largest-gaps\">\n";
  for (const std::string& text : gapTexts) {
    out += "<li>";
    appendHtmlText(out, text);
    out += "</li>\n";
  }
  out += "</ol>\n";
}

namespace {

// The grid of the months [first, last), one calendar year.
void appendYear(std::string& out, const Overview& o, size_t first, size_t last, bool links,
                const std::vector<std::vector<bool>>& gap) {
  // Undated months each get a block of their own, so year falls back to the month's title.
  openLazyBlock(out, o.roles.size());
  const OverviewMonth& start = o.months[first];
  const std::string year =
      start.figures.monthStart ? std::to_string(start.figures.monthStart->year) : start.title;
  out += "<h3>";
  appendHtmlText(out, year);
  out += "</h3>\n";
  // A fixed layout takes the column widths from the colgroup instead of
  // measuring every cell.
  char width[64];
  // The width matches the column widths in kOverviewStyle, 4.5 rem for the role plus 3.6 rem per
  // month: twelve months give "47.7".
  std::snprintf(width, sizeof width, "%.1f", 4.5 + 3.6 * static_cast<double>(last - first));
  appendScrollStart(out, i18n::tr(o.lang, "People needed per role and month"));
  out += "<table class=\"grid\" style=\"width:";
  out += width;
  out += "rem\">\n<colgroup><col class=\"role\">";
  for (size_t m = first; m < last; ++m) out += "<col class=\"month\">";
  out += "</colgroup>\n<thead><tr>";
  appendColumnHead(out, o.lang, i18n::N_("Role"));
  for (size_t m = first; m < last; ++m) {
    out += "<th scope=\"col\">";
    appendMonthName(out, o.months[m], links, true);
    out += "</th>";
  }
  out += "</tr></thead>\n<tbody>\n";
  for (size_t r = 0; r < o.roles.size(); ++r) {
    const RoleRow& row = o.roles[r];
    const std::string id = std::to_string(row.roleId);
    out += "<tr class=\"grid-row\" data-role=\"" + id + "\"><th scope=\"row\">" + id + "</th>";
    for (size_t m = first; m < last; ++m) {
      // An empty slot, meaning no line in that month, gets a dash. A slot holding 0 shows "0" in
      // shade 0.
      if (!row.people[m]) {
        out += "<td class=\"n\">\xE2\x80\x93</td>";  // en dash: no demand
        continue;
      }
      // Short class names: a large grid has tens of thousands of cells.
      out += "<td class=\"s" + std::to_string(row.shades[m]);
      // Only roles that hold a largest gap have a sized vector, so the empty check comes before
      // indexing.
      if (!gap[r].empty() && gap[r][m]) out += " g";
      out += "\">" + groupedCount(*row.people[m], o.lang) + "</td>";
    }
    out += "</tr>\n";
  }
  // The first closing div ends the scroll container opened by appendScrollStart, and the second
  // ends the lazy block.
  out += "</tbody>\n</table></div>\n</div>\n";
}

void appendTotals(std::string& out, const Overview& o) {
  const i18n::Language lang = o.lang;
  appendSectionStart(out, "totals", i18n::tr(lang, "Totals per role, over all months"));
  openLazyBlock(out, o.roles.size());
  appendScrollStart(out, i18n::tr(lang, "Totals per role"));
  out += "<table id=\"totals-table\" class=\"stack\">\n<thead><tr>";
  const std::string_view num = "num";
  appendColumnHead(out, lang, i18n::N_("Role"), num);
  appendColumnHead(out, lang, i18n::N_("Short of required, hours"), num);
  appendColumnHead(out, lang, i18n::N_("Short of optional, hours"), num);
  appendColumnHead(out, lang, i18n::N_("Peak people"), num);
  appendColumnHead(out, lang, i18n::N_("Months short"), num);
  out += "</tr></thead>\n<tbody>\n";
  for (const RoleRow& row : o.roles) {
    const std::string id = std::to_string(row.roleId);
    out += "<tr class=\"total-row\" data-role=\"" + id + "\"><th scope=\"row\" class=\"num\"" +
           dataLabel(lang, i18n::N_("Role")) + id + "</th>";
    // The totals are kept in minutes and shown as hours by hoursText.
    out += "<td class=\"num\"" + dataLabel(lang, i18n::N_("Short of required, hours")) +
           hoursText(false, row.requiredShortfallMinutes, lang) + "</td>";
    out += "<td class=\"num\"" + dataLabel(lang, i18n::N_("Short of optional, hours")) +
           hoursText(false, row.optionalShortfallMinutes, lang) + "</td>";
    out += "<td class=\"num\"" + dataLabel(lang, i18n::N_("Peak people")) +
           groupedCount(row.peakPeople, lang) + "</td><td class=\"num\"" +
           dataLabel(lang, i18n::N_("Months short")) + groupedCount(row.monthsShort, lang) +
           "</td></tr>\n";
  }
  out += "</tbody>\n</table></div>\n</div>\n</section>\n";
}

void appendGrid(std::string& out, const Overview& o, bool links) {
  const i18n::Language lang = o.lang;
  appendSectionStart(out, "grid", i18n::tr(lang, "People needed per role and month"));
  out += "<p class=\"note\">";
  appendHtmlText(out, gridNote(lang));
  out += "</p>\n";
  // With no roles there is no legend, no grid and no totals section; the return skips appendTotals
  // as well.
  if (o.roles.empty()) {
    appendEmptySectionEnd(out, i18n::tr(lang, "No month has demand for any role."));
    return;
  }
  appendLegend(out, o);
  // A matrix of roles by months that marks the cells in largestGaps; rows without a gap stay empty
  // vectors.
  std::vector<std::vector<bool>> gap(o.roles.size());
  for (const Gap& g : o.largestGaps) {
    gap[g.role].resize(o.months.size());
    gap[g.role][g.month] = true;
  }
  // One grid per calendar year, so a decade reads as ten blocks of twelve.
  for (size_t first = 0; first < o.months.size();) {
    const auto& start = o.months[first].figures.monthStart;
    size_t last = first + 1;
    while (last < o.months.size() && start && o.months[last].figures.monthStart &&
           o.months[last].figures.monthStart->year == start->year) {
      ++last;
    }
    appendYear(out, o, first, last, links, gap);
    first = last;
  }
  if (o.hiddenRoles > 0) {
    out += "<p id=\"hidden-roles\">";
    // {0} is the number of roles shown, since o.roles has already been trimmed, and {1} is the
    // number left out.
    appendHtmlText(out, i18n::trnf(lang,
                                   "Only the {0} roles with the largest shortfalls are shown; {1} "
                                   "more role is in the months' pages.",
                                   "Only the {0} roles with the largest shortfalls are shown; {1} "
                                   "more roles are in the months' pages.",
                                   o.hiddenRoles,
                                   {groupedCount(o.roles.size(), lang),
                                    groupedCount(o.hiddenRoles, lang)}));
    out += "</p>\n";
  }
  out += "</section>\n";
  appendTotals(out, o);
}

}  // namespace

std::string gridNote(i18n::Language lang) {
  // The whole note is one message, so a translation can reorder its sentences.
  return std::string(i18n::tr(
      lang,
      "Each cell holds the full-time people (38.5 hours a week) who close the role's whole "
      "shortfall, required and optional, over the weeks of that month, as on the month's "
      "page. The darker the cell, the more people; a dash means the role has no demand that "
      "month. Roles with the largest required shortfall over all months come first; the totals "
      "below add their hours over all months, and the peak is the role's largest cell."));
}

std::string shadeRangeText(int shade, uint64_t largest, i18n::Language lang) {
  if (shade == 0) return std::string(i18n::tr(lang, "0 people"));
  // The people p with ceil(p x shades / largest) == shade:
  // (shade - 1) x largest / shades < p <= shade x largest / shades.
  const auto s = static_cast<uint64_t>(shade);
  // Example with a largest cell of 10, for shade 2: low = 10/6 + 1 = 2 and high = 20/6 = 3, giving
  // "2–3". shadeOf also maps 2 and 3 people to shade 2.
  const uint64_t low = (s - 1) * largest / kGridShades + 1;
  const uint64_t high = s * largest / kGridShades;
  // Integer division can leave no whole number in the range; the legend then skips the shade.
  if (low > high) return "";
  return low == high ? groupedCount(low, lang)
                     : groupedCount(low, lang) + "\xE2\x80\x93" + groupedCount(high, lang);
}

std::string gapText(const Overview& o, const Gap& gap) {
  // The plural form follows the number of people, and the month is named by its full title.
  return i18n::trnf(o.lang, "role {0} in {1}: {2} person", "role {0} in {1}: {2} people", gap.people,
                    {std::to_string(o.roles[gap.role].roleId), o.months[gap.month].title,
                     groupedCount(gap.people, o.lang)});
}

std::string departmentText(const Overview& o) {
  const std::string ids = departmentIdsText(o.departmentIds, o.lang);
  // With both parts set, the result is "name, department_id 3"; with the name only, it is the name
  // alone.
  if (o.department.empty()) return ids;
  return ids.empty() ? o.department : o.department + ", " + ids;
}

std::string warningsText(const OverviewMonth& m, i18n::Language lang) {
  // An empty string leaves the Warnings cell blank when a month has no findings or data issues.
  if (m.warnings == 0) return "";
  const std::string count = groupedCount(m.warnings, lang);
  // The words follow the same split as warningsOf: findings for a month, data issues for a report.
  return m.input->isMonth ? i18n::trnf(lang, "{0} finding", "{0} findings", m.warnings, {count})
                          : i18n::trnf(lang, "{0} data issue", "{0} data issues", m.warnings, {count});
}

std::string writeOverviewPage(const Overview& o, bool links) {
  std::string out;
  // The estimate is 32 KiB plus about 48 bytes per cell and 200 per row. 100 roles over 12 months
  // reserve 32768 + 100 × 776 = 110368 bytes.
  out.reserve(32 * 1024 + o.roles.size() * (o.months.size() * 48 + 200));
  const i18n::Language lang = o.lang;
  std::string title = o.department.empty() ? std::string(i18n::tr(lang, "Staffing at a glance"))
                                           : i18n::trf(lang, "Staffing of {0}", {o.department});
  if (!o.months.empty()) {
    title += " \xE2\x80\x93 ";  // en dash
    title += o.months.size() > 1
                 ? i18n::trf(lang, "{0} to {1}", {o.months.front().title, o.months.back().title})
                 : o.months.front().title;
  }
  // The same title is passed to the print footer, so printed sheets repeat it.
  appendPageStart(out, title, std::string(kOverviewStyle) + printFooterStyle(title), lang);
  // The sections are written in page order: header, months table, then grid and totals.
  appendHeader(out, o);
  appendMonths(out, o, links);
  appendGrid(out, o, links);
  appendPageEnd(out);
  return out;
}

}  // namespace capacity::view

// src/overviews: the year and the organisation at a glance, as page, text and CSV.

#include "overviews/overview_page.h"

#include <cstdio>

#include "formatting/format.h"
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

std::string countText(size_t n, const char* one, const char* many) {
  return groupedCount(n) + " " + (n == 1 ? one : many);
}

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

void appendHeader(std::string& out, const Overview& o) {
  if (!o.upPage.empty()) {
    out += "<nav class=\"pages\"><a id=\"to-organisation\" href=\"";
    appendHtmlText(out, o.upPage);
    out += "\">All departments</a></nav>\n";
  }
  out += "<header>\n<h1 id=\"verdict\">";
  appendHtmlText(out, o.verdict);
  out += ".</h1>\n<dl class=\"facts\">\n<dt>Months</dt><dd id=\"span\">";
  if (!o.months.empty()) {
    appendHtmlText(out, o.months.front().title);
    if (o.months.size() > 1) {
      out += " to ";
      appendHtmlText(out, o.months.back().title);
    }
    out += " (" + countText(o.months.size(), "month", "months") + ")";
  } else {
    out += "none";
  }
  out += "</dd>\n";
  const std::string department = departmentText(o);
  if (!department.empty()) {
    out += "<dt>Department</dt><dd id=\"department\">";
    appendHtmlText(out, department);
    out += "</dd>\n";
  }
  out += "</dl>\n</header>\n";
  if (o.departmentFindings.empty()) return;
  out += "<section id=\"department-findings\">\n<h2>About these inputs</h2>\n<ul class=\"plain\">\n";
  for (const std::string& words : o.departmentFindings) {
    out += "<li class=\"caution\">";
    appendHtmlText(out, words);
    out += ".</li>\n";
  }
  out += "</ul>\n</section>\n";
}

void appendMonths(std::string& out, const Overview& o, bool links) {
  out += "<section id=\"months\">\n<h2>Months</h2>\n";
  appendScrollStart(out, "Months");
  out += "<table "
         "id=\"months-table\" class=\"stack\">\n<thead><tr><th scope=\"col\">Month</th><th "
         "scope=\"col\">Verdict</th><th scope=\"col\" class=\"num\">Required coverage</th><th "
         "scope=\"col\" class=\"num\">Optional coverage</th><th scope=\"col\" "
         "class=\"num\">Warnings</th></tr></thead>\n<tbody>\n";
  for (const OverviewMonth& m : o.months) {
    const records::Overall& overall = m.figures.report->Overall;
    out += "<tr class=\"month-row\"><th scope=\"row\" data-label=\"Month\">";
    appendMonthName(out, m, links, false);
    out += "</th><td class=\"text\" data-label=\"Verdict\">";
    for (const std::string& caution : m.figures.cautions) {
      out += "<span class=\"caution\">";
      appendHtmlText(out, caution);
      out += ".</span> ";
    }
    if (!m.figures.figuresVerdict.empty()) {
      appendHtmlText(out, m.figures.figuresVerdict);
      out += ".";
    }
    out += "</td><td class=\"num\" data-label=\"Required coverage\">";
    appendHtmlText(out, percentText(overall.RequiredCoveragePct));
    out += "</td><td class=\"num\" data-label=\"Optional coverage\">";
    appendHtmlText(out, percentText(overall.NiceCoveragePct));
    out += "</td><td class=\"num\" data-label=\"Warnings\">";
    appendHtmlText(out, warningsText(m));
    out += "</td></tr>\n";
  }
  out += "</tbody>\n</table></div>\n</section>\n";
  if (o.failed.empty()) return;
  out += "<section id=\"not-read\">\n<h2>Not read</h2>\n<ul class=\"plain\">\n";
  for (const Loaded* in : o.failed) {
    // The first line written to standard error names the input already.
    out += "<li>";
    appendHtmlText(out, in->errorLines.substr(0, in->errorLines.find('\n')));
    out += "</li>\n";
  }
  out += "</ul>\n</section>\n";
}

void appendLegend(std::string& out, const Overview& o) {
  appendShadeLegend(out, o.largestCell);
  std::vector<std::string> gaps;
  for (const Gap& g : o.largestGaps) gaps.push_back(gapText(o, g));
  appendGapList(out, gaps);
}

}  // namespace

// A block that Chromium lays out only when it scrolls into view, sized
// meanwhile for rows lines: a bare table of 120 x 500 cells took 6.5 s of
// CPU to open on the benchmark machine, the first year alone under one
// (docs/benchmarks.md).
void openLazyBlock(std::string& out, size_t rows) {
  char height[64];
  std::snprintf(height, sizeof height, "%.1f", 6.0 + 1.9 * static_cast<double>(rows));
  out += "<div class=\"block\" style=\"contain-intrinsic-size:auto ";
  out += height;
  out += "rem\">\n";
}

std::string_view gridStyle() { return kOverviewStyle; }

void appendShadeLegend(std::string& out, uint64_t largest) {
  out += "<ul class=\"shades\" aria-label=\"Shades of the grid\">";
  for (int shade = 0; shade <= kGridShades; ++shade) {
    const std::string range = shadeRangeText(shade, largest);
    if (range.empty()) continue;  // no number of people falls on this shade
    out += "<li class=\"s" + std::to_string(shade) + "\">";
    appendHtmlText(out, range);
    out += "</li>";
  }
  out += "</ul>\n";
}

void appendGapList(std::string& out, const std::vector<std::string>& gapTexts) {
  if (gapTexts.empty()) return;
  out += "<p>Largest gaps, outlined in the grid:</p>\n<ol id=\"largest-gaps\">\n";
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
  std::snprintf(width, sizeof width, "%.1f", 4.5 + 3.6 * static_cast<double>(last - first));
  appendScrollStart(out, "People needed per role and month");
  out += "<table class=\"grid\" style=\"width:";
  out += width;
  out += "rem\">\n<colgroup><col class=\"role\">";
  for (size_t m = first; m < last; ++m) out += "<col class=\"month\">";
  out += "</colgroup>\n<thead><tr><th scope=\"col\">Role</th>";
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
      if (!row.people[m]) {
        out += "<td class=\"n\">\xE2\x80\x93</td>";  // en dash: no demand
        continue;
      }
      // Short class names: a large grid has tens of thousands of cells.
      out += "<td class=\"s" + std::to_string(row.shades[m]);
      if (!gap[r].empty() && gap[r][m]) out += " g";
      out += "\">" + groupedCount(*row.people[m]) + "</td>";
    }
    out += "</tr>\n";
  }
  out += "</tbody>\n</table></div>\n</div>\n";
}

void appendTotals(std::string& out, const Overview& o) {
  out += "<section id=\"totals\">\n<h2>Totals per role, over all months</h2>\n";
  openLazyBlock(out, o.roles.size());
  appendScrollStart(out, "Totals per role");
  out += "<table id=\"totals-table\" class=\"stack\">\n<thead><tr><th "
         "scope=\"col\" class=\"num\">Role</th><th scope=\"col\" class=\"num\">Short of "
         "required, hours</th><th scope=\"col\" class=\"num\">Short of optional, hours</th><th "
         "scope=\"col\" class=\"num\">Peak people</th><th scope=\"col\" class=\"num\">Months "
         "short</th></tr></thead>\n<tbody>\n";
  for (const RoleRow& row : o.roles) {
    const std::string id = std::to_string(row.roleId);
    out += "<tr class=\"total-row\" data-role=\"" + id + "\"><th scope=\"row\" class=\"num\" "
           "data-label=\"Role\">" + id + "</th>";
    out += "<td class=\"num\" data-label=\"Short of required, hours\">" +
           hoursText(false, row.requiredShortfallMinutes) + "</td>";
    out += "<td class=\"num\" data-label=\"Short of optional, hours\">" +
           hoursText(false, row.optionalShortfallMinutes) + "</td>";
    out += "<td class=\"num\" data-label=\"Peak people\">" + groupedCount(row.peakPeople) +
           "</td><td class=\"num\" data-label=\"Months short\">" + groupedCount(row.monthsShort) +
           "</td></tr>\n";
  }
  out += "</tbody>\n</table></div>\n</div>\n</section>\n";
}

void appendGrid(std::string& out, const Overview& o, bool links) {
  out += "<section id=\"grid\">\n<h2>People needed per role and month</h2>\n<p class=\"note\">";
  appendHtmlText(out, gridNote());
  out += "</p>\n";
  if (o.roles.empty()) {
    out += "<p>No month has demand for any role.</p>\n</section>\n";
    return;
  }
  appendLegend(out, o);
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
    appendHtmlText(out, "Only the " + groupedCount(o.roles.size()) +
                            " roles with the largest shortfalls are shown; " +
                            countText(o.hiddenRoles, "more role is", "more roles are") +
                            " in the months' pages.");
    out += "</p>\n";
  }
  out += "</section>\n";
  appendTotals(out, o);
}

}  // namespace

std::string gridNote() {
  return "Each cell holds the full-time people (38.5 hours a week) who close the role's whole "
         "shortfall, required and optional, over the weeks of that month, as on the month's "
         "page. The darker the cell, the more people; a dash means the role has no demand that "
         "month. Roles with the largest required shortfall over all months come first; the totals "
         "below add their hours over all months, and the peak is the role's largest cell.";
}

std::string shadeRangeText(int shade, uint64_t largest) {
  if (shade == 0) return "0 people";
  // The people p with ceil(p x shades / largest) == shade:
  // (shade - 1) x largest / shades < p <= shade x largest / shades.
  const auto s = static_cast<uint64_t>(shade);
  const uint64_t low = (s - 1) * largest / kGridShades + 1;
  const uint64_t high = s * largest / kGridShades;
  if (low > high) return "";
  return low == high ? groupedCount(low) : groupedCount(low) + "\xE2\x80\x93" + groupedCount(high);
}

std::string gapText(const Overview& o, const Gap& gap) {
  return "role " + std::to_string(o.roles[gap.role].roleId) + " in " + o.months[gap.month].title +
         ": " + countText(gap.people, "person", "people");
}

std::string departmentText(const Overview& o) {
  const std::string ids = departmentIdsText(o.departmentIds);
  if (o.department.empty()) return ids;
  return ids.empty() ? o.department : o.department + ", " + ids;
}

std::string warningsText(const OverviewMonth& m) {
  if (m.warnings == 0) return "";
  return m.input->isMonth ? countText(m.warnings, "finding", "findings")
                          : countText(m.warnings, "data issue", "data issues");
}

std::string writeOverviewPage(const Overview& o, bool links) {
  std::string out;
  out.reserve(32 * 1024 + o.roles.size() * (o.months.size() * 48 + 200));
  std::string title = o.department.empty() ? "Staffing at a glance" : "Staffing of " + o.department;
  if (!o.months.empty()) {
    title += " \xE2\x80\x93 " + o.months.front().title;
    if (o.months.size() > 1) title += " to " + o.months.back().title;
  }
  appendPageStart(out, title, std::string(kOverviewStyle) + printFooterStyle(title));
  appendHeader(out, o);
  appendMonths(out, o, links);
  appendGrid(out, o, links);
  out += "</main>\n</body>\n</html>\n";
  return out;
}

}  // namespace capacity::view

/*
 * Builds the HTML overview of several months as one string. The page has a header with the verdict
 * and the first and last month, a table of months with their coverage and warnings, a list of
 * inputs that could not be read, and a grid of people needed per role and month, shaded by size.
 * writeOverviewPage appends these parts in that order after appendPageStart. The grid's legend,
 * gap list and note come from the public helpers shadeRangeText, gapText and gridNote. Text taken
 * from the inputs goes through appendHtmlText before it reaches the page.
 */
#include "view/overview_page.h"

#include "view/format.h"
#include "view/html_page.h"

namespace capacity::view {

namespace {

// The grid's shades: viridis, light to dark, which stays ordered for every
// kind of colour blindness and in grey; numbers are dark on the light half
// and white on the dark half. A4 landscape fits twelve months.
constexpr std::string_view kOverviewStyle = R"css(
.grid{border-collapse:separate;border-spacing:0;width:auto;font-size:.85rem}
.grid th,.grid td{border-bottom:1px solid var(--rule)}
.grid td.cell{text-align:center;min-width:2.6rem;padding:.25rem .3rem;font-variant-numeric:tabular-nums;border:1px solid #fff}
.grid th[scope=row]{position:sticky;left:0;background:#fff;text-align:right}
.grid thead th{white-space:nowrap;text-align:center}
.s0{background:#fff;color:#8a8a8a}
.s1{background:#fde725;color:#1b1b1b}
.s2{background:#7ad151;color:#1b1b1b}
.s3{background:#22a884;color:#1b1b1b}
.s4{background:#2a788e;color:#fff}
.s5{background:#414487;color:#fff}
.s6{background:#440154;color:#fff}
.grid td.gap{outline:3px solid var(--short);outline-offset:-3px;font-weight:700}
.grid td.none{background:#fff;color:#b0b0b0}
.shades{display:flex;flex-wrap:wrap;gap:.2rem;margin:.3rem 0 .6rem;padding:0;list-style:none;font-size:.85rem}
.shades li{padding:.15rem .5rem;border:1px solid var(--rule)}
@media print{@page{size:A4 landscape;margin:10mm}.grid{font-size:7pt}.grid td.cell{min-width:0}}
)css";

// Uses the singular only when n is exactly 1. For example, 0 gives "0 months" and 1 gives "1
// month", with n grouped by groupedCount.
std::string countText(size_t n, const char* one, const char* many) {
  return groupedCount(n) + " " + (n == 1 ? one : many);
}

// Writes a link to the month's own page only when links are wanted and the month has a pageFile.
// Otherwise it writes the plain name. shortName picks shortTitle, which the grid's column heads
// use.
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

// The span reads "FIRST to LAST (N months)". A single month shows only its title, and no months
// show "none". The verdict gets a closing period.
void appendHeader(std::string& out, const Overview& o) {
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
  out += "</dd>\n</dl>\n</header>\n";
}

void appendMonths(std::string& out, const Overview& o, bool links) {
  out += "<section id=\"months\">\n<h2>Months</h2>\n<div class=\"scroll\"><table "
         "id=\"months-table\" class=\"stack\">\n<thead><tr><th scope=\"col\">Month</th><th "
         "scope=\"col\">Verdict</th><th scope=\"col\" class=\"num\">Required coverage</th><th "
         "scope=\"col\" class=\"num\">Optional coverage</th><th scope=\"col\" "
         "class=\"num\">Warnings</th></tr></thead>\n<tbody>\n";
  // Each row reads m.figures.report->overall, so every month must carry its report. Cautions come
  // before the figures' verdict, each closed with a period.
  for (const OverviewMonth& m : o.months) {
    const Overall& overall = m.figures.report->overall;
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
    appendHtmlText(out, percentText(overall.requiredCoveragePct));
    out += "</td><td class=\"num\" data-label=\"Optional coverage\">";
    appendHtmlText(out, percentText(overall.niceCoveragePct));
    out += "</td><td class=\"num\" data-label=\"Warnings\">";
    appendHtmlText(out, warningsText(m));
    out += "</td></tr>\n";
  }
  out += "</tbody>\n</table></div>\n</section>\n";
  // The "Not read" section appears only when at least one input failed.
  if (o.failed.empty()) return;
  out += "<section id=\"not-read\">\n<h2>Not read</h2>\n<ul class=\"plain\">\n";
  for (const Loaded* in : o.failed) {
    // The first line written to standard error names the input already.
    out += "<li>";
    // Keeps only the first error line. With no newline, find gives npos and substr keeps the whole
    // text.
    appendHtmlText(out, in->errorLines.substr(0, in->errorLines.find('\n')));
    out += "</li>\n";
  }
  out += "</ul>\n</section>\n";
}

// Writes the shade legend, the list of largest gaps and the grid's head row. The head has one
// column per month and then the three totals, matching the cells appendGrid writes per row.
void appendGridHead(std::string& out, const Overview& o, bool links) {
  out += "<ul class=\"shades\" aria-label=\"Shades of the grid\">";
  for (int shade = 0; shade <= kGridShades; ++shade) {
    const std::string range = shadeRangeText(shade, o.largestCell);
    if (range.empty()) continue;  // no number of people falls on this shade
    out += "<li class=\"s" + std::to_string(shade) + "\">";
    appendHtmlText(out, range);
    out += "</li>";
  }
  out += "</ul>\n";
  if (!o.largestGaps.empty()) {
    out += "<p>Largest gaps, outlined in the grid:</p>\n<ol id=\"largest-gaps\">\n";
    for (const Gap& g : o.largestGaps) {
      out += "<li>";
      appendHtmlText(out, gapText(o, g));
      out += "</li>\n";
    }
    out += "</ol>\n";
  }
  out += "<div class=\"scroll\"><table id=\"grid-table\" class=\"grid\">\n<caption>People needed "
         "per role and month, and the role's totals</caption>\n<thead><tr><th scope=\"col\">"
         "Role</th>";
  for (const OverviewMonth& m : o.months) {
    out += "<th scope=\"col\">";
    appendMonthName(out, m, links, true);
    out += "</th>";
  }
  out += "<th scope=\"col\" class=\"num\">Short of required, hours</th><th scope=\"col\" "
         "class=\"num\">Short of optional, hours</th><th scope=\"col\" class=\"num\">Peak "
         "people</th></tr></thead>\n<tbody>\n";
}

// Without roles, the section holds only the note and a sentence, with no table.
void appendGrid(std::string& out, const Overview& o, bool links) {
  out += "<section id=\"grid\">\n<h2>People needed per role and month</h2>\n<p class=\"note\">";
  appendHtmlText(out, gridNote());
  out += "</p>\n";
  if (o.roles.empty()) {
    out += "<p>No month has demand for any role.</p>\n</section>\n";
    return;
  }
  appendGridHead(out, o, links);
  // Only rows of roles with a gap are sized to the month count. An empty row therefore means no
  // outlined cell, which the test at the cells relies on. g.role and g.month index o.roles and
  // o.months.
  std::vector<std::vector<bool>> gap(o.roles.size());
  for (const Gap& g : o.largestGaps) {
    gap[g.role].resize(o.months.size());
    gap[g.role][g.month] = true;
  }
  for (size_t r = 0; r < o.roles.size(); ++r) {
    const RoleRow& row = o.roles[r];
    const std::string id = std::to_string(row.roleId);
    out += "<tr class=\"grid-row\" data-role=\"" + id + "\"><th scope=\"row\">" + id + "</th>";
    for (size_t m = 0; m < o.months.size(); ++m) {
      // An empty value in row.people means the role has no demand that month, shown as a dash. A
      // present value is shaded by row.shades[m], which picks the s0 to s6 class.
      if (!row.people[m]) {
        out += "<td class=\"cell none\" title=\"no demand\">\xE2\x80\x93</td>";  // en dash
        continue;
      }
      const std::string people = groupedCount(*row.people[m]);
      out += "<td class=\"cell s" + std::to_string(row.shades[m]);
      if (!gap[r].empty() && gap[r][m]) out += " gap";
      out += "\" data-people=\"" + std::to_string(*row.people[m]) + "\">" + people + "</td>";
    }
    out += "<td class=\"num\">" + hoursText(false, row.requiredShortfallMinutes) +
           "</td><td class=\"num\">" + hoursText(false, row.optionalShortfallMinutes) +
           "</td><td class=\"num\">" + groupedCount(row.peakPeople) + "</td></tr>\n";
  }
  out += "</tbody>\n</table></div>\n";
  // hiddenRoles counts roles left out of the grid. The sentence is written only when it is above
  // zero.
  if (o.hiddenRoles > 0) {
    out += "<p id=\"hidden-roles\">";
    appendHtmlText(out, "Only the " + groupedCount(o.roles.size()) +
                            " roles with the largest shortfalls are shown; " +
                            countText(o.hiddenRoles, "more role is", "more roles are") +
                            " in the months' pages.");
    out += "</p>\n";
  }
  out += "</section>\n";
}

}  // namespace

std::string gridNote() {
  return "Each cell holds the full-time people (38.5 hours a week) who close the role's whole "
         "shortfall, required and optional, over the weeks of that month, as on the month's "
         "page. The darker the cell, the more people; a dash means the role has no demand that "
         "month. Roles with the largest required shortfall over all months come first. Totals "
         "are hours over all months; the peak is the largest cell of the row.";
}

// Integer division splits 1 to largest into equal bands. For example, with 6 shades and largest
// 10, shade 1 gives low 0*10/6+1 = 1 and high 10/6 = 1, so "1". Shade 2 gives low 2 and high 20/6
// = 3, so "2–3". With largest 3, shade 1 gives low 1 and high 0, so it returns empty and the
// legend skips it. Shade 0 is always "0 people".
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

// Empty for no warnings. A department month counts "findings" and a report counts "data issues".
std::string warningsText(const OverviewMonth& m) {
  if (m.warnings == 0) return "";
  return m.input->isMonth ? countText(m.warnings, "finding", "findings")
                          : countText(m.warnings, "data issue", "data issues");
}

std::string writeOverviewPage(const Overview& o, bool links) {
  std::string out;
  // Reserves a size estimate: 32 KiB plus, per role, 48 bytes a month and 200 for the row. This
  // keeps large grids from regrowing the string.
  out.reserve(32 * 1024 + o.roles.size() * (o.months.size() * 48 + 200));
  std::string title = "Staffing at a glance";
  if (!o.months.empty()) {
    title += " \xE2\x80\x93 " + o.months.front().title;
    if (o.months.size() > 1) title += " to " + o.months.back().title;
  }
  appendPageStart(out, title, kOverviewStyle);
  appendHeader(out, o);
  appendMonths(out, o, links);
  appendGrid(out, o, links);
  // These closing tags end the page that appendPageStart began, so the two must stay in step.
  out += "</main>\n</body>\n</html>\n";
  return out;
}

}  // namespace capacity::view

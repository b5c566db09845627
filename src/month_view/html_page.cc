// src/month_view: one month shown: its figures, verdict, findings, page and summary.

#include "month_view/html_page.h"

#include <algorithm>
#include <cstdio>

#include "common/utf8.h"
#include "formatting/format.h"
#include "i18n/catalogue.h"
#include "i18n/forms.h"
#include "month_view/explain.h"

namespace capacity::view {

namespace {

// Okabe-Ito colours: blue for required demand, sky blue for optional
// demand, orange for capacity, vermillion for shortfalls. Blue and sky blue
// differ in lightness too, so the stack stays readable in grey print.
constexpr std::string_view kStyle = R"css(
:root{--req:#0072B2;--opt:#56B4E9;--cap:#E69F00;--short:#D55E00;--track:#e6e6e6;--ink:#1b1b1b;--muted:#595959;--rule:#d0d0d0}
*{box-sizing:border-box}
html{-webkit-text-size-adjust:100%;text-size-adjust:100%}
body{margin:0;background:#fff;color:var(--ink);font:15px/1.45 system-ui,-apple-system,"Segoe UI",Roboto,"Helvetica Neue",Arial,sans-serif}
main{max-width:72rem;margin:0 auto;padding:1rem 1rem 3rem}
h1{font-size:1.45rem;line-height:1.25;margin:.5rem 0 1rem}
h2{font-size:1.15rem;margin:2rem 0 .6rem;padding-bottom:.2rem;border-bottom:2px solid var(--ink)}
p{margin:.4rem 0}
.facts{display:grid;grid-template-columns:max-content 1fr;gap:.15rem 1rem;margin:0}
.facts dt{color:var(--muted)}
.facts dd{margin:0;overflow-wrap:anywhere}
table{border-collapse:collapse;width:100%}
caption{text-align:left;font-weight:600;padding:.3rem 0}
th,td{padding:.3rem .5rem;border-bottom:1px solid var(--rule);vertical-align:middle}
thead th{vertical-align:bottom;font-weight:600;text-align:left}
tbody th{text-align:left;font-weight:600}
.num{text-align:right;white-space:nowrap;font-variant-numeric:tabular-nums}
thead th.num{white-space:normal}
.scroll{overflow-x:auto}
.text{overflow-wrap:anywhere}
.barcell{min-width:8rem;width:28%}
.barline{display:grid;grid-template-columns:minmax(3rem,1fr) var(--label,4rem);gap:.5rem;align-items:center;margin:.1rem 0}
.barlabel{font-size:.85rem;white-space:nowrap;font-variant-numeric:tabular-nums}
.chart{--label:9.5rem}
#roles-table{--label:5.8rem;font-size:.88rem}
#roles-table th,#roles-table td{padding:.25rem .35rem}
#roles-table .barcell{min-width:10.5rem;width:auto}
svg.bar{display:block;width:100%;height:.9rem}
svg.swatch{display:inline-block;width:.9rem;height:.9rem;vertical-align:-.1rem;margin-right:.25rem}
.track{fill:var(--track)}
.req{fill:var(--req)}
.opt{fill:var(--opt)}
.cap{fill:var(--cap)}
.short{fill:var(--short)}
.legend{display:flex;flex-wrap:wrap;gap:.3rem 1.2rem;margin:.3rem 0 .6rem;font-size:.9rem}
.chart{margin:0 0 1rem}
.week{display:grid;grid-template-columns:11rem 1fr;gap:.2rem 1rem;padding:.35rem 0;border-bottom:1px solid var(--rule)}
.weeklabel{font-weight:600}
.flag{display:block;font-weight:400;font-size:.85rem;color:var(--muted)}
.note{color:var(--muted);font-size:.9rem;max-width:52rem}
.caution{display:block;border-left:.3rem solid var(--short);padding-left:.5rem;margin-bottom:.3rem}
.partial{color:var(--short);font-weight:700}
nav.pages{display:flex;flex-wrap:wrap;gap:.3rem 1.5rem;font-size:.9rem;margin:.2rem 0 .4rem}
.finding{padding:.4rem 0;border-bottom:1px solid var(--rule)}
.finding .message{margin:0}
.finding .sev-warning,.finding .sev-error,.finding .sev-note{font-weight:600}
.finding .details{margin:.2rem 0 0;font-size:.85em;color:var(--muted)}
.finding .sev-warning{color:#8a4a00}
.finding .sev-error{color:var(--short)}
.finding .sev-note{color:var(--muted)}
pre.excerpt{margin:.2rem 0 0;padding:.3rem .5rem;background:#f4f4f4;overflow-x:auto;font-size:.85rem;line-height:1.3}
ul.plain{padding-left:1.2rem}
@media (max-width:40rem){
  body{font-size:14px}
  main{padding:.6rem .6rem 2rem}
  .week{grid-template-columns:1fr}
  table.stack thead{position:absolute;width:1px;height:1px;overflow:hidden;clip:rect(0 0 0 0);white-space:nowrap}
  table.stack tr{display:block;padding:.4rem 0;border-bottom:2px solid var(--rule)}
  table.stack th,table.stack td{display:flex;justify-content:space-between;gap:1rem;border:0;padding:.1rem 0;text-align:right;width:auto;min-width:0}
  table.stack th::before,table.stack td::before{content:attr(data-label);font-weight:600;text-align:left;color:var(--muted)}
  table.stack td.barcell{display:block}
  table.stack td.barcell::before{display:block}
  table.stack td.text{display:block;text-align:left}
  table.stack td.text::before{display:block}
}
@media print{
  @page{size:A4;margin:14mm 12mm}
  *{-webkit-print-color-adjust:exact;print-color-adjust:exact}
  body{font-size:9pt}
  main{max-width:none;padding:0}
  h1{font-size:14pt}
  h2{font-size:11.5pt;break-after:avoid}
  tr,.week{break-inside:avoid}
  thead{display:table-header-group}
  .scroll{overflow:visible}
  .barcell{min-width:0}
  nav.pages{display:none}
}
.scroll:focus-visible{outline:2px solid var(--req);outline-offset:2px}
)css";

// --- Escaping --------------------------------------------------------------

void appendNumberCell(std::string& out, std::string_view label, std::string_view value) {
  // data-label is what the narrow-screen rules print beside the cell through attr(data-label) once
  // the header row is hidden.
  out += "<td class=\"num\" data-label=\"";
  appendHtmlText(out, label);
  out += "\">";
  appendHtmlText(out, value);
  out += "</td>";
}

// --- Bars -----------------------------------------------------------------

// One segment of a bar: its class, where it starts and how long it is, both
// as percentages of the bar.
struct Segment {
  // One of the classes coloured in kStyle: req, opt, cap or short.
  const char* cssClass;
  // A number as text without its percent sign, which appendBar adds.
  std::string x;
  std::string width;
};

// An SVG bar on a grey track, named by label for screen readers and as a
// tooltip. Lengths are percentages, so the bar follows its box's width and
// text beside it keeps its size.
void appendBar(std::string& out, std::string_view label, const std::vector<Segment>& segments) {
  // The label goes both into aria-label and into a title element, so screen readers announce it
  // and a pointer shows it as a tooltip.
  out += "<svg class=\"bar\" role=\"img\" aria-label=\"";
  appendHtmlText(out, label);
  out += "\"><title>";
  appendHtmlText(out, label);
  // The grey track is drawn first because later SVG shapes paint over earlier ones; segments then
  // lie on top of it in the order given.
  out += "</title><rect class=\"track\" width=\"100%\" height=\"100%\"/>";
  for (const Segment& s : segments) {
    out += "<rect class=\"";
    out += s.cssClass;
    out += "\" x=\"";
    out += s.x;
    out += "%\" width=\"";
    out += s.width;
    out += "%\" height=\"100%\"/>";
  }
  out += "</svg>";
}

// A bar with its visible label beside it.
void appendLabelledBar(std::string& out, std::string_view label, std::string_view shown,
                       const std::vector<Segment>& segments) {
  // The barline grid puts the bar in the flexible column and the visible label in a column as wide
  // as --label, which the chart and the roles table set differently.
  out += "<div class=\"barline\">";
  appendBar(out, label, segments);
  out += "<span class=\"barlabel\">";
  appendHtmlText(out, shown);
  out += "</span></div>";
}

// The swatch is hidden from screen readers since the name beside it already says what the colour
// means.
void appendSwatch(std::string& out, const char* cssClass, std::string_view name) {
  out += "<span><svg class=\"swatch\" aria-hidden=\"true\"><rect class=\"";
  out += cssClass;
  out += "\" width=\"100%\" height=\"100%\"/></svg>";
  appendHtmlText(out, name);
  out += "</span>";
}

// Negative minutes become 0 so no segment gets a negative width.
double positive(int64_t minutes) { return minutes > 0 ? static_cast<double>(minutes) : 0; }

// Two of these add up without wrapping: each is below 2^63.

// --- Tables ----------------------------------------------------------------

// A wide table in its scroll box, named `region` for a screen reader, up to
// the opening of its header row: on a narrow screen the table stacks its
// cells, each beside its column's name.
void appendStackTableStart(std::string& out, std::string_view region, std::string_view id,
                           std::string_view caption) {
  // Opens the scroll box and the table but not their ends: callers close them with
  // "</table></div>" after the body.
  appendScrollStart(out, region);
  out += "<table id=\"";
  out += id;
  out += "\" class=\"stack\">\n<caption>";
  appendHtmlText(out, caption);
  out += "</caption>\n<thead><tr>";
}

// --- Sections --------------------------------------------------------------

// Links between the pages that -o writes: up to the overview, to the
// months before and after.
void appendNavigation(std::string& out, const PageLinks& links, i18n::Language lang) {
  // Without an overview link no navigation is written at all, even when previous or next links are
  // set.
  if (links.overview.empty()) return;
  out += "<nav class=\"pages\"><a id=\"to-overview\" href=\"";
  appendHtmlText(out, links.overview);
  out += "\">";
  appendHtmlText(out, i18n::tr(lang, "Year at a glance"));
  out += "</a>";
  if (!links.previous.empty()) {
    out += "<a id=\"to-previous\" href=\"";
    appendHtmlText(out, links.previous);
    out += "\">\xE2\x86\x90 ";
    appendHtmlText(out, links.previousTitle);
    out += "</a>";
  }
  if (!links.next.empty()) {
    out += "<a id=\"to-next\" href=\"";
    appendHtmlText(out, links.next);
    out += "\">";
    appendHtmlText(out, links.nextTitle);
    out += " \xE2\x86\x92</a>";
  }
  out += "</nav>\n";
}

// The footer text is the input's name if any, then run id and creation time; it reaches the
// printed sheets only through the CSS that printFooterStyle builds, not as page text.
void appendHead(std::string& out, const Figures& f, const PageLinks& links) {
  const records::AssessResponse& r = *f.report;
  const i18n::Language lang = f.lang;
  std::string footer = links.source;
  if (!footer.empty()) footer += " \xC2\xB7 ";  // middle dot
  // TRANSLATORS: the foot of every printed sheet, after the input's name.
  footer += i18n::trf(lang, "run id {0}", {r.RunId});
  footer += " \xC2\xB7 ";
  footer += i18n::trf(lang, "created {0}", {r.CreatedAtISO});
  appendPageStart(out,
                  i18n::trf(lang, "Staffing {0} \xE2\x80\x93 {1}", {f.monthTitle, r.RunId}),  // en dash
                  printFooterStyle(footer), lang);
  appendNavigation(out, links, lang);
  // The verdict is the page's only h1, so it is the first thing read.
  out += "<header>\n<h1 id=\"verdict\">";
  appendVerdict(out, f);
  out += "</h1>\n<dl class=\"facts\">\n<dt>";
  appendHtmlText(out, i18n::tr(lang, "Month"));
  out += "</dt><dd id=\"month\">";
  appendHtmlText(out, f.monthTitle);
  out += "</dd>\n<dt>";
  appendHtmlText(out, i18n::tr(lang, "Window"));
  out += "</dt><dd>";
  appendHtmlText(out, i18n::trf(lang, "{0} to {1}", {r.Window.StartISO, r.Window.EndISO}));
  out += "</dd>\n<dt>";
  appendHtmlText(out, i18n::tr(lang, "Run id"));
  out += "</dt><dd id=\"run-id\">";
  appendHtmlText(out, r.RunId);
  out += "</dd>\n<dt>";
  appendHtmlText(out, i18n::tr(lang, "Created"));
  // The creation time is used unchanged both as the machine-readable datetime and as the visible
  // text.
  out += "</dt><dd><time datetime=\"";
  appendHtmlText(out, r.CreatedAtISO);
  out += "\">";
  appendHtmlText(out, r.CreatedAtISO);
  out += "</time></dd>\n</dl>\n</header>\n";
}

// Each overall measure is a number from 0 to 1, so each bar is a single blue segment from 0 whose
// length is the value against a scale of 1.
void appendOverall(std::string& out, const Figures& f) {
  const i18n::Language lang = f.lang;
  const auto lines = overallMeasures(f.report->Overall, lang);
  appendSectionStart(out, "overall", i18n::tr(lang, "Overall"));
  out += "<table>\n<thead><tr>";
  appendColumnHead(out, "", i18n::tr(lang, "Measure"));
  appendColumnHead(out, "num", i18n::tr(lang, "Value"));
  appendColumnHead(out, "barcell", i18n::tr(lang, "Bar, 0 to 1"));
  out += "</tr></thead>\n<tbody>\n";
  // The bar's label joins the measure's name and its shown value, so a screen reader hears both in
  // one phrase.
  for (const OverallMeasure& l : lines) {
    out += "<tr><th scope=\"row\">";
    appendHtmlText(out, l.label);
    out += "</th><td class=\"num\">";
    appendHtmlText(out, l.shown);
    out += "</td><td class=\"barcell\">";
    appendLabelledBar(out, std::string(l.label) + " " + l.shown, l.shown,
                      {{"req", "0", barPercent(l.value, 1)}});
    out += "</td></tr>\n";
  }
  out += "</tbody>\n</table>\n<p class=\"note\">";
  appendHtmlText(out, reserveNote(*f.report, lang));
  out += " ";
  appendHtmlText(out, i18n::tr(lang,
                               "The progress score weighs the three coverages 0.6, 0.3 and 0.1 "
                               "and stays at most 0.6 times the required coverage while required "
                               "demand is short."));
  out += "</p>\n</section>\n";
}

// A week whose start could not be read is named by its raw ISO text.
std::string weekName(const WeekFigures& w, i18n::Language lang) {
  return w.start ? dayText(*w.start, lang) : w.line->WeekStartISO;
}

// All week bars share weekScaleMinutes as their full length, so lengths compare across weeks;
// demand and capacity are two bars, not one.
void appendWeekChart(std::string& out, const Figures& f) {
  const i18n::Language lang = f.lang;
  out += "<figure class=\"chart\" aria-describedby=\"weeks-table\">\n<figcaption>";
  appendHtmlText(out, i18n::tr(lang,
                               "Demand per week, required and optional stacked, beside the "
                               "capacity, in hours. The table below holds the same figures."));
  out += "</figcaption>\n<div class=\"legend\">";
  appendSwatch(out, "req", i18n::tr(lang, "required demand"));
  appendSwatch(out, "opt", i18n::tr(lang, "optional demand"));
  appendSwatch(out, "cap", i18n::tr(lang, "capacity"));
  out += "</div>\n";
  for (const WeekFigures& w : f.weeks) {
    const records::WeekRollup& line = *w.line;
    const std::string name = weekName(w, lang);
    const std::string required = hoursText(line.RequiredMinutes, lang);
    const std::string optional = hoursText(line.NiceMinutes, lang);
    const std::string demand = weekDemandText(line, lang);
    const std::string capacity = hoursText(line.CapacityMinutes, lang);
    // The optional segment starts where the required one ends, so the two stack: required 40% wide
    // puts optional at x=40.
    const std::string reqWidth = barPercent(positive(line.RequiredMinutes), f.weekScaleMinutes);
    out += "<div class=\"week\" data-week=\"";
    // The first ten characters of an ISO start are its date, as "2024-03-04" from
    // "2024-03-04T00:00:00+01:00"; a shorter text is used whole.
    appendHtmlText(out, line.WeekStartISO.substr(0, 10));
    // A week both starting before and ending after the month is marked only as before.
    out += w.startsBeforeMonth ? "\" data-partial=\"before"
           : w.endsAfterMonth  ? "\" data-partial=\"after"
                               : "";
    out += "\"><div class=\"weeklabel\">";
    appendHtmlText(out, name);
    if (const std::string flag = partialWeekFlag(w, lang); !flag.empty()) {
      out += "<span class=\"flag\">";
      appendHtmlText(out, flag);
      out += "</span>";
    }
    out += "</div><div>";
    appendLabelledBar(out,
                      i18n::trf(lang, "Week of {0}: demand {1} hours, required {2}, optional {3}",
                                {name, demand, required, optional}),
                      i18n::trf(lang, "demand {0} h", {demand}),
                      {{"req", "0", reqWidth},
                       {"opt", reqWidth, barPercent(positive(line.NiceMinutes), f.weekScaleMinutes)}});
    appendLabelledBar(out, i18n::trf(lang, "Week of {0}: capacity {1} hours", {name, capacity}),
                      i18n::trf(lang, "capacity {0} h", {capacity}),
                      {{"cap", "0", barPercent(positive(line.CapacityMinutes), f.weekScaleMinutes)}});
    out += "</div></div>\n";
  }
  out += "</figure>\n";
}

// Draws the chart and then the same figures as a table; a report without weeks gets only a
// sentence.
void appendWeeks(std::string& out, const Figures& f) {
  const i18n::Language lang = f.lang;
  appendSectionStart(out, "weeks", i18n::tr(lang, "Weeks"));
  if (f.weeks.empty()) {
    appendEmptySectionEnd(out, i18n::tr(lang, "The report lists no weeks."));
    return;
  }
  appendWeekChart(out, f);
  const std::string_view caption = i18n::tr(lang, "Weeks, in hours");
  const std::string_view weekOf = i18n::trc(lang, "weeks table", "Week of");
  const std::string_view required = i18n::trc(lang, "weeks table", "Required");
  const std::string_view optional = i18n::trc(lang, "weeks table", "Optional");
  const std::string_view demand = i18n::trc(lang, "weeks table", "Demand");
  const std::string_view capacity = i18n::trc(lang, "weeks table", "Capacity");
  // The caption doubles as the scroll region's name.
  appendStackTableStart(out, caption, "weeks-table", caption);
  appendColumnHead(out, "", weekOf);
  appendColumnHead(out, "num", required);
  appendColumnHead(out, "num", optional);
  appendColumnHead(out, "num", demand);
  appendColumnHead(out, "num", capacity);
  out += "</tr></thead>\n<tbody>\n";
  // Set by weeks reaching past either end of the month, not only before it; it decides whether the
  // asterisk note is written.
  bool anyBefore = false;
  for (const WeekFigures& w : f.weeks) {
    const records::WeekRollup& line = *w.line;
    out += "<tr class=\"week-row\" data-week=\"";
    appendHtmlText(out, line.WeekStartISO.substr(0, 10));
    out += "\"><th scope=\"row\" data-label=\"";
    appendHtmlText(out, weekOf);
    out += "\">";
    appendHtmlText(out, weekName(w, lang));
    if (w.startsBeforeMonth || w.endsAfterMonth) {
      out += " <span class=\"partial\">*</span>";
      anyBefore = true;
    }
    out += "</th>";
    appendNumberCell(out, required, hoursText(line.RequiredMinutes, lang));
    appendNumberCell(out, optional, hoursText(line.NiceMinutes, lang));
    appendNumberCell(out, demand, weekDemandText(line, lang));
    appendNumberCell(out, capacity, hoursText(line.CapacityMinutes, lang));
    out += "</tr>\n";
  }
  out += "</tbody>\n</table></div>\n";
  if (anyBefore) {
    out += "<p class=\"note\" id=\"partial-weeks\">* ";
    appendHtmlText(out, partialWeeksNote(f));
    out += "</p>\n";
  }
  out += "</section>\n";
}

std::string peopleText(const std::optional<uint64_t>& people, i18n::Language lang) {
  return people ? groupedCount(*people, lang) : "\xE2\x80\x93";  // en dash: cannot be worked out
}

// The roles table's column names, each the header and the label a narrow
// screen shows beside a cell.
struct RoleColumns {
  std::string_view role, required, optional, capacity, shortRequired, shortOptional, fteRequired,
      fteOptional, fteTotal, peopleRequired, peopleAll, bar;
};

// The "roles table" context lets these words be translated apart from the same words in the weeks
// table.
RoleColumns roleColumns(i18n::Language lang) {
  return {i18n::trc(lang, "roles table", "Role"),
          i18n::trc(lang, "roles table", "Required hours"),
          i18n::trc(lang, "roles table", "Optional hours"),
          i18n::trc(lang, "roles table", "Capacity hours"),
          i18n::trc(lang, "roles table", "Short of required, hours"),
          i18n::trc(lang, "roles table", "Short of optional, hours"),
          i18n::trc(lang, "roles table", "FTE required"),
          i18n::trc(lang, "roles table", "FTE optional"),
          i18n::trc(lang, "roles table", "FTE total"),
          i18n::trc(lang, "roles table", "People for required"),
          i18n::trc(lang, "roles table", "People for all"),
          i18n::trc(lang, "roles table", "Demand and shortfall")};
}

void appendRoleRow(std::string& out, const Figures& f, const RoleColumns& c,
                   const RoleFigures& role) {
  // Writes one row: ten figure cells, then a bar of the role's demand with its covered part and
  // its shortfall.
  const i18n::Language lang = f.lang;
  const records::RoleAssessment& r = *role.line;
  const std::string id = std::to_string(r.RoleId);  // an id, not a quantity: no separators
  out += "<tr class=\"role\" data-role=\"";
  out += id;
  out += "\"><th scope=\"row\" class=\"num\" data-label=\"";
  appendHtmlText(out, c.role);
  out += "\">";
  out += id;
  out += "</th>";
  appendNumberCell(out, c.required, hoursText(r.RequiredMinutes, lang));
  appendNumberCell(out, c.optional, hoursText(r.NiceMinutes, lang));
  appendNumberCell(out, c.capacity, hoursText(r.CapacityMinutes, lang));
  appendNumberCell(out, c.shortRequired, hoursText(r.RequiredShortfallMinutes, lang));
  appendNumberCell(out, c.shortOptional, hoursText(r.NiceShortfallMinutes, lang));
  appendNumberCell(out, c.fteRequired, wholeText(r.FTENeededForRequired, lang));
  appendNumberCell(out, c.fteOptional, wholeText(r.FTENeededForNice, lang));
  appendNumberCell(out, c.fteTotal, wholeText(r.FTENeededTotal, lang));
  appendNumberCell(out, c.peopleRequired, peopleText(role.peopleForRequired, lang));
  appendNumberCell(out, c.peopleAll, peopleText(role.peopleForAll, lang));

  // The role's demand, the covered part in blue and the shortfall in
  // vermillion at its end.
  const uint64_t demandMinutes = atLeastZero(r.RequiredMinutes) + atLeastZero(r.NiceMinutes);
  const uint64_t shortMinutes =
      atLeastZero(r.RequiredShortfallMinutes) + atLeastZero(r.NiceShortfallMinutes);
  const auto demand = static_cast<double>(demandMinutes);
  // The shortfall is capped at the demand so the covered part never goes below zero: demand 1200
  // minutes with 540 short gives a covered part of 660 and a short part of 540.
  const double shortfall = std::min(static_cast<double>(shortMinutes), demand);
  // Both parts are measured against roleScaleMinutes, shared by all rows, so bar lengths compare
  // across roles; the short part starts at the covered width.
  const std::string coveredWidth = barPercent(demand - shortfall, f.roleScaleMinutes);
  const std::string shown =
      shortMinutes > 0 ? i18n::trf(lang, "{0} h short", {hoursText(false, shortMinutes, lang)})
                       : std::string(i18n::tr(lang, "no shortfall"));
  out += "<td class=\"barcell\" data-label=\"";
  appendHtmlText(out, c.bar);
  out += "\">";
  appendLabelledBar(out,
                    i18n::trf(lang, "Role {0}: demand {1} hours, {2}",
                              {id, hoursText(false, demandMinutes, lang), shown}),
                    shown,
                    {{"req", "0", coveredWidth},
                     {"short", coveredWidth, barPercent(shortfall, f.roleScaleMinutes)}});
  out += "</td></tr>\n";
}

// Shows only the roles in shownRoles; the ones left out are reported by a count in a note after
// the table.
void appendRoles(std::string& out, const Figures& f) {
  const i18n::Language lang = f.lang;
  appendSectionStart(out, "roles", i18n::tr(lang, "Roles"));
  if (f.shownRoles.empty()) {
    appendEmptySectionEnd(out, i18n::tr(lang, "The report lists no roles."));
    return;
  }
  const RoleColumns c = roleColumns(lang);
  out += "<div class=\"legend\">";
  appendSwatch(out, "req", i18n::tr(lang, "demand covered"));
  appendSwatch(out, "short", i18n::tr(lang, "shortfall"));
  // People needed count every week in full, also those that reach beyond
  // the month: the mark leads to the note that says so.
  const std::string_view peopleMark = f.partialWeeks > 0 ? " <span class=\"partial\">*</span>" : "";
  out += "</div>\n";
  appendStackTableStart(out, i18n::tr(lang, "Roles"), "roles-table",
                        i18n::tr(lang, "Roles in report order, largest shortfall first; hours "
                                       "are month totals"));
  // The role id column is numeric too, so all nine of these are right-aligned.
  for (const std::string_view name : {c.role, c.required, c.optional, c.capacity, c.shortRequired,
                                      c.shortOptional, c.fteRequired, c.fteOptional, c.fteTotal}) {
    appendColumnHead(out, "num", name);
  }
  // The mark is inserted as markup, not escaped, since it holds a span.
  appendColumnHead(out, "num", c.peopleRequired, peopleMark);
  appendColumnHead(out, "num", c.peopleAll, peopleMark);
  appendColumnHead(out, "barcell", c.bar);
  out += "</tr></thead>\n<tbody>\n";
  for (const RoleFigures& role : f.shownRoles) appendRoleRow(out, f, c, role);
  out += "</tbody>\n</table></div>\n";
  if (f.hiddenRoles > 0) {
    out += "<p id=\"hidden-roles\">";
    appendHtmlText(out, hiddenRolesNote(f));
    out += "</p>\n";
  }
  // The last note is the one on people needed, which the marks lead to.
  const std::vector<std::string> notes = roleNotes(f);
  for (size_t i = 0; i < notes.size(); ++i) {
    // Only the last note gets the id that the people-needed marks point to.
    out += i + 1 == notes.size() ? "<p class=\"note\" id=\"people-note\">" : "<p class=\"note\">";
    appendHtmlText(out, notes[i]);
    out += "</p>\n";
  }
  out += "</section>\n";
}

// Each issue text once with its number of shifts, in the order Figures gives; texts past the limit
// are reported by a note below.
void appendIssues(std::string& out, const Figures& f) {
  appendSectionStart(out, "issues", issuesTitle(f));
  const i18n::Language lang = f.lang;
  if (f.issues.empty()) {
    appendEmptySectionEnd(out, i18n::tr(lang, "The report lists no data issues."));
    return;
  }
  const std::string_view shifts = i18n::trc(lang, "issues table", "Shifts");
  const std::string_view text = i18n::trc(lang, "issues table", "Text");
  out += "<p class=\"note\">";
  appendHtmlText(out, i18n::tr(lang,
                               "The report repeats a data issue once for every shift of its "
                               "template; here each text stands once, with the number of shifts, "
                               "most frequent first."));
  // A note that may be empty, so it is only added with its separating space when present.
  if (const std::string note = reportTextsNote(lang); !note.empty()) {
    out += " ";
    appendHtmlText(out, note);
  }
  // This table is not wrapped in a scroll box, unlike the weeks and roles tables.
  out += "</p>\n<table class=\"stack\">\n<thead><tr>";
  appendColumnHead(out, "num", shifts);
  appendColumnHead(out, "", text);
  out += "</tr></thead>\n<tbody>\n";
  for (const IssueGroup& g : f.issues) {
    out += "<tr class=\"issue\">";
    appendNumberCell(out, shifts, groupedCount(g.shifts, lang));
    out += "<td class=\"text\" data-label=\"";
    appendHtmlText(out, text);
    out += "\">";
    appendHtmlText(out, g.text);
    out += "</td></tr>\n";
  }
  out += "</tbody>\n</table>\n";
  if (f.hiddenIssueTexts > 0) {
    out += "<p id=\"hidden-issues\">";
    appendHtmlText(out, hiddenIssuesNote(f));
    out += "</p>\n";
  }
  out += "</section>\n";
}

void appendAssumptions(std::string& out, const Figures& f) {
  // The report's own texts, as the tool wrote them, each with its meaning
  // beside it in another language.
  appendSectionStart(out, "assumptions", i18n::tr(f.lang, "Assumptions"));
  // The same note as in the issues section, written only when non-empty.
  if (const std::string note = reportTextsNote(f.lang); !note.empty()) {
    out += "<p class=\"note\">";
    appendHtmlText(out, note);
    out += "</p>\n";
  }
  out += "<ul class=\"plain\">\n";
  for (std::string_view text : f.assumptions) {
    out += "<li>";
    appendHtmlText(out, text);
    // A text with no known meaning stands alone, without a second line.
    if (const std::string meaning = assumptionMeaning(text, f.lang); !meaning.empty()) {
      out += "<br><span class=\"note\">";
      appendHtmlText(out, meaning);
      out += "</span>";
    }
    out += "</li>\n";
  }
  out += "</ul>\n</section>\n";
}

}  // namespace

// The Content-Security-Policy allows nothing but inline styles, so the page loads no scripts,
// images or other files, and its bars are inline SVG.
void appendPageStart(std::string& out, std::string_view title, std::string_view extraStyle,
                     i18n::Language lang) {
  out += "<!DOCTYPE html>\n<html lang=\"";
  out += i18n::languageCode(lang);
  out += "\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
         "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
         "style-src 'unsafe-inline'\">\n"
         "<meta name=\"color-scheme\" content=\"light\">\n<title>";
  appendHtmlText(out, title);
  out += "</title>\n<style>";
  out += kStyle;
  // extraStyle comes after kStyle, so its rules win over kStyle's at equal specificity.
  out += extraStyle;
  out += "</style>\n</head>\n<body>\n<main>\n";
}

void appendPageEnd(std::string& out) { out += "</main>\n</body>\n</html>\n"; }

// The figures verdict carries no closing period of its own, so one is added here, and only when
// there is a verdict.
void appendVerdict(std::string& out, const Figures& f) {
  // Cautions first, each its own sentence, so no reassuring figure is read
  // before them.
  for (const std::string& caution : f.cautions) {
    out += "<span class=\"caution\">";
    appendHtmlText(out, caution);
    out += ".</span> ";
  }
  if (!f.figuresVerdict.empty()) {
    appendHtmlText(out, f.figuresVerdict);
    out += ".";
  }
}

// Turns text into a CSS string for the printed page's bottom-left margin box; it goes inside a
// style element, so both CSS and HTML must be kept from reading it as their own syntax.
std::string printFooterStyle(std::string_view text) {
  std::string out = "@media print{@page{@bottom-left{content:\"";
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  size_t left = text.size();
  while (left > 0) {
    const DecodedRune d = decodeRune(p, left);
    const char32_t c = d.rune;
    // Bytes that are not valid UTF-8 become the replacement character.
    if (!d.valid) {
      appendUtf8(out, kReplacementChar);
    } else if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c == '"' || c == '\\' || c == '<' ||
               c == '>' || c == '&') {
      // A CSS hex escape ends with a space so a following hex digit is not read into it: a quote
      // becomes "\22 ". Escaping < stops the text from closing the style element, and the largest
      // escaped value, 0x9f, needs only five bytes.
      char escape[16];
      std::snprintf(escape, sizeof escape, "\\%x ", static_cast<unsigned>(c));
      out += escape;
    } else {
      out.append(reinterpret_cast<const char*>(p), static_cast<size_t>(d.width));
    }
    // Every branch advances by the width decodeRune gave, even when the rune was replaced.
    p += d.width;
    left -= static_cast<size_t>(d.width);
  }
  out += "\";font:8pt system-ui,sans-serif;color:#1b1b1b}}}";
  return out;
}

// The id is written without escaping, so callers pass fixed ASCII names; only the heading is
// escaped.
void appendSectionStart(std::string& out, std::string_view id, std::string_view heading) {
  out += "<section id=\"";
  out += id;
  out += "\">\n<h2>";
  appendHtmlText(out, heading);
  out += "</h2>\n";
}

void appendEmptySectionEnd(std::string& out, std::string_view text) {
  out += "<p>";
  appendHtmlText(out, text);
  out += "</p>\n</section>\n";
}

// The name is escaped but the mark is appended as markup, so the mark must already be HTML.
void appendColumnHead(std::string& out, std::string_view cssClass, std::string_view name,
                      std::string_view mark) {
  out += "<th scope=\"col\"";
  if (!cssClass.empty()) {
    out += " class=\"";
    out += cssClass;
    out += "\"";
  }
  out += ">";
  appendHtmlText(out, name);
  out += mark;
  out += "</th>";
}

// tabindex 0 lets a keyboard user focus the box and scroll it; kStyle outlines it when focused.
void appendScrollStart(std::string& out, std::string_view label) {
  out += "<div class=\"scroll\" tabindex=\"0\" role=\"region\" aria-label=\"";
  appendHtmlText(out, label);
  out += "\">";
}

// Escapes text for both element content and quoted attribute values, so "a<b" becomes "a&lt;b",
// and keeps the output valid UTF-8.
void appendHtmlText(std::string& out, std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  size_t left = text.size();
  while (left > 0) {
    // Plain ASCII runs are the common case and are copied as they are.
    const unsigned char c = *p;
    if (c >= 0x20 && c < 0x7F && c != '&' && c != '<' && c != '>' && c != '"' && c != '\'') {
      out.push_back(static_cast<char>(c));
      ++p;
      --left;
      continue;
    }
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      // Tab, newline and carriage return pass through so excerpts keep their line breaks inside
      // pre.
      case '\t': case '\n': case '\r': out.push_back(static_cast<char>(c)); break;
      default: {
        const DecodedRune d = decodeRune(p, left);
        // C0 and C1 controls are replaced; 0x7F starts a byte outside the printable range, reaches
        // this branch and is replaced as well.
        const bool control = d.rune < 0x20 || (d.rune >= 0x7F && d.rune < 0xA0);
        if (!d.valid || control) {
          appendUtf8(out, kReplacementChar);
        } else {
          out.append(reinterpret_cast<const char*>(p), static_cast<size_t>(d.width));
        }
        p += d.width;
        left -= static_cast<size_t>(d.width);
        // The rune's whole width is already consumed, so the one-byte step below must be skipped.
        continue;
      }
    }
    ++p;
    --left;
  }
}

// Builds the whole page in one string; the section order is fixed and each section closes its own
// tags.
std::string writePage(const Figures& figures, const PageLinks& links, std::string_view preface) {
  std::string out;
  // Only a capacity hint, growing with shown roles and issue groups; the string still grows past
  // it when needed.
  out.reserve(64 * 1024 + figures.shownRoles.size() * 1500 + figures.issues.size() * 300);
  appendHead(out, figures, links);
  // The preface is inserted as it is, not escaped, so it must already be HTML.
  out += preface;
  // The findings section appears only when the month carries a check result.
  if (figures.checked != nullptr) appendFindings(out, *figures.checked, figures.lang);
  appendOverall(out, figures);
  appendWeeks(out, figures);
  appendRoles(out, figures);
  appendIssues(out, figures);
  appendAssumptions(out, figures);
  appendPageEnd(out);
  return out;
}

}  // namespace capacity::view

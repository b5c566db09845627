// src/month_view: one month shown: its figures, verdict, findings, page and summary.
//
// The findings section of a month's page: each finding opens with what it
// means for the month, in words, and the excerpt of its line with a caret;
// a details line below gives the data team its place, code and JSON Pointer,
// exact as capacity_check writes them.
#include "formatting/format.h"
#include "i18n/catalogue.h"
#include "month_view/html_page.h"

namespace capacity::view {

void appendFindings(std::string& out, const CheckedMonth& checked, i18n::Language lang) {
  const size_t all = checked.check->findings.size();
  appendSectionStart(out, "findings",
                     all == 0 ? std::string(i18n::tr(lang, "Findings: none"))
                              : i18n::trnf(lang, "Findings: {0} finding", "Findings: {0} findings",
                                           all, {groupedCount(all, lang)}));
  if (all == 0) {
    appendEmptySectionEnd(out, i18n::tr(lang,
                                        "Nothing to report: every template, user and holiday of "
                                        "this month is read as written."));
    return;
  }
  out += "<p class=\"note\">";
  appendHtmlText(out, i18n::tr(lang,
                               "Where the month's data is dropped, changed or guessed as "
                               "written. In the details, lines and columns count from 1; columns "
                               "count bytes."));
  out += "</p>\n";
  for (const ShownFinding& s : checked.shown) {
    const check::Finding& f = *s.finding;
    out += "<div class=\"finding\" data-code=\"";
    appendHtmlText(out, f.code);
    out += "\" data-line=\"" + std::to_string(f.line) + "\" data-column=\"" +
           std::to_string(f.column) + "\">";
    // What it means, then where in the month's text.
    out += "<p class=\"message\"><span class=\"sev-";
    out += severityText(f);
    out += "\">";
    appendHtmlText(out, severityText(f, lang));
    out += "</span> ";
    appendHtmlText(out, f.message);
    out += "</p>";
    if (s.excerpt.shown) {
      out += "<pre class=\"excerpt\">";
      appendHtmlText(out, s.excerpt.text);
      out += "\n" + std::string(s.excerpt.caretColumn, ' ') + "^</pre>";
    }
    // For the data team: the place, the code and the pointer.
    out += "<p class=\"details\"><span class=\"where\">";
    appendHtmlText(out, placeText(f, lang));
    out += "</span> <code class=\"code\">";
    appendHtmlText(out, f.code);
    out += "</code>";
    if (!f.pointer.empty()) {
      out += " <code class=\"pointer\">";
      appendHtmlText(out, f.pointer);
      out += "</code>";
    }
    out += "</p></div>\n";
  }
  if (checked.hidden > 0) {
    out += "<p id=\"hidden-findings\">";
    appendHtmlText(out,
                   i18n::trnf(lang, "{0} more finding is not shown; capacity_check lists them all.",
                              "{0} more findings are not shown; capacity_check lists them all.",
                              checked.hidden, {groupedCount(checked.hidden, lang)}));
    out += "</p>\n";
  }
  out += "</section>\n";
}

}  // namespace capacity::view

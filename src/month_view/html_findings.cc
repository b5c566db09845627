// src/month_view: one month shown: its figures, verdict, findings, page and summary.
//
// The findings section of a month's page: capacity_check's findings, each
// with its place, code and words, and the excerpt of the line with a caret.
#include "formatting/format.h"
#include "month_view/html_page.h"

namespace capacity::view {

void appendFindings(std::string& out, const CheckedMonth& checked) {
  const size_t all = checked.check->findings.size();
  out += "<section id=\"findings\">\n<h2>";
  out += all == 0 ? std::string("Findings: none")
                  : "Findings: " + groupedCount(all) + (all == 1 ? " finding" : " findings");
  out += "</h2>\n";
  if (all == 0) {
    out += "<p>capacity_check finds nothing in this month: the tool reads every template, "
           "user and holiday as written.</p>\n</section>\n";
    return;
  }
  out += "<p class=\"note\">What capacity_check says about the month as written: where the "
         "tool drops, changes or guesses data. Lines and columns count from 1; columns count "
         "bytes.</p>\n";
  for (const ShownFinding& s : checked.shown) {
    const check::Finding& f = *s.finding;
    out += "<div class=\"finding\" data-code=\"";
    appendHtmlText(out, f.code);
    out += "\" data-line=\"" + std::to_string(f.line) + "\" data-column=\"" +
           std::to_string(f.column) + "\"><span class=\"where\">";
    appendHtmlText(out, placeText(f));
    out += "</span>: <span class=\"sev-";
    out += severityText(f);
    out += "\">";
    out += severityText(f);
    out += "</span> <code>";
    appendHtmlText(out, f.code);
    out += "</code> ";
    if (!f.pointer.empty()) {
      out += "<code class=\"pointer\">";
      appendHtmlText(out, f.pointer);
      out += "</code>: ";
    }
    out += "<span class=\"message\">";
    appendHtmlText(out, f.message);
    out += "</span>";
    if (s.excerpt.shown) {
      out += "<pre class=\"excerpt\">";
      appendHtmlText(out, s.excerpt.text);
      out += "\n" + std::string(s.excerpt.caretColumn, ' ') + "^</pre>";
    }
    out += "</div>\n";
  }
  if (checked.hidden > 0) {
    out += "<p id=\"hidden-findings\">";
    appendHtmlText(out, groupedCount(checked.hidden) +
                            (checked.hidden == 1 ? " more finding is" : " more findings are") +
                            " not shown; capacity_check lists them all.");
    out += "</p>\n";
  }
  out += "</section>\n";
}

}  // namespace capacity::view

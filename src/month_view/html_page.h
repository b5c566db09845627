// src/month_view: one month shown: its figures, verdict, findings, page and summary.
//
// The page: one self-contained HTML5 document with inline CSS and SVG, no
// script, no fonts, images or links from elsewhere (a content security
// policy forbids them), a layout that stacks the tables at phone width and a
// print style sheet for A4. Colours come from the Okabe-Ito palette, which
// stays distinct for colour-blind readers and in grey; every bar carries a
// label and every chart has a table beside it.
#pragma once

#include <string>
#include <string_view>

#include "month_view/figures.h"

namespace capacity::view {

// Where the links of a page lead, relative to it; no links when overview is
// empty (a single page on standard output).
struct PageLinks {
  std::string overview;  // "index.html"
  std::string previous, previousTitle;  // "2024-02.html", "February 2024"
  std::string next, nextTitle;
  // The input the page shows, as the reader named it ("ward-march-2024.json"):
  // printed at the foot of every sheet with the run id and creation time.
  std::string source;
};

// `preface`: HTML placed between the verdict and the findings (the what-if
// section of a changed month).
std::string writePage(const Figures& figures, const PageLinks& links = {},
                      std::string_view preface = {});

// From the doctype to the opening of <main>: the head with the content
// security policy and the style sheet, extraStyle after the page's own.
void appendPageStart(std::string& out, std::string_view title, std::string_view extraStyle,
                     i18n::Language lang = i18n::Language::English);

// From the close of <main> to the end of the document: the end of a page
// begun by appendPageStart.
void appendPageEnd(std::string& out);

// A month's verdict for a heading or a table cell: its cautions first, each
// a sentence of its own in a span of class "caution", then the sentence on
// its figures (Figures::figuresVerdict), when there is one.
void appendVerdict(std::string& out, const Figures& f);

// The print style's line at the foot of every sheet (@page's bottom-left
// box), to be given to appendPageStart with the page's own style:
// "ward-march-2024.json · run id ward-7 · created 2024-03-01T…". The text
// comes from input, so every character that could end the CSS string or the
// style element is written as a CSS escape, and bytes that are not UTF-8 as
// U+FFFD.
std::string printFooterStyle(std::string_view text);

// The opening of one of a page's sections, the anchor `id` that links and
// tests find it by and its heading: "<section id="weeks">\n<h2>Weeks</h2>\n".
void appendSectionStart(std::string& out, std::string_view id, std::string_view heading);

// The rest of a section that has nothing to show: one paragraph that says so
// ("The report lists no weeks."), then the section's end.
void appendEmptySectionEnd(std::string& out, std::string_view text);

// A column's header cell, "<th scope="col" class="num">Required</th>", with
// no class attribute when `cssClass` is empty; `mark` is markup placed after
// the name (the star that leads to a footnote).
void appendColumnHead(std::string& out, std::string_view cssClass, std::string_view name,
                      std::string_view mark = {});

// The opening of a box that scrolls a wide table sideways: it takes the
// keyboard's focus, so the table can be scrolled without a mouse, and is a
// region named by `label` for a screen reader.
void appendScrollStart(std::string& out, std::string_view label);

// The findings section of a month's page (html_findings.cc).
void appendFindings(std::string& out, const CheckedMonth& checked,
                    i18n::Language lang = i18n::Language::English);

// Text for HTML content and attribute values: & < > " ' as character
// references; control characters other than tab, line feed and carriage
// return, and bytes that are not UTF-8, as U+FFFD.
void appendHtmlText(std::string& out, std::string_view text);

}  // namespace capacity::view

// src/overviews: the year and the organisation at a glance, as page, text and CSV.
//
// The year at a glance as one self-contained page (the month page's style,
// no script, nothing loaded from elsewhere, A4 landscape in print), and as
// text for an 80-column terminal.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "i18n/language.h"
#include "overviews/overview.h"

namespace capacity::view {

// With links true, month names lead to the months' pages (-o's folder).
std::string writeOverviewPage(const Overview& overview, bool links);

std::string writeOverviewText(const Overview& overview);

// "People needed per role and month: ..." and the other explaining sentences,
// the same on the page and in the text.
std::string gridNote(i18n::Language lang = i18n::Language::English);
std::string shadeRangeText(int shade, uint64_t largest,  // "1-2", "5", "0"
                           i18n::Language lang = i18n::Language::English);
std::string gapText(const Overview& o, const Gap& gap);    // "role 7 in March 2024: 12 people"
std::string warningsText(const OverviewMonth& m,  // "6 findings", "12 data issues", ""
                         i18n::Language lang = i18n::Language::English);
std::string departmentText(const Overview& o);  // "ward, department_id 3", "department_id 3", ""

// What the organisation's page shares with the overview's: the grid's style
// sheet (shades s0 to s6, .grid, .block), the legend of the shades up to
// the largest cell, the numbered list of the largest gaps (nothing when
// there are none), and a block laid out only when it scrolls into view.
std::string_view gridStyle();
void appendShadeLegend(std::string& out, uint64_t largest,
                       i18n::Language lang = i18n::Language::English);
void appendGapList(std::string& out, const std::vector<std::string>& gapTexts,
                   i18n::Language lang = i18n::Language::English);
void openLazyBlock(std::string& out, size_t rows);
// A table's column head, `<th scope="col" class="num">Month</th>`, and
// ` data-label="Month">`, the label a narrow screen shows beside a cell:
// the English label is the catalogue's id, marked where it is written with
// N_, and shown in the page's language.
void appendColumnHead(std::string& out, i18n::Language lang, std::string_view label,
                      std::string_view cssClass = {});
std::string dataLabel(i18n::Language lang, std::string_view label);

}  // namespace capacity::view

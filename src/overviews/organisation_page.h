// src/overviews: the year and the organisation at a glance, as page, text and CSV.
//
// Every department at a glance as one self-contained page (the overview's
// style and shades, no script, nothing loaded from elsewhere), and as text
// for an 80-column terminal.
#pragma once

#include <string>

#include "overviews/organisation.h"

namespace capacity::view {

// With links true, each department's name leads to its year overview
// (-o's folder).
std::string writeOrganisationPage(const Organisation& o, bool links);

std::string writeOrganisationText(const Organisation& o);

// The explaining sentences, the same on the page and in the text, in the
// organisation's language.
std::string organisationGridNote(i18n::Language lang = i18n::Language::English);
// "ward in March 2024: 3 people for required demand"
std::string organisationGapText(const Organisation& o, const OrgGap& gap);
// "February 2021 to April 2025 (4 months)", "March 2024 (1 month)", or
// empty without months.
std::string organisationSpanText(const Organisation& o);
// The page's title, and the workbook's: "Staffing of 2 departments -
// February 2021 to April 2025".
std::string organisationTitle(const Organisation& o);

// Walks a department's months along the organisation's columns: the index
// into d.months of the month in column c, or -1.
std::vector<long> monthsByColumn(const Organisation& o, const Department& d);

}  // namespace capacity::view

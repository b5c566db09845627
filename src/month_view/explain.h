// src/month_view: one month shown: its figures, verdict, findings, page and summary.
//
// The sentences that explain the figures, shared by the page and the text
// summary so both say the same thing in the same words.
#pragma once

#include <string>
#include <vector>

#include "month_view/figures.h"

namespace capacity::view {

// "Reserve target: 10% of all demand, kept as spare capacity."
std::string reserveNote(const records::AssessResponse& report,
                        i18n::Language lang = i18n::Language::English);

// Demand of a week, required and optional together, in hours.
std::string weekDemandText(const records::WeekRollup& week,
                           i18n::Language lang = i18n::Language::English);

// Beside a week that reaches beyond the month: "starts in February, before
// the month", "ends in April, after the month"; empty for a week inside it.
std::string partialWeekFlag(const WeekFigures& w, i18n::Language lang = i18n::Language::English);

// Under the weeks marked *: which ones reach beyond the month, and that their
// demand counts only the month's days while their capacity counts the whole
// week.
std::string partialWeeksNote(const Figures& f);

// "Only the first 500 of 18,309 roles are shown ..."
std::string hiddenRolesNote(const Figures& f);

// What each figure of the roles table means, one paragraph each.
std::vector<std::string> roleNotes(const Figures& f);

// "Data issues: 12 shifts, 1 distinct text"
std::string issuesTitle(const Figures& f);

// "16,731 more distinct texts from 250,000 shifts are not shown ..."
std::string hiddenIssuesNote(const Figures& f);

// The report's own texts (assumptions, data issues) are shown as the tool
// wrote them, in English. In another language a note says so, and each of
// the fixed assumptions (records::kFixedAssumptions) gets its meaning beside
// it; in English both are empty.
std::string reportTextsNote(i18n::Language lang);
std::string assumptionMeaning(std::string_view assumption, i18n::Language lang);

}  // namespace capacity::view

// src/formatting: how capacity_view writes figures for people (numbers, dates, months).
//
// How the page and the summary write numbers and dates: the same texts in
// both, so a figure reads the same on paper and in a terminal.
//
//   groupedCount(1234567)      "1,234,567"
//   hoursText(82290)           "1,371.5"   minutes as hours, one decimal
//   hoursText(20)              "0.3"       tenths rounded half away from zero
//   hoursProse(24720)          "412"       the same without a trailing ".0"
//   percentText(0.87)          "87%"       a fraction below 1 never reads 100%
//   fractionText(0.82)         "0.82"
//   wholeText(7)               "7"         FTE values; other doubles shortest
//   dateOf("2024-02-26T00:00:00+01:00")   2024-02-26, a Monday
// Each takes the reader's language, English when none is given; German
// writes "1.371,5", "87 %" and "Mo 26.02.2024" (i18n/forms.h holds the
// forms of both).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "calendar/gregorian.h"
#include "i18n/language.h"
#include "records/records.h"

namespace capacity::view {

// Digits in groups of three, separated by commas.
std::string groupedCount(uint64_t value, i18n::Language lang = i18n::Language::English);
std::string groupedInteger(int64_t value, i18n::Language lang = i18n::Language::English);

// Minutes as hours with one decimal and grouped digits. The magnitude form
// serves sums, which are kept in unsigned arithmetic.
std::string hoursText(int64_t minutes, i18n::Language lang = i18n::Language::English);
std::string hoursText(bool negative, uint64_t minutes,
                      i18n::Language lang = i18n::Language::English);
std::string hoursProse(uint64_t minutes, i18n::Language lang = i18n::Language::English);

std::string percentText(double fraction, i18n::Language lang = i18n::Language::English);
std::string fractionText(double value, i18n::Language lang = i18n::Language::English);
std::string wholeText(double value, i18n::Language lang = i18n::Language::English);

// Bar lengths: value / scale as a percentage with one decimal, from 0 to 100
// ("37.5"); 0 when the scale is not positive.
std::string barPercent(double value, double scale);

// The local date at the start of an RFC 3339 text, with 4 to 18 year digits
// and an optional minus sign (calendar::readDatePrefix); nothing when the
// text starts otherwise or names no real date.
std::optional<calendar::CivilDate> dateOf(std::string_view iso);

using calendar::monthName;  // "February"

// "2024-03": a month in page names, findings and the spreadsheet export.
std::string monthKey(const calendar::CivilDate& date);

// "March 2024" ("März 2024") from a report's window start, or the start
// text when it names no date.
std::string monthTitleOf(const records::AssessResponse& report,
                         i18n::Language lang = i18n::Language::English);

// "Mon 26 Feb 2024": weekday and month shortened to three letters.
std::string dayText(const calendar::CivilDate& date, i18n::Language lang = i18n::Language::English);

}  // namespace capacity::view

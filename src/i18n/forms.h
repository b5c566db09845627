// Numbers, dates and the names of months and weekdays as each language
// writes them: the one home of these forms, which the view's formatting and
// the messages of every program ask. A message receives them as text.
//
//                                  English              German
//   groupedDigits(1371)            "1,371"              "1.371"
//   countInLine(1371)              "1371"               "1.371"
//   decimalText("1371", "5")       "1,371.5"            "1.371,5"
//   percentText("72")              "72%"                "72 %"
//   monthName(3)                   "March"              "März"
//   monthAndYear(2024, 3)          "March 2024"         "März 2024"
//   weekdayName(Monday)            "Monday"             "Montag"
//   dateInWords(2024-02-26)        "26 February 2024"   "26. Februar 2024"
//   dayText(2024-02-26)            "Mon 26 Feb 2024"    "Mo 26.02.2024"
//   listText({"a", "b", "c"})      "a, b and c"         "a, b und c"
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/gregorian.h"
#include "i18n/language.h"

namespace capacity::i18n {

// The digits of value in groups of three.
std::string groupedDigits(Language lang, uint64_t value);
// A count in a program's message line: German groups its thousands as a
// German reader writes them; English keeps the bare digits its lines have
// always had ("1200 of 2000 done"), which scripts may match.
std::string countInLine(Language lang, uint64_t value);
// A whole part (digits, optionally after a minus sign) grouped, and the
// decimals after the language's decimal mark; no mark without decimals.
std::string decimalText(Language lang, std::string_view whole, std::string_view decimals);
char decimalMark(Language lang);
// A number already written in the language's form, followed by the
// percent sign.
std::string percentText(Language lang, std::string_view number);

std::string_view monthName(Language lang, int month);  // month 1..12
std::string_view monthShort(Language lang, int month);  // "Mar", "Mär": three letters
std::string monthAndYear(Language lang, int64_t year, int month);
std::string_view weekdayName(Language lang, calendar::Weekday day);
std::string_view weekdayShort(Language lang, calendar::Weekday day);  // "Mon", "Mo"
std::string dateInWords(Language lang, const calendar::CivilDate& date);
std::string dayText(Language lang, const calendar::CivilDate& date);
// "2024-02-26" and "26.02.2024": a date in a table cell.
std::string numericDate(Language lang, const calendar::CivilDate& date);
// Items joined with commas and the language's "and" before the last.
std::string listText(Language lang, const std::vector<std::string>& items);

}  // namespace capacity::i18n

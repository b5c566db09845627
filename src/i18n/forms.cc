/*
 * Writes numbers, percentages, month and weekday names, dates and lists in English or German.
 * German names and separators come from this file's tables and branches, and English names come
 * from calendar::monthName and calendar::weekdayName. Only listText goes through the message
 * catalogue, for the word that joins the last item. Every function is stateless and takes the
 * language on each call.
 */
#include "i18n/forms.h"

#include <cstdio>

#include "i18n/catalogue.h"

namespace capacity::i18n {

namespace {

constexpr std::string_view kGermanMonths[12] = {"Januar",    "Februar", "März",     "April",
                                                "Mai",       "Juni",    "Juli",     "August",
                                                "September", "Oktober", "November", "Dezember"};
constexpr std::string_view kGermanWeekdays[7] = {"Montag",  "Dienstag", "Mittwoch", "Donnerstag",
                                                 "Freitag", "Samstag",  "Sonntag"};
// Monday first, indexed by calendar::weekdayIndex, which the tests show puts Monday at 0 and
// Sunday at 6.
constexpr std::string_view kGermanWeekdaysShort[7] = {"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"};

std::string twoDigits(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

}  // namespace

std::string groupedDigits(Language lang, uint64_t value) {
  const char separator = lang == Language::German ? '.' : ',';
  const std::string digits = std::to_string(value);
  std::string out;
  out.reserve(digits.size() + digits.size() / 3);
  for (size_t i = 0; i < digits.size(); ++i) {
    // A separator goes before each digit that starts a group of three counted from the right: for
    // "1234567" it goes before digits 1 and 4 (0-based), giving "1,234,567".
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(separator);
    out.push_back(digits[i]);
  }
  return out;
}

std::string countInLine(Language lang, uint64_t value) {
  // English returns plain digits and German grouped ones: 1234567 reads "1234567" or "1.234.567".
  return lang == Language::English ? std::to_string(value) : groupedDigits(lang, value);
}

char decimalMark(Language lang) { return lang == Language::German ? ',' : '.'; }

std::string decimalText(Language lang, std::string_view whole, std::string_view decimals) {
  std::string out;
  // The sign moves to the output first so it is not counted as a digit when the separators are
  // placed.
  if (whole.starts_with('-')) {
    out += '-';
    whole.remove_prefix(1);
  }
  const char separator = lang == Language::German ? '.' : ',';
  for (size_t i = 0; i < whole.size(); ++i) {
    if (i > 0 && (whole.size() - i) % 3 == 0) out.push_back(separator);
    out.push_back(whole[i]);
  }
  // An empty decimal part drops the mark too, so "1371" with no decimals reads "1.371" in German.
  if (!decimals.empty()) {
    out += decimalMark(lang);
    out += decimals;
  }
  return out;
}

std::string percentText(Language lang, std::string_view number) {
  return std::string(number) + (lang == Language::German ? " %" : "%");
}

// Three letters, as a narrow column of months heads them.
constexpr std::string_view kGermanMonthsShort[12] = {"Jan", "Feb", "M\xC3\xA4r", "Apr",
                                                     "Mai", "Jun", "Jul",         "Aug",
                                                     "Sep", "Okt", "Nov",         "Dez"};

std::string_view monthShort(Language lang, int month) {
  // month must run from 1 to 12, because it indexes the German table directly; English takes the
  // first three letters of calendar::monthName.
  return lang == Language::German ? kGermanMonthsShort[month - 1]
                                  : calendar::monthName(month).substr(0, 3);
}

std::string_view monthName(Language lang, int month) {
  return lang == Language::German ? kGermanMonths[month - 1] : calendar::monthName(month);
}

std::string monthAndYear(Language lang, int64_t year, int month) {
  return std::string(monthName(lang, month)) + " " + std::to_string(year);
}

std::string_view weekdayName(Language lang, calendar::Weekday day) {
  return lang == Language::German ? kGermanWeekdays[calendar::weekdayIndex(day)]
                                  : calendar::weekdayName(day);
}

std::string_view weekdayShort(Language lang, calendar::Weekday day) {
  return lang == Language::German ? kGermanWeekdaysShort[calendar::weekdayIndex(day)]
                                  : calendar::weekdayName(day).substr(0, 3);
}

std::string dateInWords(Language lang, const calendar::CivilDate& date) {
  const std::string day = std::to_string(date.day);
  const std::string year = std::to_string(date.year);
  if (lang == Language::German) {
    return day + ". " + std::string(monthName(lang, date.month)) + " " + year;
  }
  return day + " " + std::string(monthName(lang, date.month)) + " " + year;
}

std::string numericDate(Language lang, const calendar::CivilDate& date) {
  const std::string year =
      date.year >= 0 && date.year < 1000
          ? std::string(4 - std::to_string(date.year).size(), '0') + std::to_string(date.year)
          : std::to_string(date.year);
  if (lang == Language::German) {
    return twoDigits(date.day) + "." + twoDigits(date.month) + "." + year;
  }
  return year + "-" + twoDigits(date.month) + "-" + twoDigits(date.day);
}

std::string dayText(Language lang, const calendar::CivilDate& date) {
  const calendar::Weekday weekday = calendar::weekdayOf(calendar::daysFromCivil(date));
  std::string out(weekdayShort(lang, weekday));
  out += ' ';
  if (lang == Language::German) return out + numericDate(lang, date);
  out += std::to_string(date.day);
  out += ' ';
  // English takes the month from calendar::monthName, not monthShort, and writes the day and year
  // unpadded, so year 1 reads "Mon 1 Jan 1".
  out += calendar::monthName(date.month).substr(0, 3);
  out += ' ';
  out += std::to_string(date.year);
  return out;
}

std::string listText(Language lang, const std::vector<std::string>& items) {
  if (items.empty()) return "";
  std::string out = items[0];
  // Commas join all but the last item; the catalogue's "{0} and {1}" then joins that head to the
  // last item, so "a", "b", "c" give "a, b and c", with no comma before "and".
  for (size_t i = 1; i + 1 < items.size(); ++i) out += ", " + items[i];
  if (items.size() > 1) {
    // TRANSLATORS: the end of a list: "Monday, Tuesday and Friday".
    out = trf(lang, "{0} and {1}", {out, items.back()});
  }
  return out;
}

}  // namespace capacity::i18n

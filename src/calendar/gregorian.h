// The proleptic Gregorian calendar as day counts: the one home of the leap
// year rule, of the lengths of months, of the weekday, of the conversion
// between dates and days since 1970-01-01, of the month and weekday names
// and of reading a date text. The zone reader (footer rules), the local-time
// construction, the holiday calendar and the view all count days through
// these. Header only: the view uses it without linking the calendar unit.
//
//   daysToMonthStart(1970, 1) == 0         civilFromDays(0)     == 1970-01-01
//   daysToMonthStart(2024, 3) == 19783     civilFromDays(19782) == 2024-02-29
//   isLeapYear(2024), !isLeapYear(2100), isLeapYear(2000)
//   weekdayOf(0) == Weekday::Thursday      daysBeforeMonth(3, true) == 60
//   readDatePrefix("2024-02-26T00:00:00+01:00") == {2024-02-26, 10 bytes}
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "common/arith.h"

#include "common/ascii.h"

namespace capacity::calendar {

inline constexpr int64_t kSecondsPerDay = 86400;

constexpr bool isLeapYear(int64_t year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// Days of the year before day 1 of a month 1..12: daysBeforeMonth(1, leap)
// is 0, daysBeforeMonth(3, false) 59; month 13 gives the length of the year.
constexpr int daysBeforeMonth(int64_t month, bool leap) {
  constexpr int kBefore[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
  return kBefore[month - 1] + (leap && month > 2 ? 1 : 0);
}

// Days of a month 1..12 of the year.
constexpr int daysInMonth(int64_t year, int64_t month) {
  const bool leap = isLeapYear(year);
  return daysBeforeMonth(month + 1, leap) - daysBeforeMonth(month, leap);
}

// Days from 1970-01-01 to day 1 of (year, month), month 1..12. The year is
// counted from March so that the leap day is the last day of the counted
// year; a 400-year era has exactly 146097 days. Valid for every int64 year,
// wrapping once the day count itself cannot be represented.
inline int64_t daysToMonthStart(int64_t year, int64_t month) {
  const int64_t y = month <= 2 ? wrapSub(year, 1) : year;
  const int64_t era = floorDiv(y, 400);
  const int64_t yoe = floorMod(y, 400);                      // 0..399
  const int64_t mp = month > 2 ? month - 3 : month + 9;      // March = 0
  const int64_t doy = (153 * mp + 2) / 5;                    // days before the month
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;  // 0..146096
  return wrapAdd(wrapMul(era, 146097), doe - 719468);
}

struct CivilDate {
  int64_t year;
  int month;
  int day;
};

// The inverse of daysToMonthStart plus day: the date of a day count. The day
// count of any int64 second count divided by 86400 is small enough that no
// step here overflows.
inline CivilDate civilFromDays(int64_t days) {
  const int64_t z = days + 719468;
  const int64_t era = floorDiv(z, 146097);
  const int64_t doe = z - era * 146097;                                       // 0..146096
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;  // 0..399
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);                // 0..365
  const int64_t mp = (5 * doy + 2) / 153;                                     // March = 0
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  return CivilDate{year, month, day};
}

// Days from 1970-01-01 to the date: civilFromDays read backwards.
inline int64_t daysFromCivil(const CivilDate& date) {
  return wrapAdd(daysToMonthStart(date.year, date.month), date.day - 1);
}

// Weeks run Monday to Sunday, as the week keys and the day mask (Mon=1 ...
// Sun=64) count them, so a weekday's number is its place in the week: Monday
// 0 ... Sunday 6. Every weekday in the tool set is computed by weekdayOf.
enum class Weekday : uint8_t { Monday, Tuesday, Wednesday, Thursday, Friday, Saturday, Sunday };

// The weekday of a day count since 1970-01-01, which was a Thursday.
inline Weekday weekdayOf(int64_t days) {
  return static_cast<Weekday>(floorMod(wrapAdd(days, 3), 7));
}

// The place of a weekday in the week, Monday 0 ... Sunday 6.
constexpr int weekdayIndex(Weekday day) { return static_cast<int>(day); }

// Days from a `from` day forward to the next `to` day, 0 when they are equal.
constexpr int daysUntil(Weekday from, Weekday to) {
  return (weekdayIndex(to) - weekdayIndex(from) + 7) % 7;
}

// "January" ... "December" for months 1..12.
constexpr std::string_view monthName(int month) {
  constexpr std::string_view kNames[12] = {"January", "February", "March",     "April",
                                           "May",     "June",     "July",      "August",
                                           "September", "October", "November", "December"};
  return kNames[month - 1];
}

// "Monday" ... "Sunday".
constexpr std::string_view weekdayName(Weekday day) {
  constexpr std::string_view kNames[7] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                          "Friday", "Saturday", "Sunday"};
  return kNames[weekdayIndex(day)];
}

// A date written at the start of a text and the bytes it takes.
struct DateText {
  CivilDate date;
  size_t length;
};

// Reads YYYY-MM-DD at the start of a text: an optional minus sign, 4 to 18
// year digits (18 keep every year inside 64 bits), a hyphen, two month
// digits, a hyphen and two day digits naming a real date. What follows is
// the caller's: "2024-02-29T00:00:00+01:00" gives 2024-02-29 and 10 bytes;
// "2023-02-29", "2024-2-01" and "+2024-01-01" give nothing.
namespace detail {

// Reads minDigits to maxDigits decimal digits at text[at], moving at past them.
inline bool readDigits(std::string_view text, size_t& at, size_t minDigits, size_t maxDigits,
                       int64_t& value) {
  size_t n = 0;
  value = 0;
  while (at < text.size() && isDigit(text[at])) {
    if (++n > maxDigits) return false;
    value = value * 10 + (text[at] - '0');
    ++at;
  }
  return n >= minDigits;
}

inline bool readHyphen(std::string_view text, size_t& at) {
  return at < text.size() && text[at++] == '-';
}

}  // namespace detail

inline std::optional<DateText> readDatePrefix(std::string_view text) {
  const bool negative = !text.empty() && text[0] == '-';
  size_t at = negative ? 1 : 0;
  int64_t year = 0;
  int64_t month = 0;
  int64_t day = 0;
  if (!detail::readDigits(text, at, 4, 18, year) || !detail::readHyphen(text, at) ||
      !detail::readDigits(text, at, 2, 2, month) || !detail::readHyphen(text, at) ||
      !detail::readDigits(text, at, 2, 2, day)) {
    return std::nullopt;
  }
  if (negative) year = -year;
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return std::nullopt;
  return DateText{CivilDate{year, static_cast<int>(month), static_cast<int>(day)}, at};
}

}  // namespace capacity::calendar

// The proleptic Gregorian calendar as day counts: the one home of the leap
// year rule and of the conversion between dates and days since 1970-01-01.
// The zone reader (footer rules), the local-time construction and the
// holiday calendar all count days through these.
//
//   daysToMonthStart(1970, 1) == 0         civilFromDays(0)     == 1970-01-01
//   daysToMonthStart(2024, 3) == 19783     civilFromDays(19782) == 2024-02-29
//   isLeapYear(2024), !isLeapYear(2100), isLeapYear(2000)
#pragma once

#include <cstdint>

#include "common/arith.h"

namespace capacity::calendar {

constexpr bool isLeapYear(int64_t year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// Days of a month 1..12 of the year.
constexpr int daysInMonth(int64_t year, int64_t month) {
  constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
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

}  // namespace capacity::calendar

/*
 * Turns the report's numbers and ISO dates into printed text: counts with thousands commas,
 * minutes as hours to a tenth, fractions as percents or two decimals, bar widths held in 0 to 100,
 * and dates as weekday, day, short month and year. groupedCount underlies every integer form, and
 * the name tables expect a month of 1 to 12 and a weekday of 0 to 6.
 */
#include "view/format.h"

#include <cmath>
#include <cstdio>

#include "common/arith.h"
#include "common/ascii.h"

namespace capacity::view {

namespace {

constexpr std::string_view kMonthNames[12] = {"January", "February", "March",     "April",
                                              "May",     "June",     "July",      "August",
                                              "September", "October", "November", "December"};
constexpr std::string_view kWeekdayNames[7] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

uint64_t magnitudeOf(int64_t value) {
  // Computed in unsigned arithmetic, so the smallest value has its magnitude too.
  return value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

// Reads up to maxDigits decimal digits at text[at]; false when there are none
// or more than that.
bool readDigits(std::string_view text, size_t& at, size_t minDigits, size_t maxDigits,
                int64_t& value) {
  size_t n = 0;
  value = 0;
  while (at < text.size() && isDigit(text[at])) {
    // The count is checked before the digit is added, so with maxDigits 18 the value stays below
    // 10^18 and cannot overflow.
    if (++n > maxDigits) return false;
    value = value * 10 + (text[at] - '0');
    ++at;
  }
  // Fewer than minDigits also fails, so a three-digit year or a one-digit month is refused.
  return n >= minDigits;
}

}  // namespace

std::string groupedCount(uint64_t value) {
  const std::string digits = std::to_string(value);
  std::string out;
  out.reserve(digits.size() + digits.size() / 3);
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before each digit with a multiple of three digits after it: 1234567 has 7
    // digits, so commas fall before indices 1 and 4, giving 1,234,567.
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return out;
}

std::string groupedInteger(int64_t value) {
  return (value < 0 ? "-" : "") + groupedCount(magnitudeOf(value));
}

std::string hoursText(bool negative, uint64_t minutes) {
  // Tenths of an hour are minutes / 6, rounded half away from zero.
  const uint64_t tenths = minutes / 6 + (minutes % 6 >= 3 ? 1 : 0);
  // The sign is dropped when rounding reaches zero, so -2 minutes print as 0.0, not -0.0.
  std::string out = negative && tenths != 0 ? "-" : "";
  out += groupedCount(tenths / 10);
  out.push_back('.');
  out.push_back(static_cast<char>('0' + tenths % 10));
  return out;
}

std::string hoursText(int64_t minutes) { return hoursText(minutes < 0, magnitudeOf(minutes)); }

std::string hoursProse(uint64_t minutes) {
  std::string text = hoursText(false, minutes);
  // Whole hours lose their decimal: 120 minutes give 2, while 90 give 1.5.
  if (text.ends_with(".0")) text.resize(text.size() - 2);
  return text;
}

std::string percentText(double fraction) {
  double percent = std::round(fraction * 100);
  // "100%" would claim full cover.
  if (fraction < 1 && percent >= 100) percent = 99;
  char text[400];
  std::snprintf(text, sizeof text, "%.0f%%", percent);
  return text;
}

std::string fractionText(double value) {
  char text[400];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

std::string wholeText(double value) {
  constexpr double kExactLimit = 9007199254740992.0;  // 2^53: every whole double below is exact
  // Whole values in range print grouped, 1234567.0 as 1,234,567; any other value prints with 17
  // significant digits.
  if (value == std::trunc(value) && std::fabs(value) < kExactLimit) {
    return groupedInteger(static_cast<int64_t>(value));
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

std::string barPercent(double value, double scale) {
  double share = scale > 0 ? value / scale * 100 : 0;
  // The negated test also turns NaN and negative shares into 0; 150 on a scale of 100 is held at
  // 100.0.
  if (!(share > 0)) share = 0;
  if (share > 100) share = 100;
  char text[16];
  std::snprintf(text, sizeof text, "%.1f", share);
  return text;
}

std::optional<calendar::CivilDate> dateOf(std::string_view iso) {
  size_t at = 0;
  // A leading minus marks a negative year; the day is checked against the month's length, so 29
  // February outside a leap year is refused. Text after the day is not looked at.
  const bool negative = !iso.empty() && iso[0] == '-';
  if (negative) at = 1;
  int64_t year = 0;
  int64_t month = 0;
  int64_t day = 0;
  // 18 digits keep every year inside the 64-bit range.
  if (!readDigits(iso, at, 4, 18, year)) return std::nullopt;
  if (at >= iso.size() || iso[at++] != '-') return std::nullopt;
  if (!readDigits(iso, at, 2, 2, month)) return std::nullopt;
  if (at >= iso.size() || iso[at++] != '-') return std::nullopt;
  if (!readDigits(iso, at, 2, 2, day)) return std::nullopt;
  if (negative) year = -year;
  if (month < 1 || month > 12 || day < 1 || day > calendar::daysInMonth(year, month)) {
    return std::nullopt;
  }
  return calendar::CivilDate{year, static_cast<int>(month), static_cast<int>(day)};
}

int weekdayOf(const calendar::CivilDate& date) {
  // 1970-01-01 was a Thursday (3 with Monday as 0).
  const int64_t days = wrapAdd(calendar::daysToMonthStart(date.year, date.month), date.day - 1);
  // floorMod keeps a negative day count in 0 to 6.
  return static_cast<int>(floorMod(wrapAdd(days, 3), 7));
}

std::string_view monthName(int month) { return kMonthNames[month - 1]; }

// The first three letters, so September gives Sep.
std::string_view shortMonthName(int month) { return kMonthNames[month - 1].substr(0, 3); }

std::string_view shortWeekdayName(int weekday) { return kWeekdayNames[weekday]; }

std::string dayText(const calendar::CivilDate& date) {
  std::string out(shortWeekdayName(weekdayOf(date)));
  out += ' ';
  out += std::to_string(date.day);
  out += ' ';
  out += shortMonthName(date.month);
  out += ' ';
  out += std::to_string(date.year);
  return out;
}

}  // namespace capacity::view

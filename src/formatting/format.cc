// src/formatting: how capacity_view writes figures for people (numbers, dates, months).

#include "formatting/format.h"

#include <cmath>
#include <cstdio>

#include "common/arith.h"

namespace capacity::view {

namespace {

uint64_t magnitudeOf(int64_t value) {
  // Computed in unsigned arithmetic, so the smallest value has its magnitude too.
  return value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

}  // namespace

std::string groupedCount(uint64_t value) {
  const std::string digits = std::to_string(value);
  std::string out;
  out.reserve(digits.size() + digits.size() / 3);
  for (size_t i = 0; i < digits.size(); ++i) {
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
  std::string out = negative && tenths != 0 ? "-" : "";
  out += groupedCount(tenths / 10);
  out.push_back('.');
  out.push_back(static_cast<char>('0' + tenths % 10));
  return out;
}

std::string hoursText(int64_t minutes) { return hoursText(minutes < 0, magnitudeOf(minutes)); }

std::string hoursProse(uint64_t minutes) {
  std::string text = hoursText(false, minutes);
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
  if (value == std::trunc(value) && std::fabs(value) < kExactLimit) {
    return groupedInteger(static_cast<int64_t>(value));
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

std::string barPercent(double value, double scale) {
  double share = scale > 0 ? value / scale * 100 : 0;
  if (!(share > 0)) share = 0;
  if (share > 100) share = 100;
  char text[16];
  std::snprintf(text, sizeof text, "%.1f", share);
  return text;
}

std::optional<calendar::CivilDate> dateOf(std::string_view iso) {
  const std::optional<calendar::DateText> read = calendar::readDatePrefix(iso);
  if (!read) return std::nullopt;
  return read->date;
}

std::string dayText(const calendar::CivilDate& date) {
  const calendar::Weekday weekday = calendar::weekdayOf(calendar::daysFromCivil(date));
  std::string out(calendar::weekdayName(weekday).substr(0, 3));
  out += ' ';
  out += std::to_string(date.day);
  out += ' ';
  out += calendar::monthName(date.month).substr(0, 3);
  out += ' ';
  out += std::to_string(date.year);
  return out;
}

std::string monthKey(const calendar::CivilDate& date) {
  char text[32];
  std::snprintf(text, sizeof text, "%04lld-%02d", static_cast<long long>(date.year), date.month);
  return text;
}

std::string monthTitleOf(const records::AssessResponse& report) {
  const std::optional<calendar::CivilDate> start = dateOf(report.Window.StartISO);
  return start ? std::string(monthName(start->month)) + " " + std::to_string(start->year)
               : report.Window.StartISO;
}

}  // namespace capacity::view

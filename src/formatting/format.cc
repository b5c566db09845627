// src/formatting: how capacity_view writes figures for people (numbers, dates, months).

#include "formatting/format.h"

#include <cmath>
#include <cstdio>

#include "common/arith.h"
#include "i18n/forms.h"

namespace capacity::view {

namespace {

uint64_t magnitudeOf(int64_t value) {
  // Computed in unsigned arithmetic, so the smallest value has its magnitude too.
  return value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

}  // namespace

std::string groupedCount(uint64_t value, i18n::Language lang) {
  return i18n::groupedDigits(lang, value);
}

std::string groupedInteger(int64_t value, i18n::Language lang) {
  return (value < 0 ? "-" : "") + groupedCount(magnitudeOf(value), lang);
}

std::string hoursText(bool negative, uint64_t minutes, i18n::Language lang) {
  // Tenths of an hour are minutes / 6, rounded half away from zero.
  const uint64_t tenths = minutes / 6 + (minutes % 6 >= 3 ? 1 : 0);
  // A sign appears only when the rounded value is not zero: -2 minutes give 0 tenths and read
  // "0.0", not "-0.0".
  const std::string whole = (negative && tenths != 0 ? "-" : "") + std::to_string(tenths / 10);
  // The last tenth becomes the single decimal digit, and decimalText groups the whole part and
  // adds the mark between them: 93525 minutes are 15588 tenths and read "1,558.8".
  return i18n::decimalText(lang, whole, std::string(1, static_cast<char>('0' + tenths % 10)));
}

std::string hoursText(int64_t minutes, i18n::Language lang) {
  return hoursText(minutes < 0, magnitudeOf(minutes), lang);
}

std::string hoursProse(uint64_t minutes, i18n::Language lang) {
  std::string text = hoursText(false, minutes, lang);
  // Only a trailing mark followed by zero is cut: 24720 minutes give "412.0" and then "412", while
  // "0.3" is kept.
  if (text.ends_with(std::string(1, i18n::decimalMark(lang)) + "0")) text.resize(text.size() - 2);
  return text;
}

std::string percentText(double fraction, i18n::Language lang) {
  double percent = std::round(fraction * 100);
  // "100%" would claim full cover.
  if (fraction < 1 && percent >= 100) percent = 99;
  char text[400];
  // %.0f writes the value out in full rather than in exponent form, so large values take many
  // digits of the 400-byte buffer.
  std::snprintf(text, sizeof text, "%.0f", percent);
  return i18n::percentText(lang, text);
}

std::string fractionText(double value, i18n::Language lang) {
  char text[400];
  std::snprintf(text, sizeof text, "%.2f", value);
  std::string out = text;
  // The only dot %.2f writes is the decimal point, so swapping that one character localises the
  // text; no digits are grouped here.
  if (const size_t dot = out.find('.'); dot != std::string::npos)
    out[dot] = i18n::decimalMark(lang);
  return out;
}

std::string wholeText(double value, i18n::Language lang) {
  constexpr double kExactLimit = 9007199254740992.0;  // 2^53: every whole double below is exact
  // NaN fails the first test and infinities fail the second, so both go to printf below, as do
  // fractions and whole values at or beyond 2^53.
  if (value == std::trunc(value) && std::fabs(value) < kExactLimit) {
    return groupedInteger(static_cast<int64_t>(value), lang);
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  std::string out = text;
  if (const size_t dot = out.find('.'); dot != out.npos) out[dot] = i18n::decimalMark(lang);
  return out;
}

std::string barPercent(double value, double scale) {
  double share = scale > 0 ? value / scale * 100 : 0;
  // Written as a negated comparison so that NaN, which fails every comparison, becomes 0 along
  // with negative shares.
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

std::string dayText(const calendar::CivilDate& date, i18n::Language lang) {
  return i18n::dayText(lang, date);
}

std::string monthKey(const calendar::CivilDate& date) {
  char text[32];
  // The year is padded to at least four digits and may be longer, so year 10000 gives "10000-01".
  std::snprintf(text, sizeof text, "%04lld-%02d", static_cast<long long>(date.year), date.month);
  return text;
}

std::string monthTitleOf(const records::AssessResponse& report, i18n::Language lang) {
  const std::optional<calendar::CivilDate> start = dateOf(report.Window.StartISO);
  // Falls back to the raw start text, so a title still shows when that text holds no readable
  // date.
  return start ? i18n::monthAndYear(lang, start->year, start->month) : report.Window.StartISO;
}

}  // namespace capacity::view

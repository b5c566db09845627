// The holiday table and the question whether a day is one of a template's
// holidays.
#include "calendar/holiday.h"

#include <string_view>

#include "calendar/gregorian.h"

namespace capacity::calendar {
namespace {

constexpr std::string_view kEasterRelative = "easter_relative";
constexpr std::string_view kFixed = "fixed";

}  // namespace

HolidayTable buildHolidayTable(const std::vector<records::Holiday>& holidays) {
  HolidayTable table;
  table.reserve(holidays.size());
  const std::vector<size_t> read = holidayReadForId(holidays);
  for (size_t i = 0; i < holidays.size(); ++i) {
    if (read[i] == i) table.emplace(holidays[i].ID, holidays[i]);
  }
  return table;
}

std::vector<size_t> holidayReadForId(const std::vector<records::Holiday>& holidays) {
  // A later element with the same id replaces the whole earlier record.
  std::unordered_map<int64_t, size_t> last;
  last.reserve(holidays.size());
  for (size_t i = 0; i < holidays.size(); ++i) last.insert_or_assign(holidays[i].ID, i);
  std::vector<size_t> read(holidays.size());
  for (size_t i = 0; i < holidays.size(); ++i) read[i] = last[holidays[i].ID];
  return read;
}

HolidayKind holidayKind(const records::Holiday& h) {
  return h.CalculationType == kEasterRelative ? HolidayKind::EasterRelative : HolidayKind::Fixed;
}

std::string_view holidayKindName(HolidayKind kind) {
  return kind == HolidayKind::EasterRelative ? kEasterRelative : kFixed;
}

bool namesHolidayKind(std::string_view type) {
  return type.empty() || type == kFixed || type == kEasterRelative;
}

bool fixedDateExists(const records::Holiday& h, int64_t year) {
  return h.Month >= 1 && h.Month <= 12 && h.Day >= 1 && h.Day <= daysInMonth(year, h.Month);
}

std::optional<Instant> holidayDateInYear(const records::Holiday& h, int64_t year) {
  if (holidayKind(h) == HolidayKind::EasterRelative) {
    // Calendar days in UTC, so exactly EasterOffset times 24 hours.
    return addCalendar(calculateEaster(year), 0, 0, h.EasterOffset);
  }
  // 29 February belongs to leap years only; it is not moved to 1 March.
  if (h.Month == 2 && h.Day == 29 && !isLeapYear(year)) return std::nullopt;
  return makeUtc(year, h.Month, h.Day, 0, 0, 0, 0);
}

bool isHolidayDate(const Instant& date, const std::vector<int64_t>& holidayIds,
                   const HolidayTable& holidayData) {
  if (holidayIds.empty() || holidayData.empty()) return false;
  const int64_t year = readFields(date).year;
  for (int64_t hid : holidayIds) {
    const auto it = holidayData.find(hid);
    if (it == holidayData.end()) continue;
    const std::optional<Instant> holidayDate = holidayDateInYear(it->second, year);
    if (holidayDate && isSameDay(date, *holidayDate)) return true;
  }
  return false;
}

Instant calculateEaster(int64_t year) {
  // Anonymous Gregorian computus; / and % truncate toward zero. For years
  // from 1 upward every operand is non-negative. The sums stay far inside
  // the 64-bit range for every year, as b is year / 100.
  const int64_t a = year % 19;
  const int64_t b = year / 100;
  const int64_t c = year % 100;
  const int64_t d = b / 4;
  const int64_t e = b % 4;
  const int64_t f = (b + 8) / 25;
  const int64_t g = (b - f + 1) / 3;
  const int64_t h = (19 * a + b - d - g + 15) % 30;
  const int64_t i = c / 4;
  const int64_t k = c % 4;
  const int64_t l = (32 + 2 * e + 2 * i - h - k) % 7;
  const int64_t m = (a + 11 * h + 22 * l) / 451;
  const int64_t n = h + l - 7 * m + 114;
  return makeUtc(year, n / 31, n % 31 + 1, 0, 0, 0, 0);
}

bool isSameDay(const Instant& a, const Instant& b) {
  // Each instant is read in its own zone: local midnight in the zone against
  // 00:00 UTC of a holiday compares the two calendar dates.
  const CivilFields fa = readFields(a);
  const CivilFields fb = readFields(b);
  return fa.year == fb.year && fa.month == fb.month && fa.day == fb.day;
}

}  // namespace capacity::calendar

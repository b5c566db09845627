/*
 * Tests for the Gregorian helpers: month offsets and lengths, weekdays from day counts, the round
 * trip between civil dates and day numbers, and reading a date at the start of a text. Each test
 * walks a table or a range of inputs and tags every failure with the case behind it.
 */
#include "calendar/gregorian.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace capacity::calendar {
namespace {

TEST(Gregorian, DaysBeforeMonthAddUpTheMonthLengths) {
  // Walks every month of a common and a leap year: each month starts where
  // the one before ended, and the year ends after 365 or 366 days.
  for (const int64_t year : {2023, 2024, 1900, 2000}) {
    const bool leap = isLeapYear(year);
    int sum = 0;
    for (int month = 1; month <= 12; ++month) {
      EXPECT_EQ(daysBeforeMonth(month, leap), sum) << year << "-" << month;
      sum += daysInMonth(year, month);
    }
    // Month 13 is accepted too and stands for the end of December, so it gives the length of the
    // whole year.
    EXPECT_EQ(daysBeforeMonth(13, leap), leap ? 366 : 365) << year;
  }
  EXPECT_EQ(daysInMonth(2024, 2), 29);
  // 2100 is divisible by four but is a century not divisible by 400, so its February keeps 28
  // days.
  EXPECT_EQ(daysInMonth(2100, 2), 28);
  EXPECT_EQ(daysInMonth(2024, 4), 30);
}

TEST(Gregorian, WeekdaysOfKnownDates) {
  struct Case {
    const char* why;
    CivilDate date;
    Weekday weekday;
  } cases[] = {
      {"the epoch", {1970, 1, 1}, Weekday::Thursday},
      {"the day before the epoch", {1969, 12, 31}, Weekday::Wednesday},
      {"a leap day", {2024, 2, 29}, Weekday::Thursday},
      {"a changeover Sunday in Berlin", {2024, 3, 31}, Weekday::Sunday},
      {"a Monday that starts a week key", {2024, 2, 26}, Weekday::Monday},
      {"the first day of the era", {1, 1, 1}, Weekday::Monday},
      {"a year before the era", {-1, 12, 31}, Weekday::Friday},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(weekdayOf(daysFromCivil(c.date)), c.weekday) << c.why;
  }
  // daysUntil counts forward from the first weekday to the second: Sunday to Monday wraps to 1,
  // and equal days give 0 rather than 7.
  EXPECT_EQ(daysUntil(Weekday::Thursday, Weekday::Sunday), 3);
  EXPECT_EQ(daysUntil(Weekday::Sunday, Weekday::Monday), 1);
  EXPECT_EQ(daysUntil(Weekday::Friday, Weekday::Friday), 0);
  EXPECT_EQ(weekdayName(Weekday::Sunday), "Sunday");
  EXPECT_EQ(monthName(2), "February");
  EXPECT_EQ(monthName(12), "December");
}

TEST(Gregorian, DaysFromCivilReversesCivilFromDays) {
  // The range reaches from before year 1 to past year 10000, so negative and five-digit years also
  // go through the round trip. The odd step of 97 days varies the day of month without visiting
  // every day.
  for (int64_t days = -800000; days <= 3000000; days += 97) {
    const CivilDate d = civilFromDays(days);
    // ASSERT ends the test at the first mismatch instead of repeating it across tens of thousands
    // of steps.
    ASSERT_EQ(daysFromCivil(d), days) << d.year << "-" << d.month << "-" << d.day;
  }
}

TEST(Gregorian, ReadDatePrefixTakesARealDateAtTheStart) {
  struct Case {
    const char* why;
    std::string text;
    std::optional<CivilDate> date;
    // The count of characters read, including a leading minus sign: "-0044-03-15" gives 11.
    size_t length;
  } cases[] = {
      {"a date alone", "2024-02-29", CivilDate{2024, 2, 29}, 10},
      {"the date of an RFC 3339 text", "2024-02-26T00:00:00+01:00", CivilDate{2024, 2, 26}, 10},
      {"a five-digit year", "10000-01-03", CivilDate{10000, 1, 3}, 11},
      {"a negative year", "-0044-03-15T00:00:00Z", CivilDate{-44, 3, 15}, 11},
      {"eighteen year digits", "999999999999999999-12-31",
       CivilDate{999999999999999999, 12, 31}, 24},
      {"nineteen year digits could overflow", "1000000000000000000-01-01", std::nullopt, 0},
      {"three year digits", "999-01-01", std::nullopt, 0},
      {"a one-digit month", "2024-2-01", std::nullopt, 0},
      {"three day digits", "2024-02-011", std::nullopt, 0},
      {"a plus sign", "+2024-01-01", std::nullopt, 0},
      {"no 29 February in a common year", "2023-02-29", std::nullopt, 0},
      {"no month 13", "2024-13-01", std::nullopt, 0},
      {"no day 0", "2024-01-00", std::nullopt, 0},
      {"a slash instead of a hyphen", "2024/01/01", std::nullopt, 0},
      {"a cut text", "2024-01-", std::nullopt, 0},
      {"nothing", "", std::nullopt, 0},
  };
  for (const Case& c : cases) {
    const std::optional<DateText> read = readDatePrefix(c.text);
    // ASSERT keeps the lines below from reading c.date when the expectation is empty but a date
    // was read.
    ASSERT_EQ(read.has_value(), c.date.has_value()) << c.why;
    if (!read) continue;
    EXPECT_EQ(read->date.year, c.date->year) << c.why;
    EXPECT_EQ(read->date.month, c.date->month) << c.why;
    EXPECT_EQ(read->date.day, c.date->day) << c.why;
    EXPECT_EQ(read->length, c.length) << c.why;
  }
}

}  // namespace
}  // namespace capacity::calendar

// src/formatting: how capacity_view writes figures for people (numbers, dates, months).

#include "formatting/format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace capacity::view {
namespace {

// The two limits check that the smallest value keeps its full magnitude and its sign, and that
// grouping handles nineteen and twenty digits.
TEST(Format, CountsAndIntegersInGroupsOfThree) {
  const struct {
    int64_t value;
    const char* text;
  } cases[] = {
      {0, "0"},           {7, "7"},
      {999, "999"},       {1000, "1,000"},
      {-1000, "-1,000"},  {1234567, "1,234,567"},
      {std::numeric_limits<int64_t>::min(), "-9,223,372,036,854,775,808"},
      {std::numeric_limits<int64_t>::max(), "9,223,372,036,854,775,807"},
  };
  for (const auto& c : cases) EXPECT_EQ(groupedInteger(c.value), c.text) << c.value;
  EXPECT_EQ(groupedCount(std::numeric_limits<uint64_t>::max()), "18,446,744,073,709,551,615");
}

TEST(Format, MinutesAsHoursWithOneDecimalRoundedHalfAwayFromZero) {
  const struct {
    const char* what;
    int64_t minutes;
    const char* hours;
    // nullptr marks a negative case: hoursProse takes only unsigned minutes, so those cases are
    // checked by hoursText alone.
    const char* prose;  // for the non-negative ones
  } cases[] = {
      {"nothing", 0, "0.0", "0"},
      {"two minutes are under the half tenth", 2, "0.0", "0"},
      {"three minutes are half a tenth and round up", 3, "0.1", "0.1"},
      {"twenty minutes", 20, "0.3", "0.3"},
      {"a whole hour loses its .0 in prose", 60, "1.0", "1"},
      {"the ward's role 1 capacity: 93525 minutes", 93525, "1,558.8", "1,558.8"},
      {"412 hours", 24720, "412.0", "412"},
      {"a negative sum from a wrapped report", -93525, "-1,558.8", nullptr},
      {"minus two minutes show as zero, without a sign", -2, "0.0", nullptr},
      {"the smallest 64-bit value", std::numeric_limits<int64_t>::min(),
       "-153,722,867,280,912,930.1", nullptr},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hoursText(c.minutes), c.hours) << c.what;
    if (c.prose) {
      // The cast is exact because only non-negative cases carry a prose text.
      EXPECT_EQ(hoursProse(static_cast<uint64_t>(c.minutes)), c.prose) << c.what;
    }
  }
}

TEST(Format, PercentagesFractionsAndWholeNumbers) {
  EXPECT_EQ(percentText(0.87), "87%");
  EXPECT_EQ(percentText(1), "100%");
  EXPECT_EQ(percentText(0), "0%");
  EXPECT_EQ(percentText(0.999), "99%") << "a fraction below 1 never reads as full cover";
  EXPECT_EQ(percentText(1.5), "150%");
  // The fraction is multiplied by 100 first, so the text holds the digits of about 1e302 plus the
  // percent sign, all within the buffer.
  EXPECT_EQ(percentText(1e300).size(), 304u) << "huge values are written out, not cut";
  EXPECT_EQ(fractionText(0.82), "0.82");
  EXPECT_EQ(fractionText(1), "1.00");
  EXPECT_EQ(wholeText(7), "7");
  EXPECT_EQ(wholeText(12345), "12,345");
  EXPECT_EQ(wholeText(2.5), "2.5");
  // Whole, but beyond 2^53, so it skips grouping and is written with up to 17 significant digits.
  EXPECT_EQ(wholeText(1e300), "1.0000000000000001e+300");
}

TEST(Format, BarLengthsStayBetweenZeroAndAHundredPercent) {
  EXPECT_EQ(barPercent(50, 200), "25.0");
  EXPECT_EQ(barPercent(1, 3), "33.3");
  EXPECT_EQ(barPercent(300, 200), "100.0");
  EXPECT_EQ(barPercent(-5, 200), "0.0");
  EXPECT_EQ(barPercent(5, 0), "0.0");
  // NaN counts as no share and reads "0.0" rather than "nan".
  EXPECT_EQ(barPercent(std::numeric_limits<double>::quiet_NaN(), 1), "0.0");
}

// The cases cover a leap day, five year digits, a negative year, a date that does not exist, a
// month out of range, too few year or month digits, an empty text and too many year digits.
TEST(Format, DatesAtTheStartOfTimeTexts) {
  const struct {
    const char* text;
    bool valid;
    int64_t year;
    int month;
    int day;
    const char* shown;
  } cases[] = {
      {"2024-02-26T00:00:00+01:00", true, 2024, 2, 26, "Mon 26 Feb 2024"},
      {"2024-04-01T00:00:00+02:00", true, 2024, 4, 1, "Mon 1 Apr 2024"},
      {"2021-02-28T23:59:59+01:00", true, 2021, 2, 28, "Sun 28 Feb 2021"},
      {"2024-02-29", true, 2024, 2, 29, "Thu 29 Feb 2024"},
      {"10000-01-01T00:00:00+01:00", true, 10000, 1, 1, "Sat 1 Jan 10000"},
      {"0001-01-01T00:00:00Z", true, 1, 1, 1, "Mon 1 Jan 1"},
      {"-0001-12-31T00:00:00Z", true, -1, 12, 31, "Fri 31 Dec -1"},
      {"2023-02-29T00:00:00Z", false, 0, 0, 0, nullptr},
      {"2024-13-01", false, 0, 0, 0, nullptr},
      {"24-01-01", false, 0, 0, 0, nullptr},
      {"2024-1-01", false, 0, 0, 0, nullptr},
      {"", false, 0, 0, 0, nullptr},
      {"9999999999999999999-01-01", false, 0, 0, 0, nullptr},
  };
  for (const auto& c : cases) {
    const auto date = dateOf(c.text);
    // ASSERT stops at the first text whose validity is read wrongly, before any fields are
    // compared.
    ASSERT_EQ(date.has_value(), c.valid) << c.text;
    if (!date) continue;
    EXPECT_EQ(date->year, c.year) << c.text;
    EXPECT_EQ(date->month, c.month) << c.text;
    EXPECT_EQ(date->day, c.day) << c.text;
    // dayText is checked only for valid dates, and in English, the default language.
    EXPECT_EQ(dayText(*date), c.shown) << c.text;
  }
}

}  // namespace
}  // namespace capacity::view

#include "calendar/holiday.h"

#include "calendar/gregorian.h"
#include "calendar/test_zones.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace capacity::calendar {
namespace {

constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();
constexpr int64_t kInt64Min = std::numeric_limits<int64_t>::min();

class HolidayBerlin : public BerlinTest {};

// The instant the day loop passes: local midnight of the date in Berlin.
Instant localDay(int64_t y, int64_t m, int64_t d) { return makeLocal(y, m, d, 0, 0, 0, 0, berlin()); }

records::Holiday fixed(int64_t id, int64_t month, int64_t day) {
  records::Holiday h;
  h.ID = id;
  h.Month = month;
  h.Day = day;
  return h;
}

records::Holiday easter(int64_t id, int64_t offset) {
  records::Holiday h;
  h.ID = id;
  h.CalculationType = "easter_relative";
  h.EasterOffset = offset;
  return h;
}

// Every local date of the year on which the holiday list matches, as date
// texts.
std::vector<std::string> matchingDays(int64_t year, const std::vector<int64_t>& ids,
                                      const HolidayTable& table) {
  std::vector<std::string> out;
  for (Instant d = localDay(year, 1, 1); readFields(d).year == year; d = addCalendar(d, 0, 0, 1)) {
    if (isHolidayDate(d, ids, table)) out.push_back(dateText(d));
  }
  return out;
}

// Easter Sunday by a second computus, written apart from the one in
// holiday.cc: Knuth's (The Art of Computer Programming, 1.3.2, exercise 14),
// which goes through the golden number, the epact and the Paschal full moon
// with floor division instead of the anonymous algorithm's table-free
// remainders. Returns the day counted from 1 March (32 is 1 April).
int64_t knuthEasterFromMarch1(int64_t year) {
  const int64_t golden = year % 19 + 1;
  const int64_t century = year / 100 + 1;
  const int64_t droppedLeapYears = 3 * century / 4 - 12;
  const int64_t moonCorrection = (8 * century + 5) / 25 - 5;
  const int64_t sunday = 5 * year / 4 - droppedLeapYears - 10;  // March (-sunday) mod 7 is a Sunday
  int64_t epact = (11 * golden + 20 + moonCorrection - droppedLeapYears) % 30;
  if (epact < 0) epact += 30;
  if ((epact == 25 && golden > 11) || epact == 24) ++epact;
  int64_t fullMoon = 44 - epact;
  if (fullMoon < 21) fullMoon += 30;
  return fullMoon + 7 - (sunday + fullMoon) % 7;
}

TEST(Easter, GregorianComputus) {
  const std::vector<std::pair<int64_t, const char*>> cases = {
      {2024, "2024-03-31T00:00:00Z"}, {2025, "2025-04-20T00:00:00Z"},
      {2026, "2026-04-05T00:00:00Z"}, {2000, "2000-04-23T00:00:00Z"},
      {2285, "2285-03-22T00:00:00Z"},  // the earliest possible date
      {2038, "2038-04-25T00:00:00Z"},  // the latest possible date
      {1818, "1818-03-22T00:00:00Z"}, {1943, "1943-04-25T00:00:00Z"},
      {2019, "2019-04-21T00:00:00Z"}, {1583, "1583-04-10T00:00:00Z"},
      // Years whose epact takes the exception for a late full moon (25 with
      // a golden number above 11, or 24): a computus that drops the golden
      // number from the month correction moves 1954, 2049 and 2106 to
      // 25 April.
      {1954, "1954-04-18T00:00:00Z"}, {2049, "2049-04-18T00:00:00Z"},
      {2076, "2076-04-19T00:00:00Z"}, {2106, "2106-04-18T00:00:00Z"},
  };
  for (const auto& [year, expected] : cases) {
    const Instant e = calculateEaster(year);
    EXPECT_EQ(rfc3339(e), expected) << year;
    EXPECT_EQ(e.zone, nullptr);
    EXPECT_EQ(readFields(e).weekday, Weekday::Sunday) << year;  // always a Sunday
  }
}

TEST(Easter, AgreesWithAnIndependentComputusInEveryGregorianYear) {
  for (int64_t year = 1583; year <= 9999; ++year) {
    const int64_t fromMarch1 = knuthEasterFromMarch1(year);
    const int64_t month = fromMarch1 > 31 ? 4 : 3;
    const int64_t day = fromMarch1 > 31 ? fromMarch1 - 31 : fromMarch1;
    const CivilFields f = readFields(calculateEaster(year));
    ASSERT_EQ(f.year * 10000 + f.month * 100 + f.day, year * 10000 + month * 100 + day) << year;
  }
}

TEST(Easter, AlwaysASundayFrom22MarchTo25April) {
  for (int64_t year = 1; year <= 9999; ++year) {
    const CivilFields f = readFields(calculateEaster(year));
    ASSERT_EQ(f.year, year);
    ASSERT_EQ(f.weekday, Weekday::Sunday) << year;
    const int64_t md = f.month * 100 + f.day;
    ASSERT_GE(md, 322) << year;
    ASSERT_LE(md, 425) << year;
  }
}

TEST(Easter, AbsurdYearsGiveFixedResults) {
  // Outside the calendar the same arithmetic runs on, with division that
  // truncates toward zero; the date it names reaches the report of such a
  // month, so it is pinned. Year 0 still gets the proleptic calendar's date
  // (Knuth's computus agrees); in negative years the remainders go below
  // zero (worked by hand: -1 gives n = 112, 20 March; -2024 gives n = 113,
  // 21 March). At the ends of the 64-bit range the date is sound, but its
  // seconds wrap modulo 2^64 as every date beyond 292277026596 does.
  struct Case {
    int64_t year;
    const char* expected;
  } cases[] = {
      {0, "0000-04-09T00:00:00Z"},
      {-1, "-0001-03-20T00:00:00Z"},
      {-2024, "-2024-03-21T00:00:00Z"},
      {kInt64Max, "-0001-04-04T13:26:24Z"},
      {kInt64Min, "0000-03-18T10:33:36Z"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rfc3339(calculateEaster(c.year)), c.expected) << c.year;
  }
  EXPECT_EQ(knuthEasterFromMarch1(0), 40);  // 9 April of year 0
}

TEST(LeapYear, DivisibleByFourExceptCenturiesNotDivisibleBy400) {
  const std::vector<std::pair<int64_t, bool>> cases = {
      {2024, true},  {2025, false}, {2000, true}, {2100, false}, {1900, false},
      {2400, true},  {4, true},     {1, false},   {0, true},     {-4, true},
      {-100, false}, {-400, true},  {kInt64Max, false}, {kInt64Min, true},
  };
  for (const auto& [year, leap] : cases) {
    EXPECT_EQ(isLeapYear(year), leap) << year;
  }
}

TEST(HolidayTable, LastElementWithAnIdWins) {
  records::Holiday first = fixed(7, 5, 1);
  records::Holiday second = easter(7, 1);
  const HolidayTable table = buildHolidayTable({first, fixed(0, 12, 25), second, fixed(-3, 1, 1)});
  ASSERT_EQ(table.size(), 3u);
  EXPECT_EQ(table.at(7).CalculationType, "easter_relative");
  EXPECT_EQ(table.at(7).EasterOffset, 1);
  EXPECT_EQ(table.at(7).Month, 0);  // the whole earlier record is replaced
  EXPECT_EQ(table.at(0).Month, 12);
  EXPECT_EQ(table.at(-3).Day, 1);
  EXPECT_TRUE(buildHolidayTable({}).empty());
}

TEST_F(HolidayBerlin, EasterRelativeHolidaysOf2024) {
  const std::vector<std::pair<int64_t, const char*>> cases = {
      {-2, "2024-03-29"}, {0, "2024-03-31"}, {1, "2024-04-01"},  {39, "2024-05-09"},
      {50, "2024-05-20"}, {60, "2024-05-30"}, {-46, "2024-02-14"}, {-90, "2024-01-01"},
  };
  for (const auto& [offset, expected] : cases) {
    const HolidayTable table = buildHolidayTable({easter(1, offset)});
    EXPECT_EQ(matchingDays(2024, {1}, table), std::vector<std::string>{expected}) << offset;
  }
  // Offsets that land in another year match no day of 2024.
  for (int64_t offset : {-91, 276, -365, 1000}) {
    const HolidayTable table = buildHolidayTable({easter(1, offset)});
    EXPECT_TRUE(matchingDays(2024, {1}, table).empty()) << offset;
  }
  // Offsets beyond any calendar wrap: days become seconds modulo 2^64, and
  // 86400 is even, so 2^63 - 1 days is one day back and -2^63 days none.
  const std::vector<std::pair<int64_t, const char*>> wrapping = {
      {kInt64Max, "2024-03-30"}, {kInt64Min, "2024-03-31"}, {kInt64Max - 1, "2024-03-29"}, {kInt64Min + 1, "2024-04-01"}};
  for (const auto& [offset, expected] : wrapping) {
    const HolidayTable table = buildHolidayTable({easter(1, offset)});
    EXPECT_EQ(matchingDays(2024, {1}, table), std::vector<std::string>{expected}) << offset;
  }
}

TEST_F(HolidayBerlin, LocalMidnightIsComparedWithTheHolidayDateNotItsUtcDay) {
  // Local midnight of 31 March 2024 is 30 March 23:00 UTC.
  const HolidayTable table = buildHolidayTable({easter(1, 0)});
  const Instant sunday = localDay(2024, 3, 31);
  ASSERT_EQ(readFields(Instant{sunday.sec, 0, nullptr}).day, 30);
  EXPECT_TRUE(isHolidayDate(sunday, {1}, table));
  EXPECT_FALSE(isHolidayDate(localDay(2024, 3, 30), {1}, table));
  EXPECT_FALSE(isHolidayDate(localDay(2024, 4, 1), {1}, table));
  // isSameDay reads each instant in its own zone.
  EXPECT_TRUE(isSameDay(sunday, calculateEaster(2024)));
  EXPECT_FALSE(isSameDay(Instant{sunday.sec, 0, nullptr}, calculateEaster(2024)));
}

TEST(HolidayUtc, DayLoopInUtcMatchesTheSameDates) {
  const HolidayTable table = buildHolidayTable({easter(1, 0), fixed(2, 12, 25)});
  EXPECT_TRUE(isHolidayDate(makeUtc(2024, 3, 31, 0, 0, 0, 0), {1}, table));
  EXPECT_FALSE(isHolidayDate(makeUtc(2024, 3, 30, 0, 0, 0, 0), {1}, table));
  EXPECT_TRUE(isHolidayDate(makeUtc(2024, 12, 25, 0, 0, 0, 0), {2}, table));
}

TEST_F(HolidayBerlin, CalculationTypeIsComparedByteForByte) {
  for (const char* type : {"Easter_Relative", "EASTER_RELATIVE", "easter_relative ",
                           " easter_relative", "easter-relative", "easter", ""}) {
    records::Holiday h = easter(1, 0);
    h.CalculationType = type;
    const HolidayTable table = buildHolidayTable({h});
    // A fixed date on month 0, day 0: 30 November of the previous year.
    EXPECT_TRUE(matchingDays(2024, {1}, table).empty()) << '"' << type << '"';
    EXPECT_FALSE(isHolidayDate(localDay(2024, 3, 31), {1}, table)) << '"' << type << '"';
  }
  // Month and day count for a fixed date whatever the type text says.
  records::Holiday h = fixed(1, 10, 3);
  h.CalculationType = "fixed";
  h.EasterOffset = 5;
  EXPECT_EQ(matchingDays(2024, {1}, buildHolidayTable({h})),
            std::vector<std::string>{"2024-10-03"});
  // Month and day are ignored for an Easter-relative holiday.
  records::Holiday e = easter(1, 1);
  e.Month = 12;
  e.Day = 25;
  EXPECT_EQ(matchingDays(2024, {1}, buildHolidayTable({e})),
            std::vector<std::string>{"2024-04-01"});
}

TEST_F(HolidayBerlin, FixedDatesWithNormalisation) {
  struct Case {
    int64_t year, month, day;
    std::vector<std::string> days;
  };
  const std::vector<Case> cases = {
      {2024, 12, 25, {"2024-12-25"}},
      {2024, 1, 1, {"2024-01-01"}},
      {2024, 2, 29, {"2024-02-29"}},
      {2000, 2, 29, {"2000-02-29"}},
      {2025, 2, 29, {}},  // not moved to 1 March
      {2100, 2, 29, {}},
      {2024, 4, 31, {"2024-05-01"}},
      {2024, 13, 0, {"2024-12-31"}},
      {2024, 2, 30, {"2024-03-01"}},
      {2025, 2, 30, {"2025-03-02"}},
      {2024, 3, 0, {"2024-02-29"}},
      {2024, 6, -1, {"2024-05-30"}},
      {2024, 1, 366, {"2024-12-31"}},
      {2025, 1, 366, {}},  // 1 January of the next year
      {2024, 0, 0, {}},    // 30 November of the previous year
      {2024, 1, 0, {}},    // 31 December of the previous year
      {2024, 13, 1, {}},   // January of the next year
      {2024, -1, 31, {}},  // 31 November of the previous year is 1 December
      {2024, -1, 62, {"2024-01-01"}},  // 1 November of the previous year plus 61 days
  };
  for (const Case& c : cases) {
    const HolidayTable table = buildHolidayTable({fixed(9, c.month, c.day)});
    EXPECT_EQ(matchingDays(c.year, {9}, table), c.days)
        << c.year << " month " << c.month << " day " << c.day;
  }
}

TEST_F(HolidayBerlin, HugeMonthsAndDaysDoNotFail) {
  for (const auto& [m, d] : std::vector<std::pair<int64_t, int64_t>>{
           {kInt64Max, kInt64Max}, {kInt64Min, kInt64Min}, {kInt64Max, 1}, {1, kInt64Min}, {kInt64Min, kInt64Max}}) {
    const HolidayTable table = buildHolidayTable({fixed(1, m, d)});
    EXPECT_FALSE(isHolidayDate(localDay(2024, 6, 1), {1}, table)) << m << " " << d;
  }
}

TEST_F(HolidayBerlin, IdListsAndTheTable) {
  const HolidayTable table = buildHolidayTable({fixed(1, 12, 25), fixed(2, 12, 26), fixed(1, 5, 1)});
  const HolidayTable empty = buildHolidayTable({});
  struct Case {
    std::vector<int64_t> ids;
    const HolidayTable* table;
    std::vector<std::string> days;
    const char* what;
  };
  const std::vector<Case> cases = {
      {{1}, &table, {"2024-05-01"}, "the later element with id 1 replaced 25 December"},
      {{2}, &table, {"2024-12-26"}, "a single id"},
      {{1, 2}, &table, {"2024-05-01", "2024-12-26"}, "either id"},
      {{2, 2, 2}, &table, {"2024-12-26"}, "repeated ids"},
      {{99, 2}, &table, {"2024-12-26"}, "an id missing from the table is skipped"},
      {{99, -1, 0}, &table, {}, "only missing ids"},
      {{}, &table, {}, "no ids"},
      {{1, 2}, &empty, {}, "no holidays at all"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(matchingDays(2024, c.ids, *c.table), c.days) << c.what;
  }
}

TEST(SameDay, ComparesEachInstantsOwnCalendarDate) {
  const Instant a = makeUtc(2024, 5, 1, 0, 0, 0, 0);
  EXPECT_TRUE(isSameDay(a, makeUtc(2024, 5, 1, 23, 59, 59, 999999999)));
  EXPECT_FALSE(isSameDay(a, makeUtc(2024, 4, 30, 23, 59, 59, 999999999)));
  EXPECT_FALSE(isSameDay(a, makeUtc(2023, 5, 1, 0, 0, 0, 0)));
  EXPECT_FALSE(isSameDay(a, makeUtc(2024, 6, 1, 0, 0, 0, 0)));
}

TEST(HolidayDateInYear, EasterRelativeAndFixedDates) {
  auto holiday = [](const char* type, int64_t month, int64_t day, int64_t offset) {
    return records::Holiday{1, type, month, day, offset};
  };
  struct Case {
    records::Holiday holiday;
    int64_t year;
    const char* date;  // nullptr: no date that year
  } cases[] = {
      {holiday("easter_relative", 0, 0, -2), 2024, "2024-03-29"},
      {holiday("easter_relative", 0, 0, 0), 2025, "2025-04-20"},
      {holiday("easter_relative", 9, 9, 39), 2024, "2024-05-09"},  // month and day ignored
      {holiday("easter_relative", 0, 0, -100), 2024, "2023-12-22"},
      {holiday("fixed", 12, 25, 7), 2024, "2024-12-25"},              // offset ignored
      {holiday("Easter_Relative", 0, 0, 1), 2024, "2023-11-30"},      // a fixed date: month 0, day 0
      {holiday("", 4, 31, 0), 2024, "2024-05-01"},
      {holiday("fixed", 13, 0, 0), 2024, "2024-12-31"},
      {holiday("fixed", 2, 29, 0), 2024, "2024-02-29"},
      {holiday("fixed", 2, 29, 0), 2025, nullptr},
      {holiday("fixed", 2, 29, 0), 2100, nullptr},
  };
  for (const Case& c : cases) {
    const std::optional<Instant> date = holidayDateInYear(c.holiday, c.year);
    if (c.date == nullptr) {
      EXPECT_FALSE(date.has_value()) << c.holiday.CalculationType << " " << c.year;
      continue;
    }
    ASSERT_TRUE(date.has_value()) << c.date;
    EXPECT_EQ(date->zone, nullptr) << c.date;
    EXPECT_EQ(rfc3339(*date), std::string(c.date) + "T00:00:00Z");
  }
}

}  // namespace
}  // namespace capacity::calendar

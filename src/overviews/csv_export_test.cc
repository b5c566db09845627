// src/overviews: the year and the organisation at a glance, as page, text and CSV.

#include "overviews/csv_export.h"

#include <gtest/gtest.h>

namespace capacity::view {
namespace {

// Each case exercises one branch of csvText. A leading =, +, -, @ or tab on text that is not a
// number gets an apostrophe, and a cell that still holds a comma, quote or line end is then
// quoted. The tab case gets no apostrophe: escapeUntrusted first turns the tab into \x09, so the
// cell starts with a backslash. For the same reason a line feed is escaped before the quoting
// check and never forces quotes.
TEST(CsvText, FormulasAreDisarmedNumbersAndPlainTextStay) {
  struct Case {
    const char* what;
    std::string_view text;
    std::string_view cell;
  };
  const Case cases[] = {
      {"plain text", "ward 7", "ward 7"},
      {"a formula", "=1+2", "'=1+2"},
      {"a formula that makes a link", "=HYPERLINK(\"http://x\")", "\"'=HYPERLINK(\"\"http://x\"\")\""},
      {"a plus that is not a number", "+A1", "'+A1"},
      {"a minus that is not a number", "-A1+1", "'-A1+1"},
      {"an at sign", "@SUM(A1)", "'@SUM(A1)"},
      {"a leading tab", "\t=1", "\\x09=1"},
      {"a negative number stays a number", "-12.5", "-12.5"},
      {"a signed exponent stays a number", "+1e-3", "+1e-3"},
      {"a minus alone is not a number", "-", "'-"},
      {"a sign and a dot are not a number", "-.", "'-."},
      {"an exponent without digits is not a number", "-1e", "'-1e"},
      {"a comma is quoted", "a,b", "\"a,b\""},
      {"quotes are doubled", "say \"x\"", "\"say \"\"x\"\"\""},
      {"a line feed is escaped, never a row break", "a\nb", "a\\x0ab"},
      {"invalid UTF-8 is escaped", "K\xFC" "che", "K\\xfcche"},
      {"UTF-8 stays", "K\xC3\xBC" "che", "K\xC3\xBC" "che"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(csvText(c.text), c.cell) << c.what;
}

// The expected hours follow csvHours' formula (minutes / 3) × 5 + ((minutes % 3) × 10 + 3) / 6.
// For 20 that is 6 × 5 + 23 / 6 = 33, so "0.33". For 40 it is 65 + 2 = 67. For INT64_MIN the
// magnitude 9223372036854775808 has remainder 2, giving ...010 + 3 = ...013. That magnitude exists
// only as unsigned, which is why the code takes it without negating an int64_t.
TEST(CsvHours, MinutesAsHoursWithTwoDecimals) {
  struct Case {
    const char* what;
    int64_t minutes;
    std::string_view hours;
  };
  const Case cases[] = {
      {"nothing", 0, "0.00"},
      {"a third of an hour rounds down", 20, "0.33"},
      {"two thirds round up", 40, "0.67"},
      {"one minute", 1, "0.02"},
      {"a whole hour", 60, "1.00"},
      {"the ward's role 1 in March 2024", 15255, "254.25"},
      {"negative minutes keep their sign", -20, "-0.33"},
      {"the largest minutes", INT64_MAX, "153722867280912930.12"},
      {"the smallest minutes", INT64_MIN, "-153722867280912930.13"},
  };
  for (const Case& c : cases) EXPECT_EQ(csvHours(c.minutes), c.hours) << c.what;
}

}  // namespace
}  // namespace capacity::view

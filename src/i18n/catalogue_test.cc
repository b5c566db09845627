/*
 * Tests the placeholder filler, message lookup and plural choice against the compiled German
 * table, the JSON handed to the page, and the number and date forms of both languages. The German
 * expectations read entries from that table, so changing a translation there changes these
 * results. Most tests run table-driven cases and name each case in its failure message.
 */
#include "i18n/catalogue.h"

#include <gtest/gtest.h>

#include <string>

#include "i18n/forms.h"

namespace capacity::i18n {
namespace {

TEST(Catalogue, FillsPlaceholdersByNumber) {
  struct Case {
    const char* what;
    const char* pattern;
    Args args;
    const char* expected;
  };
  // In "a {" no digit follows the last brace, so it is copied as written; in "{} {x}" no digit
  // follows either brace, so neither is a placeholder.
  const Case cases[] = {
      {"in order", "{0} of {1}", {"a", "b"}, "a of b"},
      {"reordered, as a translation may", "{1} von {0}", {"a", "b"}, "b von a"},
      {"one argument twice", "{0}/{0}", {"x"}, "x/x"},
      {"doubled braces are one brace", "{{{0}}}", {"x"}, "{x}"},
      {"a placeholder without its argument stays", "{0} {2}", {"a"}, "a {2}"},
      {"a lone brace stays", "a { b } c", {}, "a { b } c"},
      {"no digits is no placeholder", "{} {x}", {"a"}, "{} {x}"},
      {"a brace at the very end", "a {", {"a"}, "a {"},
      {"an argument's braces are not read again", "{0}", {"{0}"}, "{0}"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fill(c.pattern, c.args), c.expected) << c.what;
  }
}

TEST(Catalogue, EnglishIsTheIdAndGermanComesFromTheCatalogue) {
  EXPECT_EQ(tr(Language::English, "warning"), "warning");
  // Holds only while the German table has an entry for "warning".
  EXPECT_EQ(tr(Language::German, "warning"), "Warnung");
  // A text the catalogue does not hold reads in English.
  EXPECT_EQ(tr(Language::German, "no such text in the catalogue"), "no such text in the catalogue");
  // "{0} and {1}" is the message listText asks for, so this also pins the German list joiner.
  EXPECT_EQ(trf(Language::German, "{0} and {1}", {"a", "b"}), "a und b");
}

TEST(Catalogue, PluralFormsFollowTheCatalogue) {
  struct Case {
    const char* what;
    Language lang;
    uint64_t n;
    const char* expected;
  };
  const Case cases[] = {
      {"English one", Language::English, 1, "1 more finding x is not shown"},
      {"English none", Language::English, 0, "0 more findings x are not shown"},
      {"English many", Language::English, 21, "21 more findings x are not shown"},
      {"German one", Language::German, 1, "1 weiterer Befund x wird nicht gezeigt"},
      {"German none", Language::German, 0, "0 weitere Befunde x werden nicht gezeigt"},
      {"German many", Language::German, 21, "21 weitere Befunde x werden nicht gezeigt"},
  };
  for (const Case& c : cases) {
    // The count is passed twice: as n to choose the form, and as text for {0}.
    const std::string text =
        trnf(c.lang, "{0} more finding {1} is not shown (-json lists every one)",
             "{0} more findings {1} are not shown (-json lists every one)", c.n,
             {std::to_string(c.n), "x"});
    // Only the text before " (" is compared, so the translation of the parenthesis is not pinned.
    // If " (" is absent, find returns npos and the whole text is compared.
    EXPECT_EQ(text.substr(0, text.find(" (")), c.expected) << c.what;
  }
  // German gives 1 form 0, and gives both 2 and the largest count form 1.
  EXPECT_EQ(pluralForm(Language::German, 1), 0u);
  EXPECT_EQ(pluralForm(Language::German, 2), 1u);
  EXPECT_EQ(pluralForm(Language::German, UINT64_MAX), 1u);
}

// A sentence that counts two things: the context picks the message by the
// second count, the form follows the first, and a context the catalogue
// does not hold reads in English.
TEST(Catalogue, PluralFormsWithAContext) {
  struct Case {
    const char* what;
    Language lang;
    const char* context;
    // shortMonths chooses the form; allMonths only fills {1}.
    uint64_t shortMonths;
    uint64_t allMonths;
    const char* expected;
  };
  const Case cases[] = {
      {"English, one of one", Language::English, "of one month", 1, 1,
       "Required demand is short in 1 month of 1"},
      {"English, three of twelve", Language::English, "of several months", 3, 12,
       "Required demand is short in 3 months of 12"},
      {"German, one of one: the noun counts the one month", Language::German, "of one month", 1, 1,
       "Der Pflichtbedarf ist in 1 von 1 Monat unterdeckt"},
      {"German, none of one", Language::German, "of one month", 0, 1,
       "Der Pflichtbedarf ist in 0 von 1 Monat unterdeckt"},
      {"German, one of twelve: the noun counts the twelve", Language::German, "of several months",
       1, 12, "Der Pflichtbedarf ist in 1 von 12 Monaten unterdeckt"},
      {"German, a context the catalogue lacks reads in English", Language::German, "no such context",
       2, 12, "Required demand is short in 2 months of 12"},
  };
  for (const Case& c : cases) {
    // The message id is the singular, and the context tells apart two messages with that id. The
    // form follows shortMonths, so German 0 of 1 takes form 1 of the "of one month" message and
    // still reads "Monat".
    EXPECT_EQ(trcnf(c.lang, c.context, "Required demand is short in {0} month of {1}",
                    "Required demand is short in {0} months of {1}", c.shortMonths,
                    {std::to_string(c.shortMonths), std::to_string(c.allMonths)}),
              c.expected)
        << c.what;
  }
}

TEST(Catalogue, JsonForThePage) {
  const std::string_view german = catalogueJson(Language::German);
  // If the check fails, the first 40 characters show what the JSON starts with.
  EXPECT_TRUE(german.starts_with("{\"language\":\"de\"")) << german.substr(0, 40);
  EXPECT_NE(german.find("\"warning\":\"Warnung\""), std::string_view::npos);
  // A plural message appears as an array of its forms, singular first.
  EXPECT_NE(german.find("\" ({0} is still open)\":[\" ({0} ist noch offen)\",\" ({0} sind noch "
                        "offen)\"]"),
            std::string_view::npos);
  // The doubled backslash puts the six characters of the JSON escape into the expected text; the
  // key is the context, U+0004 and the id.
  EXPECT_NE(german.find("\"option value\\u0004string\":\"Text\""), std::string_view::npos);
  EXPECT_NE(german.find("\"pluralForms\":\"nplurals=2; plural=(n != 1);\""),
            std::string_view::npos);
  // English has no table, so this fixed text is all it returns.
  EXPECT_EQ(catalogueJson(Language::English),
            R"({"language":"en","messages":{},"pluralForms":"nplurals=2; plural=(n != 1);"})");
}

TEST(Forms, NumbersAndDatesInEachLanguage) {
  using L = Language;
  struct Case {
    const char* what;
    std::string actual;
    const char* expected;
  };
  // 26 February 2024 is a Monday, which the day forms below show as "Mon" and "Mo".
  const calendar::CivilDate monday{2024, 2, 26};
  const calendar::CivilDate march{2024, 3, 1};
  // countInLine groups only in German. An empty decimal part drops the mark as well. numericDate
  // puts the year first in English and the day first in German.
  const Case cases[] = {
      {"grouped, English", groupedDigits(L::English, 1234567), "1,234,567"},
      {"grouped, German", groupedDigits(L::German, 1234567), "1.234.567"},
      {"three digits have no group", groupedDigits(L::German, 999), "999"},
      {"a count in an English line keeps bare digits", countInLine(L::English, 1234567), "1234567"},
      {"a count in a German line is grouped", countInLine(L::German, 1234567), "1.234.567"},
      {"decimal, English", decimalText(L::English, "1371", "5"), "1,371.5"},
      {"decimal, German", decimalText(L::German, "1371", "5"), "1.371,5"},
      {"decimal, negative", decimalText(L::German, "-1371", "5"), "-1.371,5"},
      {"decimal without decimals", decimalText(L::German, "1371", ""), "1.371"},
      {"percent, English", percentText(L::English, "72"), "72%"},
      {"percent, German", percentText(L::German, "72"), "72 %"},
      {"month, German", std::string(monthName(L::German, 3)), "März"},
      {"month and year, German", monthAndYear(L::German, 2024, 12), "Dezember 2024"},
      {"month and year, English", monthAndYear(L::English, 2024, 3), "March 2024"},
      {"weekday, German", std::string(weekdayName(L::German, calendar::Weekday::Sunday)),
       "Sonntag"},
      {"date in words, English", dateInWords(L::English, march), "1 March 2024"},
      {"date in words, German", dateInWords(L::German, march), "1. März 2024"},
      {"day, English", dayText(L::English, monday), "Mon 26 Feb 2024"},
      {"day, German", dayText(L::German, monday), "Mo 26.02.2024"},
      {"numeric date, English", numericDate(L::English, monday), "2024-02-26"},
      {"numeric date, German", numericDate(L::German, march), "01.03.2024"},
      {"list of one", listText(L::German, {"Montag"}), "Montag"},
      {"list of two, German", listText(L::German, {"Montag", "Freitag"}), "Montag und Freitag"},
      {"list of three, English", listText(L::English, {"a", "b", "c"}), "a, b and c"},
      {"list of three, German", listText(L::German, {"a", "b", "c"}), "a, b und c"},
  };
  for (const Case& c : cases) {
    // "what" names the failing case, because every actual value is computed before the loop.
    EXPECT_EQ(c.actual, c.expected) << c.what;
  }
}

}  // namespace
}  // namespace capacity::i18n

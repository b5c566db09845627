/*
 * Table-driven tests of languageFrom and of languageCode. Each row gives the four variables and
 * the language expected. Its description is streamed into the failure message, so a failing row
 * names itself.
 */
#include "i18n/language.h"

#include <gtest/gtest.h>

namespace capacity::i18n {
namespace {

TEST(Language, FollowsTheVariablesAsGnuProgramsDo) {
  struct Case {
    const char* what;
    LocaleVariables vars;
    Language expected;
  };
  // Each vars initializer follows the field order of LocaleVariables: LANGUAGE, LC_ALL,
  // LC_MESSAGES, LANG. A bare {} leaves all four empty.
  const Case cases[] = {
      {"nothing set is English", {}, Language::English},
      {"LANGUAGE=de alone is German", {"de", "", "", ""}, Language::German},
      {"a German LANG is German, generated or not", {"", "", "", "de_DE.UTF-8"}, Language::German},
      {"a German LANG without a territory", {"", "", "", "de"}, Language::German},
      {"Austrian and Swiss German are German", {"", "", "", "de_AT.UTF-8"}, Language::German},
      {"a modifier after the codeset", {"", "", "", "de_DE.UTF-8@euro"}, Language::German},
      {"LC_ALL=C is English over a German LANG", {"", "C", "", "de_DE.UTF-8"}, Language::English},
      {"LC_ALL=C is English over LANGUAGE=de", {"de", "C", "", ""}, Language::English},
      {"LC_ALL=POSIX likewise", {"de", "POSIX", "", "de_DE.UTF-8"}, Language::English},
      {"LANG=C ignores LANGUAGE", {"de", "", "", "C"}, Language::English},
      {"C.UTF-8 is no C locale: LANGUAGE counts", {"de", "", "", "C.UTF-8"}, Language::German},
      {"LC_ALL wins over LANG", {"", "en_GB.UTF-8", "", "de_DE.UTF-8"}, Language::English},
      {"LC_MESSAGES wins over LANG", {"", "", "de_DE.UTF-8", "en_US.UTF-8"}, Language::German},
      {"LC_ALL wins over LC_MESSAGES", {"", "en_US.UTF-8", "de_DE.UTF-8", ""}, Language::English},
      {"LANGUAGE wins over the locale", {"de", "", "", "en_US.UTF-8"}, Language::German},
      {"LANGUAGE's first language with texts", {"fr:de:en", "", "", ""}, Language::German},
      {"English first in LANGUAGE is English", {"en:de", "", "", "de_DE.UTF-8"}, Language::English},
      {"LANGUAGE without a known language leaves the locale",
       {"fr:it", "", "", "de_DE.UTF-8"},
       Language::German},
      {"empty items in LANGUAGE are skipped", {"::de", "", "", ""}, Language::German},
      {"another language falls back to English", {"", "", "", "fr_FR.UTF-8"}, Language::English},
      {"a name that only starts like German", {"", "", "", "deu"}, Language::English},
      {"an unreadable locale falls back to English", {"", "", "", "\xff\xfe"}, Language::English},
  };
  // EXPECT_EQ does not end the test, so every row is checked even after one fails.
  for (const Case& c : cases) {
    EXPECT_EQ(languageFrom(c.vars), c.expected) << c.what;
  }
}

// languageCode is checked for both enumerators; these are the only two values the function
// returns.
TEST(Language, CodesForPages) {
  EXPECT_EQ(languageCode(Language::English), "en");
  EXPECT_EQ(languageCode(Language::German), "de");
}

}  // namespace
}  // namespace capacity::i18n

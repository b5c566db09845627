// Which language a person reads: English (the texts as written in the code)
// or German (po/de.po). Chosen once, from the environment, by the program's
// entry point, and passed down as a value: nothing here keeps state.
//
// The choice follows GNU gettext's variables, read from the first set one:
//   LC_ALL, then LC_MESSAGES, then LANG     the locale ("de_DE.UTF-8")
//   LANGUAGE                                a list of languages ("fr:de:en")
// A locale of exactly "C" or "POSIX" means the program's own texts: English,
// whatever LANGUAGE says. Otherwise LANGUAGE, when set, wins over the
// locale and its first language that has texts here is taken; without it
// the locale's language is. Unlike glibc, the locale need not be generated
// on the machine: the texts are compiled into the program.
//
//   LANGUAGE=de                        German
//   LANG=de_DE.UTF-8                   German (generated or not)
//   LANG=de_DE.UTF-8 LC_ALL=C          English
//   LANG=C.UTF-8 LANGUAGE=fr:de        German (no French texts; German next)
//   LANG=fr_FR.UTF-8                   English (the fallback)
#pragma once

#include <string_view>

namespace capacity::i18n {

enum class Language { English, German };

// The values of the four variables; an unset variable is empty, as an empty
// one counts as unset.
struct LocaleVariables {
  std::string_view language;    // LANGUAGE
  std::string_view lcAll;       // LC_ALL
  std::string_view lcMessages;  // LC_MESSAGES
  std::string_view lang;        // LANG
};

Language languageFrom(const LocaleVariables& vars);

// The same for this process's environment.
Language languageOfEnvironment();

// The language of a tag or a locale name: "de", "de_DE.UTF-8", "de-AT",
// "de_CH@euro" are German, "en", "en_GB", "C" English; nothing for others.
bool knownLanguage(std::string_view name, Language& out);

// "en" or "de": the code a page writes in lang="…".
std::string_view languageCode(Language lang);

}  // namespace capacity::i18n

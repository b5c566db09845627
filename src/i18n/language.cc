/*
 * Maps the values of the four gettext variables to one of the two languages. languageOfEnvironment
 * reads them from the process environment and hands them to languageFrom. languageFrom tries each
 * LANGUAGE item through knownLanguage before the locale's own name. Nothing is cached: each call
 * reads the environment again.
 */
#include "i18n/language.h"

#include <cstdlib>

namespace capacity::i18n {

namespace {

// An unset variable becomes an empty view, so languageFrom treats it exactly like one set to the
// empty string.
std::string_view variable(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string_view() : std::string_view(value);
}

}  // namespace

bool knownLanguage(std::string_view name, Language& out) {
  // The language is the name up to its territory, codeset or modifier.
  const size_t end = name.find_first_of("_-.@");
  // With no separator, end is npos and substr keeps the whole name. So "de_AT.UTF-8" gives "de",
  // while "deu" stays "deu" and matches neither branch.
  const std::string_view code = name.substr(0, end);
  if (code == "de") {
    out = Language::German;
    return true;
  }
  // "C" reaches this branch as a LANGUAGE item or from a locale such as "C.UTF-8", whose code is
  // cut to "C".
  if (code == "en" || code == "C" || code == "POSIX") {
    out = Language::English;
    return true;
  }
  return false;
}

Language languageFrom(const LocaleVariables& vars) {
  std::string_view locale = vars.lcAll;
  if (locale.empty()) locale = vars.lcMessages;
  if (locale.empty()) locale = vars.lang;
  // Only the exact names stop here: "C.UTF-8" goes on, so LANGUAGE still decides for it.
  if (locale == "C" || locale == "POSIX") return Language::English;
  // LANGUAGE: the first language of the list that has texts here.
  std::string_view list = vars.language;
  while (!list.empty()) {
    const size_t colon = list.find(':');
    // With no colon left, colon is npos and the item is the rest of the list. Empty items, as in
    // "::de", fail the check below and are passed over.
    const std::string_view item = list.substr(0, colon);
    Language found = Language::English;
    if (!item.empty() && knownLanguage(item, found)) return found;
    list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
  }
  Language found = Language::English;
  // An empty locale or one of another language, such as "fr_FR.UTF-8", is not known and falls to
  // English.
  if (knownLanguage(locale, found)) return found;
  return Language::English;
}

Language languageOfEnvironment() {
  return languageFrom(
      {variable("LANGUAGE"), variable("LC_ALL"), variable("LC_MESSAGES"), variable("LANG")});
}

// Any value other than German yields "en".
std::string_view languageCode(Language lang) { return lang == Language::German ? "de" : "en"; }

}  // namespace capacity::i18n

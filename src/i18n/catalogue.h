// The texts a person reads, in the reader's language. The English text in
// the code is the message's id; po/de.po holds its German, and the build
// compiles that file into a table (tools/catalogue_table.py), so a program
// needs no locale and no file at run time, natively and in the WebAssembly
// module alike.
//
// Mark every text a person reads with one of these calls, its English text
// written out as a literal, so that po/update (xgettext) finds it:
//
//   tr(lang, "Required demand is covered.")
//   trc(lang, "weekday", "Mon")                  a context tells equal ids apart
//   trf(lang, "Week of {0}", {day})              placeholders {0}, {1}: fmt's
//                                                positional syntax; "{{" is "{"
//   trnf(lang, "{0} role is short", "{0} roles are short", n, {count})
//                                                the form for n by the catalogue's
//                                                Plural-Forms ("n != 1" for both)
//   trcnf(lang, "of one", "in {0} of {1} month", "in {0} of {1} months", n, {a, b})
//                                                context and plural together: a
//                                                sentence whose second number
//                                                decides a language's form picks
//                                                its message by context
//   N_("print one JSON object per file and line")   a text in a table, translated
//                                                later by tr(lang, row.usage)
//
// Placeholders carry numbers so that a translation may reorder them; the
// arguments are texts, numbers and dates already written in the reader's
// forms (i18n/forms.h). A text a translator cannot place by itself gets a
// comment "// TRANSLATORS: ..." on the line above the call.
//
// What programs read (reports, capacity_check -json, CSV column names, exit
// statuses) never goes through these calls.
//
// A text missing from the catalogue is shown in English.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "i18n/language.h"

namespace capacity::i18n {

using Args = std::initializer_list<std::string_view>;

// Marks a text for the catalogue and returns it unchanged.
constexpr std::string_view N_(std::string_view text) { return text; }

std::string_view tr(Language lang, std::string_view id);
std::string_view trc(Language lang, std::string_view context, std::string_view id);
// The singular `one` or the plural `many` (English ids), or their
// translation's form for n.
std::string_view trn(Language lang, std::string_view one, std::string_view many, uint64_t n);
std::string_view trcn(Language lang, std::string_view context, std::string_view one,
                      std::string_view many, uint64_t n);

// The translation with its placeholders filled.
std::string trf(Language lang, std::string_view id, Args args);
std::string trcf(Language lang, std::string_view context, std::string_view id, Args args);
std::string trnf(Language lang, std::string_view one, std::string_view many, uint64_t n, Args args);
std::string trcnf(Language lang, std::string_view context, std::string_view one,
                  std::string_view many, uint64_t n, Args args);

// `pattern` with {N} replaced by args[N] and "{{", "}}" by one brace. A
// placeholder without an argument, and any other brace, is kept as written.
std::string fill(std::string_view pattern, Args args);

// Which of a plural message's forms the language takes for n: 0 or 1 for
// both languages here.
size_t pluralForm(Language lang, uint64_t n);

// The whole catalogue of a language as one JSON object, for the page's own
// texts (src/web/module.js, catalogue):
//   {"language":"de","pluralForms":"nplurals=2; plural=(n != 1);",
//    "messages":{"Close the gaps":"Lücken schließen",
//                "{0} role":["{0} Rolle","{0} Rollen"],
//                "weekday\u0004Mon":"Mo", ...}}
// A plural message has the array of its forms; a message with a context has
// the key CONTEXT, U+0004, ID, as gettext's .mo files spell it. English has
// no messages: its texts are the ids.
std::string_view catalogueJson(Language lang);

}  // namespace capacity::i18n

// src/inputs: what capacity_view reads (reports, months checked) and its departments.

#include "inputs/findings.h"

#include <algorithm>
#include <set>

#include "checker/run_check.h"
#include "formatting/format.h"
#include "i18n/catalogue.h"
#include "i18n/forms.h"

namespace capacity::view {

namespace {

// The last segment of a JSON Pointer, unescaped: "/payload/shift_templats" -> "shift_templats".
std::string lastSegment(std::string_view pointer) {
  // A pointer without a slash is taken whole.
  const size_t slash = pointer.rfind('/');
  const std::string_view raw = slash == pointer.npos ? pointer : pointer.substr(slash + 1);
  std::string out;
  for (size_t i = 0; i < raw.size(); ++i) {
    // Only "~0" and "~1" are decoded: "/a/b~1c" gives "b/c". A lone "~" or "~2" is kept as
    // written.
    if (raw[i] == '~' && i + 1 < raw.size() && (raw[i + 1] == '0' || raw[i + 1] == '1')) {
      out += raw[i + 1] == '0' ? '~' : '/';
      ++i;
    } else {
      out += raw[i];
    }
  }
  return out;
}

// The template a pointer lies in: "/payload/shift_templates/3/zst_end_time"
// -> "/payload/shift_templates/3".
std::string templateOf(std::string_view pointer) {
  // Cuts before the fourth slash. "/payload/shift_templates/3/zst_end_time" has slashes before
  // payload, shift_templates, 3 and zst_end_time, so the cut leaves "/payload/shift_templates/3".
  // A pointer with fewer slashes is returned whole.
  size_t slashes = 0;
  for (size_t i = 0; i < pointer.size(); ++i) {
    if (pointer[i] == '/' && ++slashes == 4) return std::string(pointer.substr(0, i));
  }
  return std::string(pointer);
}

// "\"shift_templats\", \"zst_must_have_role\" and 2 more"
std::string keyList(const std::vector<std::string>& keys, i18n::Language lang) {
  std::vector<std::string> items;
  // At most three keys are quoted. With five keys, the list holds three quoted names and "2 more",
  // joined by listText.
  const size_t shown = std::min<size_t>(keys.size(), 3);
  for (size_t i = 0; i < shown; ++i) items.push_back("\"" + keys[i] + "\"");
  if (const size_t more = keys.size() - shown; more > 0) {
    // TRANSLATORS: the last item of a list of keys, after the first three.
    items.push_back(i18n::trnf(lang, "{0} more", "{0} more", more, {groupedCount(more, lang)}));
  }
  return i18n::listText(lang, items);
}

// Flags and counts per finding code, gathered in one pass by tally for the cautions of
// checkedMonth.
struct Tally {
  bool emptyDocument = false;
  bool noPayload = false;
  bool noMonth = false;
  bool noTemplates = false;
  bool textAfter = false;
  std::set<std::string> badClockTemplates;
  // seenKeys answers whether a key was met before, while this vector keeps the order of first
  // appearance for the message.
  std::vector<std::string> unknownKeys;  // distinct, in order of appearance
  std::vector<std::string> misplacedKeys;  // the same, of keys another kind of record reads
  size_t repeatedKeys = 0;
  size_t other = 0;
};

Tally tally(const check::FileCheck& check, i18n::Language lang) {
  Tally t;
  std::set<std::string> seenKeys;
  std::set<std::string> seenMisplaced;
  for (const check::Finding& f : check.findings) {
    // Only warnings that change the figures are tallied; errors, notes and warnings that leave the
    // figures alone are skipped.
    if (!f.affectsFigures || f.severity != check::Severity::Warning) continue;
    if (f.code == "no-payload") {
      // The checker's two cases: an empty (or null) document, or one
      // without "payload".
      if (f.message == check::emptyDocumentWords(lang)) {
        t.emptyDocument = true;
      } else {
        t.noPayload = true;
      }
    } else if (f.code == "no-month") {
      t.noMonth = true;
    } else if (f.code == "no-shift-templates") {
      t.noTemplates = true;
    } else if (f.code == "bad-clock-text") {
      // Templates go into a set: two unreadable clock texts in template 3 count it once.
      t.badClockTemplates.insert(templateOf(f.pointer));
    } else if (f.code == "unknown-key") {
      const std::string key = lastSegment(f.pointer);
      if (seenKeys.insert(key).second) t.unknownKeys.push_back(key);
    } else if (f.code == "misplaced-key") {
      const std::string key = lastSegment(f.pointer);
      if (seenMisplaced.insert(key).second) t.misplacedKeys.push_back(key);
    } else if (f.code == "repeated-key") {
      // Each repeated-key finding counts, so a key repeated in two places counts twice.
      ++t.repeatedKeys;
    } else if (f.code == "text-after-document") {
      t.textAfter = true;
    } else {
      // Codes not named above are only counted, for the closing caution.
      ++t.other;
    }
  }
  return t;
}

}  // namespace

std::string placeText(const check::Finding& finding, i18n::Language lang) {
  // Line and column are written with to_string, as bare digits, not grouped by language.
  return i18n::trf(lang, "line {0}, column {1}",
                   {std::to_string(finding.line), std::to_string(finding.column)});
}

std::string_view severityText(const check::Finding& finding, i18n::Language lang) {
  return check::severityWord(finding.severity, lang);
}

CheckedMonth checkedMonth(const check::FileCheck& check, const check::ReadAt& doc,
                          std::string_view monthTitle, i18n::Language lang) {
  CheckedMonth out;
  out.check = &check;
  // The cap keeps the page bounded: 250 findings give 200 shown and 50 hidden.
  const size_t shown = std::min(check.findings.size(), kShownFindings);
  out.hidden = check.findings.size() - shown;
  if (shown > 0) {
    for (size_t i = 0; i < shown; ++i) {
      const check::Finding& f = check.findings[i];
      out.shown.push_back({&f, check::excerptAt(doc, f.offset, f.line == 0 ? 0 : f.column)});
    }
  }

  // The cautions, the weightiest first: what was assessed instead of the
  // month written, then what was left out of it.
  const Tally t = tally(check, lang);
  const std::string month(monthTitle);
  std::vector<std::string>& c = out.cautions;
  // The else-if chain yields one sentence: an empty document outranks a missing payload, which
  // outranks missing templates.
  if (t.emptyDocument) {
    c.push_back(i18n::trf(lang,
                          "The document is empty: the figures below are for an empty {0}, with "
                          "no demand",
                          {month}));
  } else if (t.noPayload) {
    c.push_back(i18n::trf(lang,
                          "The month was read without its envelope: the document has no "
                          "\"payload\", so the figures below are for an empty {0}, with no demand",
                          {month}));
  } else if (t.noTemplates) {
    c.emplace_back(i18n::tr(lang,
                            "The month has no shift templates, so there is no demand at all: the "
                            "coverage below means nothing"));
  }
  // nothingAssessed holds for any of the three, though only the weightiest gets a caution.
  out.nothingAssessed = t.emptyDocument || t.noPayload || t.noTemplates;
  // A missing month can join any of the above: the figures then cover the current month named by
  // monthTitle.
  if (t.noMonth) {
    c.push_back(i18n::trf(lang,
                          "The document names no valid year and month: the figures below are for "
                          "the current month, {0}",
                          {month}));
  }
  // n counts distinct templates, not findings.
  if (const size_t n = t.badClockTemplates.size(); n > 0) {
    c.push_back(i18n::trnf(lang,
                           "{0} shift template was left out because its clock texts cannot be "
                           "read: the figures below do not include it",
                           "{0} shift templates were left out because their clock texts cannot "
                           "be read: the figures below do not include them",
                           n, {groupedCount(n, lang)}));
  }
  // n counts distinct keys; keyList quotes at most three of them.
  if (const size_t n = t.unknownKeys.size(); n > 0) {
    // TRANSLATORS: {1} lists the keys, quoted.
    c.push_back(i18n::trnf(lang,
                           "{0} key that the tool does not know was ignored with its value ({1}): "
                           "the figures below do not include it",
                           "{0} keys that the tool does not know were ignored with their values "
                           "({1}): the figures below do not include them",
                           n, {groupedCount(n, lang), keyList(t.unknownKeys, lang)}));
  }
  if (const size_t n = t.misplacedKeys.size(); n > 0) {
    // TRANSLATORS: {1} lists the keys, quoted.
    c.push_back(i18n::trnf(lang,
                           "{0} key stands in a kind of record that does not read it and was "
                           "ignored with its value ({1}): the figures below do not include it; "
                           "the findings say where it belongs",
                           "{0} keys stand in a kind of record that does not read them and were "
                           "ignored with their values ({1}): the figures below do not include "
                           "them; the findings say where they belong",
                           n, {groupedCount(n, lang), keyList(t.misplacedKeys, lang)}));
  }
  if (const size_t n = t.repeatedKeys; n > 0) {
    // n counts findings: the same key repeated twice adds 2.
    c.push_back(i18n::trnf(lang,
                           "{0} key is given twice: the figures below count the later value only",
                           "{0} keys are given twice: the figures below count the later value "
                           "only",
                           n, {groupedCount(n, lang)}));
  }
  // Text after the document gives one caution, however many such findings there are.
  if (t.textAfter) c.emplace_back(i18n::tr(lang, "Text after the document was ignored"));
  if (const size_t n = t.other; n > 0) {
    // The wording depends on whether earlier cautions exist. With a repeated-key caution and 2
    // other findings, it reads "2 more findings say…".
    c.push_back(c.empty()
                    ? i18n::trnf(lang,
                                 "{0} finding says that the tool changes or leaves out data of "
                                 "this month: see the findings",
                                 "{0} findings say that the tool changes or leaves out data of "
                                 "this month: see the findings",
                                 n, {groupedCount(n, lang)})
                    : i18n::trnf(lang,
                                 "{0} more finding says that the tool changes or leaves out data "
                                 "of this month: see the findings",
                                 "{0} more findings say that the tool changes or leaves out data "
                                 "of this month: see the findings",
                                 n, {groupedCount(n, lang)}));
  }
  return out;
}

}  // namespace capacity::view

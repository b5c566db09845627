// Warnings from what the decoder noted: keys it skipped, fields given twice,
// nulls and role counts left incomplete. What null does to each field comes
// from the field's shape in the key tables (records::fieldShape).
#include <cctype>
#include <string>
#include <vector>

#include "assessment/template_rules.h"
#include "checker/findings.h"
#include "common/escape.h"
#include "common/utf8.h"
#include "records/json_scanner.h"

namespace capacity::check {

namespace {

using records::FieldShape;
using records::RecordKind;

// TRANSLATORS: the records of a month, as in "unknown key \"x\" in a holiday".
std::string_view recordName(RecordKind record, i18n::Language lang) {
  switch (record) {
    case RecordKind::Envelope:
      return i18n::tr(lang, "the document");
    case RecordKind::Payload:
      return i18n::tr(lang, "the payload");
    case RecordKind::User:
      return i18n::tr(lang, "a user");
    case RecordKind::Template:
      return i18n::tr(lang, "a shift template");
    case RecordKind::RoleCount:
      return i18n::tr(lang, "a role count");
    case RecordKind::Holiday:
      return i18n::tr(lang, "a holiday");
  }
  return i18n::tr(lang, "a record");
}

// TRANSLATORS: where a key belongs, as in "\"count\" belongs in a role count".
std::string_view recordPlace(RecordKind record, i18n::Language lang) {
  switch (record) {
    case RecordKind::Envelope:
      return i18n::tr(lang, "at the top of the document");
    case RecordKind::Payload:
      return i18n::tr(lang, "in the payload");
    case RecordKind::User:
      return i18n::tr(lang, "in a user");
    case RecordKind::Template:
      return i18n::tr(lang, "in a shift template");
    case RecordKind::RoleCount:
      return i18n::tr(lang,
                      "in a role count (an entry of zst_must_have_roles or "
                      "zst_nice_to_have_roles)");
    case RecordKind::Holiday:
      return i18n::tr(lang, "in a holiday");
  }
  return i18n::tr(lang, "in another record");
}

// What a record lacks without the field a short unknown key most likely
// meant ({1}), and how to mend it ({0}: the field's key quoted). A
// holiday's id is told with its cost, which no other finding tells: the
// templates naming it lose it.
std::string shortKeyWords(RecordKind record, const std::string& field, i18n::Language lang) {
  const std::string key = quoted(field);
  if (record == RecordKind::Holiday && field == "id") {
    return i18n::trf(lang,
                     "; did you mean {0}? Without it the holiday has no id, so templates that "
                     "name its id in holiday_ids lose this holiday; write {0} if that is meant",
                     {key});
  }
  switch (record) {
    case RecordKind::Envelope:
    case RecordKind::Payload:
      // TRANSLATORS: {1} is a field's key, such as year.
      return i18n::trf(lang,
                       "; did you mean {0}? Without it the month has no {1}; write {0} "
                       "if that is meant",
                       {key, field});
    case RecordKind::User:
      return i18n::trf(lang,
                       "; did you mean {0}? Without it the user has no {1}; write {0} "
                       "if that is meant",
                       {key, field});
    case RecordKind::Template:
      return i18n::trf(lang,
                       "; did you mean {0}? Without it the shift template has no {1}; write {0} "
                       "if that is meant",
                       {key, field});
    case RecordKind::RoleCount:
      return i18n::trf(lang,
                       "; did you mean {0}? Without it the role count has no {1}; write {0} "
                       "if that is meant",
                       {key, field});
    case RecordKind::Holiday:
      return i18n::trf(lang,
                       "; did you mean {0}? Without it the holiday has no {1}; write {0} "
                       "if that is meant",
                       {key, field});
  }
  return i18n::trf(lang, "; did you mean {0}?", {key});
}

// A key that another kind of record reads: where it belongs ("in a user",
// or two places joined by "or").
std::string misplacedKeyWords(std::string_view key, const std::vector<RecordKind>& readIn,
                              i18n::Language lang) {
  std::string places(recordPlace(readIn.front(), lang));
  for (size_t i = 1; i < readIn.size(); ++i) {
    // TRANSLATORS: two places a key belongs, as in "in the payload or in a holiday".
    places = i18n::trf(lang, "{0} or {1}", {places, recordPlace(readIn[i], lang)});
  }
  // TRANSLATORS: {1} is where the key belongs: "in a user", "in the payload or in a holiday".
  return i18n::trf(lang,
                   "{0} belongs {1}: skipped here with its value, since this record has no such "
                   "field; move it where it is meant",
                   {quoted(key), places});
}

std::string fieldName(RecordKind record, int field) {
  const json::KeyName& k = records::fieldKeys(record)[static_cast<size_t>(field)];
  return std::string(k.text, k.length);
}

// A key near a known one (a typo, another spelling, a payload key outside
// the payload) most likely meant that field: the figures lack its value, a
// warning. A key near none ("name" on a holiday, "notes") is a label the
// tool has no field for: a note.
std::string unknownKeyWords(RecordKind record, std::string_view key, const KeyAdvice& advice,
                            i18n::Language lang) {
  if (!advice.closest && !advice.belongsInPayload && !advice.readIn.empty()) {
    return misplacedKeyWords(key, advice.readIn, lang);
  }
  // TRANSLATORS: {1} is a record: "a user", "a holiday", ...
  std::string message = i18n::trf(lang, "unknown key {0} in {1} is skipped with its value",
                                  {quoted(key), recordName(record, lang)});
  if (advice.closest && advice.shortKey) {
    message += shortKeyWords(record, *advice.closest, lang);
  } else if (advice.closest) {
    message += i18n::trf(lang, "; did you mean {0}?", {quoted(*advice.closest)});
    if (advice.invisible != 0) {
      std::string hex;
      appendHex(hex, static_cast<uint32_t>(advice.invisible), 4);
      for (char& c : hex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      message += i18n::trf(lang, " It contains an invisible U+{0}", {hex});
    }
  } else if (advice.belongsInPayload) {
    message += i18n::tr(lang, "; it belongs inside \"payload\"");
  } else {
    message +=
        i18n::tr(lang, ": it is near no key the tool reads, so nothing it would read is missing");
  }
  return message;
}

// What the run makes of a field given twice: decided by the field's shape
// and by whether the later value is null.
void repeatedKey(const records::DecodeNote& n, Warnings& w) {
  const i18n::Language lang = w.lang();
  const std::string name = fieldName(n.record, n.field);
  // TRANSLATORS: {1} and {3} are LINE:COLUMN; the sentence goes on after ";".
  std::string message =
      n.key == n.earlierKey
          ? i18n::trf(lang, "{0} is given twice (first at {1}); ",
                      {quoted(n.key), placeText(n.earlierAt)})
          : i18n::trf(lang, "{0} gives {1} again, after {2} at {3}; ",
                      {quoted(n.key), name, quoted(n.earlierKey), placeText(n.earlierAt)});
  bool figures = true;
  switch (records::fieldShape(n.record, n.field)) {
    case FieldShape::Scalar:
      figures = !n.valueNull;
      message += n.valueNull
                     ? i18n::tr(lang, "null leaves a value as it is, so the earlier value counts")
                     : i18n::tr(lang, "the later value counts and the earlier one is dropped");
      break;
    case FieldShape::Optional:
      message += n.valueNull
                     ? i18n::tr(lang, "the later null removes the earlier value")
                     : i18n::tr(lang, "the later value counts and the earlier one is dropped");
      break;
    case FieldShape::List:
      message +=
          n.valueNull
              ? i18n::tr(lang, "the later null empties the list: the earlier list is dropped")
              : i18n::tr(lang,
                         "the later list sets the length and is decoded over the earlier "
                         "one element by element");
      break;
    case FieldShape::Object:
      figures = !n.valueNull;
      message +=
          n.valueNull
              ? i18n::tr(lang, "null leaves an object as it is, so the earlier object counts")
              : i18n::tr(lang,
                         "the later object is decoded over the earlier one, members it "
                         "leaves out keep their earlier values");
      break;
  }
  message += i18n::tr(lang, "; write the key once");
  w.add(n.at.offset, n.pointer, "repeated-key", std::move(message), figures);
}

bool isRoleList(RecordKind record, std::string_view name) {
  return record == RecordKind::Template &&
         (name == "zst_must_have_roles" || name == "zst_nice_to_have_roles");
}

// A list given null, and not given again in its object. Told only when the
// run reads it empty: a later template list decoded over this template may
// give it again.
void nullList(const records::Payload& pl, const records::DecodeNote& n, Warnings& w) {
  const std::string name = fieldName(n.record, n.field);
  if (n.record == RecordKind::Payload && name == "users") {
    if (!pl.Users.empty() || records::rosterSize(pl.Roster) != 0) return;
    w.add(n.at.offset, n.pointer, "null-list",
          i18n::trf(w.lang(),
                    "{0} is null: the month has no staff, so every demand is a shortfall; list "
                    "the users, or write [] when none is meant",
                    {quoted(n.key)}));
    return;
  }
  // Other null lists are told by what they lead to (no templates, a user
  // without roles, a variant without holidays).
  if (!isRoleList(n.record, name)) return;
  const bool must = name == "zst_must_have_roles";
  if (n.element < pl.ShiftTemplates.size()) {
    const records::ShiftTemplate& t = pl.ShiftTemplates[n.element];
    if (!(must ? t.MustHaveRoles : t.NiceToHaveRoles).empty()) return;
  }
  w.add(n.at.offset, n.pointer, "null-list",
        must ? i18n::trf(w.lang(),
                         "{0} is null: the template has no must-have roles and adds no required "
                         "demand; list the roles, or write [] when none is meant",
                         {quoted(n.key)})
             : i18n::trf(w.lang(),
                         "{0} is null: the template has no nice-to-have roles and adds no "
                         "optional demand; list the roles, or write [] when none is meant",
                         {quoted(n.key)}));
}

// A null that leaves the value an earlier object or list gave (decoded
// over it): the run reads that earlier value, not "no value".
void nullKeepsEarlier(const records::DecodeNote& n, const ReadAt& doc, Warnings& w) {
  const i18n::Language lang = w.lang();
  const std::string name = fieldName(n.record, n.field);
  std::string kept;
  // TRANSLATORS: what a null keeps: "the earlier 5", "the earlier value of count".
  if (n.earlierValue != records::kNowhere) {
    const std::string value = valueAt(doc, n.earlierValue);
    kept = value.empty() ? i18n::trf(lang, "the earlier value of {0}", {name})
                         : i18n::trf(lang, "the earlier {0}", {value});
  } else if (n.record == RecordKind::RoleCount) {
    kept = i18n::trf(lang, "the earlier {0}",
                     {std::to_string(name == "count" ? n.entryCount : n.entryRoleId)});
  } else {
    kept = i18n::tr(lang, "the weekly hours an earlier list gave this user");
  }
  // TRANSLATORS: {1} is a record ("a user"), {2} what the null keeps.
  w.add(n.at.offset, n.pointer, "null-keeps-earlier",
        i18n::trf(lang,
                  "{0} is null, and null leaves a value as it is: {1} given again over an earlier "
                  "one keeps {2}; write the value meant, or remove the earlier one",
                  {quoted(n.key), recordName(n.record, lang), kept}));
}

void unsetField(const records::DecodeNote& n, Warnings& w) {
  const std::string name = fieldName(n.record, n.field);
  if (name == "count" && n.entryCount == 0) {
    w.add(n.at.offset, n.pointer, "count-missing",
          i18n::trf(w.lang(),
                    "the entry for role {0} has no count (missing or null): it adds no demand; "
                    "write the number of staff it needs",
                    {std::to_string(n.entryRoleId)}));
  } else if (name == "role_id" && n.entryRoleId == 0 &&
             assessment::countsEntry({n.entryRoleId, n.entryCount})) {
    w.add(n.at.offset, n.pointer, "role-id-missing",
          std::string(i18n::tr(w.lang(),
                               "the entry has no role_id (missing or null): its demand counts "
                               "for role 0; write the id of the role it needs")));
  }
}

}  // namespace

void unknownKeyWarning(RecordKind record, std::string_view key, uint64_t at,
                       std::string_view pointer, KeyAdvisor& keys, Warnings& w) {
  const KeyAdvice& advice = keys.advise(record, key);
  const bool near = advice.nearKnownKey();
  w.addBorrowed(at, pointer, advice.code(), advice.words, near,
                near ? Severity::Warning : Severity::Note);
}

const KeyAdvice& KeyAdvisor::advise(RecordKind record, std::string_view key) {
  if (hasLast_ && record == lastRecord_ && key == lastKey_) return last_;
  const auto found = known_.find(std::pair(record, std::string(key)));
  if (found != known_.end()) {
    last_ = found->second;
  } else {
    // A payload key written at the top, in any letter case, belongs inside
    // the payload before it is taken for a typo of an envelope key.
    std::string lower(key);
    for (char& ch : lower) ch = json::foldAscii(ch);
    const bool payloadKey =
        record == RecordKind::Envelope && records::fieldRow(RecordKind::Payload, lower) >= 0;
    // A key that is a known one with an invisible character in it is told so.
    std::string visible;
    last_.invisible = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(key.data());
    for (size_t i = 0; i < key.size();) {
      const DecodedRune d = decodeRune(p + i, key.size() - i);
      const size_t width = d.width > 0 ? static_cast<size_t>(d.width) : 1;
      if (d.valid && isInvisibleRune(d.rune)) {
        if (last_.invisible == 0) last_.invisible = d.rune;
      } else {
        visible.append(key.substr(i, width));
      }
      i += width;
    }
    last_.closest = payloadKey ? std::nullopt : closestKey(record, visible);
    last_.belongsInPayload = !last_.closest && record == RecordKind::Envelope &&
                             closestKey(RecordKind::Payload, key).has_value();
    last_.shortKey = false;
    last_.readIn.clear();
    if (!last_.closest && !last_.belongsInPayload) {
      last_.closest = nearShortKey(record, visible);
      last_.shortKey = last_.closest.has_value();
    }
    if (!last_.closest && !last_.belongsInPayload) last_.readIn = recordsReading(record, visible);
    last_.words = unknownKeyWords(record, key, last_, lang_);
    if (known_.size() < kRemembered) known_.emplace(std::pair(record, std::string(key)), last_);
  }
  hasLast_ = true;
  lastRecord_ = record;
  lastKey_.assign(key);
  return last_;
}

void noteWarning(const records::Payload& pl, records::DecodeNote& n, const ReadAt& doc,
                 KeyAdvisor& keys, Warnings& w) {
  {
    switch (n.kind) {
      case records::NoteKind::UnknownKey:
        unknownKeyWarning(n.record, n.key, n.at.offset, n.pointer, keys, w);
        break;
      case records::NoteKind::RepeatedField: repeatedKey(n, w); break;
      case records::NoteKind::NullList: nullList(pl, n, w); break;
      case records::NoteKind::NullKeepsEarlier: nullKeepsEarlier(n, doc, w); break;
      case records::NoteKind::NullElement:
        w.add(n.at.offset, n.pointer, "null-entry",
              std::string(i18n::tr(w.lang(),
                                   "a null entry is a role count without role and count: it adds "
                                   "no demand; remove it or write {\"role_id\": ..., \"count\": "
                                   "...}")));
        break;
      case records::NoteKind::UnsetField: unsetField(n, w); break;
    }
  }
}

}  // namespace capacity::check

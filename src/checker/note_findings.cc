// Warnings from what the decoder noted: keys it skipped, fields given twice,
// nulls and role counts left incomplete. What null does to each field comes
// from the field's shape in the key tables (records::fieldShape).
#include <cctype>
#include <string>

#include "assessment/template_rules.h"
#include "checker/findings.h"
#include "common/escape.h"
#include "common/utf8.h"
#include "records/json_scanner.h"

namespace capacity::check {

namespace {

using records::FieldShape;
using records::RecordKind;

std::string recordName(RecordKind record) {
  switch (record) {
    case RecordKind::Envelope: return "the document";
    case RecordKind::Payload: return "the payload";
    case RecordKind::User: return "a user";
    case RecordKind::Template: return "a shift template";
    case RecordKind::RoleCount: return "a role count";
    case RecordKind::Holiday: return "a holiday";
  }
  return "a record";
}

std::string fieldName(RecordKind record, int field) {
  const json::KeyName& k = records::fieldKeys(record)[static_cast<size_t>(field)];
  return std::string(k.text, k.length);
}

std::string place(const json::Position& p) {
  return std::to_string(p.line) + ":" + std::to_string(p.column);
}

// A key near a known one (a typo, another spelling, a payload key outside
// the payload) most likely meant that field: the figures lack its value, a
// warning. A key near none ("name" on a holiday, "notes") is a label the
// tool has no field for: a note.
std::string unknownKeyWords(RecordKind record, std::string_view key, const KeyAdvice& advice) {
  std::string message = "unknown key " + quoted(key) + " in " + recordName(record) +
                        " is skipped with its value";
  if (advice.closest) {
    message += "; did you mean " + quoted(*advice.closest) + "?";
    if (advice.invisible != 0) {
      std::string hex;
      appendHex(hex, static_cast<uint32_t>(advice.invisible), 4);
      for (char& c : hex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      message += " It contains an invisible U+" + hex;
    }
  } else if (advice.belongsInPayload) {
    message += "; it belongs inside \"payload\"";
  } else {
    message += ": it is near no key the tool reads, so nothing it would read is missing";
  }
  return message;
}


// What the run makes of a field given twice: decided by the field's shape
// and by whether the later value is null.
void repeatedKey(const records::DecodeNote& n, Warnings& w) {
  const std::string name = fieldName(n.record, n.field);
  std::string message =
      n.key == n.earlierKey
          ? quoted(n.key) + " is given twice (first at " + place(n.earlierAt) + "); "
          : quoted(n.key) + " gives " + name + " again, after " + quoted(n.earlierKey) + " at " +
                place(n.earlierAt) + "; ";
  bool figures = true;
  switch (records::fieldShape(n.record, n.field)) {
    case FieldShape::Scalar:
      figures = !n.valueNull;
      message += n.valueNull ? "null leaves a value as it is, so the earlier value counts"
                             : "the later value counts and the earlier one is dropped";
      break;
    case FieldShape::Optional:
      message += n.valueNull ? "the later null removes the earlier value"
                             : "the later value counts and the earlier one is dropped";
      break;
    case FieldShape::List:
      message += n.valueNull ? "the later null empties the list: the earlier list is dropped"
                             : "the later list sets the length and is decoded over the earlier "
                               "one element by element";
      break;
    case FieldShape::Object:
      figures = !n.valueNull;
      message += n.valueNull ? "null leaves an object as it is, so the earlier object counts"
                             : "the later object is decoded over the earlier one, members it "
                               "leaves out keep their earlier values";
      break;
  }
  message += "; write the key once";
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
          quoted(n.key) + " is null: the month has no staff, so every demand is a shortfall; "
                          "list the users, or write [] when none is meant");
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
        quoted(n.key) + " is null: the template has no " + (must ? "must-have" : "nice-to-have") +
            " roles and adds no " + (must ? "required" : "optional") +
            " demand; list the roles, or write [] when none is meant");
}

// A null that leaves the value an earlier object or list gave (decoded
// over it): the run reads that earlier value, not "no value".
void nullKeepsEarlier(const records::DecodeNote& n, const ReadAt& doc, Warnings& w) {
  const std::string name = fieldName(n.record, n.field);
  std::string kept;
  if (n.earlierValue != records::kNowhere) {
    const std::string value = valueAt(doc, n.earlierValue);
    kept = value.empty() ? "the earlier value of " + name : "the earlier " + value;
  } else if (n.record == RecordKind::RoleCount) {
    kept = "the earlier " + std::to_string(name == "count" ? n.entryCount : n.entryRoleId);
  } else {
    kept = "the weekly hours an earlier list gave this user";
  }
  w.add(n.at.offset, n.pointer, "null-keeps-earlier",
        quoted(n.key) + " is null, and null leaves a value as it is: " + recordName(n.record) +
            " given again over an earlier one keeps " + kept +
            "; write the value meant, or remove the earlier one");
}

void unsetField(const records::DecodeNote& n, Warnings& w) {
  const std::string name = fieldName(n.record, n.field);
  if (name == "count" && n.entryCount == 0) {
    w.add(n.at.offset, n.pointer, "count-missing",
          "the entry for role " + std::to_string(n.entryRoleId) +
              " has no count (missing or null): it adds no demand; write the number of staff "
              "it needs");
  } else if (name == "role_id" && n.entryRoleId == 0 &&
             assessment::countsEntry({n.entryRoleId, n.entryCount})) {
    w.add(n.at.offset, n.pointer, "role-id-missing",
          "the entry has no role_id (missing or null): its demand counts for role 0; write "
          "the id of the role it needs");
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
    last_.words = unknownKeyWords(record, key, last_);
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
              "a null entry is a role count without role and count: it adds no demand; remove "
              "it or write {\"role_id\": ..., \"count\": ...}");
        break;
      case records::NoteKind::UnsetField: unsetField(n, w); break;
    }
  }
}

}  // namespace capacity::check

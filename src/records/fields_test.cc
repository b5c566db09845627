/*
 * Checks that the facts each key-table row states agree with what decoding does. `placed` builds a
 * small document that puts one value under one key inside one kind of record. `everything` turns a
 * decoded envelope into one string, so two decodes can be compared with a single equality. The
 * tests walk every row of every record kind, decode these documents and compare the errors or the
 * stored values with the row's shape and its assessed flag.
 */
#include "records/fields.h"

#include <gtest/gtest.h>

#include <bit>
#include <sstream>
#include <string>
#include <string_view>

#include "records/json_reader.h"

namespace capacity::records {
namespace {

// All six record kinds, so each loop covers every key table.
constexpr RecordKind kRecords[] = {RecordKind::Envelope, RecordKind::Payload,
                                   RecordKind::User,     RecordKind::Template,
                                   RecordKind::RoleCount, RecordKind::Holiday};

// A document with `value` under `key` in one record of the given kind.
std::string placed(RecordKind record, std::string_view key, std::string_view value) {
  // The member is nested along the path that reaches the record; for User, the key "name" with
  // value 7 gives {"payload":{"users":[{"name":7}]}}, and a RoleCount sits inside a template's
  // zst_must_have_roles array.
  const std::string member = "{\"" + std::string(key) + "\":" + std::string(value) + "}";
  switch (record) {
    case RecordKind::Envelope: return member;
    case RecordKind::Payload: return "{\"payload\":" + member + "}";
    case RecordKind::User: return "{\"payload\":{\"users\":[" + member + "]}}";
    case RecordKind::Template: return "{\"payload\":{\"shift_templates\":[" + member + "]}}";
    case RecordKind::RoleCount:
      return "{\"payload\":{\"shift_templates\":[{\"zst_must_have_roles\":[" + member + "]}]}}";
    case RecordKind::Holiday: return "{\"payload\":{\"holidays\":[" + member + "]}}";
  }
  return {};
}

// Every stored value, the roster included.
std::string everything(const InputEnvelope& e) {
  // Doubles are written as their bit patterns, so values that print alike but differ (0.0 and
  // -0.0) still compare unequal; some lists show only their size.
  std::ostringstream os;
  const Payload& p = e.Payload;
  os << e.UserID << '|' << p.DepartmentID << '|' << p.Year << '|' << p.Month << '|';
  for (const User& u : p.Users) {
    os << '{' << u.UserID << ',' << u.Name << ',' << u.Roles.size() << ','
       << std::bit_cast<uint64_t>(u.RequiredHoursPerWeek) << '}';
  }
  os << "|roster " << rosterSize(p.Roster) << ',' << p.Roster.roles.size() << ',';
  for (const double h : p.Roster.hours) os << std::bit_cast<uint64_t>(h) << ',';
  os << '|';
  for (const ShiftTemplate& t : p.ShiftTemplates) {
    os << '{' << t.ZstID << ',' << t.ZstName << ',' << t.ZstStartTime << ',' << t.ZstEndTime
       << ',' << t.ZstDayMask << ',' << t.ZstMinWorkers << ',' << t.ZstMaxWorkers << ','
       << t.ZstHolidayMode << ',' << t.ZstPriority << ',' << t.ZstParentTemplateID.has_value()
       << ',' << t.HolidayIds.size() << ',' << t.DepartmentIds.size() << ',';
    for (const RoleCount& r : t.MustHaveRoles) os << r.RoleID << ':' << r.Count << ',';
    os << t.NiceToHaveRoles.size() << '}';
  }
  os << '|';
  for (const Holiday& h : p.Holidays) {
    os << '{' << h.ID << ',' << h.CalculationType << ',' << h.Month << ',' << h.Day << ','
       << h.EasterOffset << '}';
  }
  return os.str();
}

// Each row's shape is the shape its decoder takes: a value of another shape
// is the wrong type, and names the type the row's shape stands for.
TEST(FieldFacts, EachRowTakesTheShapeItStates) {
  for (const RecordKind record : kRecords) {
    for (const FieldFacts& f : recordFields(record)) {
      const std::string_view key(f.key.text, f.key.length);
      // "[]" has the wrong type for Scalar, Optional and Object rows, and "{}" has the wrong type
      // for List rows.
      const char* wrong = f.shape == FieldShape::List ? "{}" : "[]";
      InputEnvelope env;
      json::Error error;
      ASSERT_EQ(decodeEnvelopeFromBytes(placed(record, key, wrong), env, Keep::AllFields, &error),
                DecodeOutcome::Failed)
          << key;
      EXPECT_EQ(error.kind, json::ErrorKind::WrongType) << key;
      if (f.shape == FieldShape::List) {
        EXPECT_EQ(error.expected, json::Expected::Array) << key;
      }
      if (f.shape == FieldShape::Object) {
        EXPECT_EQ(error.expected, json::Expected::Object) << key;
      }
      if (f.shape == FieldShape::List || f.shape == FieldShape::Object) {
        // An empty value of the right shape must decode, so the failure above comes from the shape
        // and not from where the key was placed.
        const char* right = f.shape == FieldShape::List ? "[]" : "{}";
        EXPECT_EQ(decodeEnvelopeFromBytes(placed(record, key, right), env), DecodeOutcome::Decoded)
            << key;
      }
    }
  }
}

// Keep::AssessedOnly stores exactly the fields whose row says the run uses
// them; Keep::AllFields stores every field.
TEST(FieldFacts, AssessedOnlyStoresTheAssessedFieldsAndNoOthers) {
  // One value per shape, tried in order; the first one that decodes and changes what
  // Keep::AllFields stores is used, so a List field skips "7", "\"x\"" and "true" before it
  // reaches "[7]".
  const char* candidates[] = {"7", "\"x\"", "true", "[7]", "[{\"role_id\":1}]", "{\"year\":2024}"};
  for (const RecordKind record : kRecords) {
    for (const FieldFacts& f : recordFields(record)) {
      const std::string_view key(f.key.text, f.key.length);
      InputEnvelope none;
      // The baselines hold the same enclosing records with the field left at null, so a difference
      // can only come from the one field.
      ASSERT_EQ(decodeEnvelopeFromBytes(placed(record, key, "null"), none), DecodeOutcome::Decoded);
      InputEnvelope noneAssessed;
      ASSERT_EQ(decodeEnvelopeFromBytes(placed(record, key, "null"), noneAssessed,
                                        Keep::AssessedOnly),
                DecodeOutcome::Decoded);
      bool tried = false;
      for (const char* value : candidates) {
        const std::string doc = placed(record, key, value);
        InputEnvelope all;
        if (decodeEnvelopeFromBytes(doc, all) != DecodeOutcome::Decoded) continue;
        // A value that decodes but changes nothing stored says nothing about the field.
        if (everything(all) == everything(none)) continue;  // not a value this field keeps
        tried = true;
        InputEnvelope assessed;
        ASSERT_EQ(decodeEnvelopeFromBytes(doc, assessed, Keep::AssessedOnly),
                  DecodeOutcome::Decoded);
        // An assessed field must change what Keep::AssessedOnly stores, and an unassessed one must
        // leave it equal to the null baseline.
        EXPECT_EQ(everything(assessed) != everything(noneAssessed), f.assessed)
            << key << " = " << value;
        break;
      }
      // A row where no candidate changes the stored values fails here, for example a new field
      // that `everything` does not print.
      EXPECT_TRUE(tried) << "no value found that " << key << " stores";
    }
  }
}

// Looks up a few rows by key and checks their facts; a key that is in no row gives -1.
TEST(FieldFacts, RowsAreFoundByKeyAndAnswerForTheirField) {
  EXPECT_EQ(fieldShape(RecordKind::Payload, fieldRow(RecordKind::Payload, "users")),
            FieldShape::List);
  EXPECT_EQ(fieldShape(RecordKind::Envelope, fieldRow(RecordKind::Envelope, "payload")),
            FieldShape::Object);
  EXPECT_EQ(fieldShape(RecordKind::Template, fieldRow(RecordKind::Template, "zst_day_mask")),
            FieldShape::Scalar);
  EXPECT_FALSE(fieldIsAssessed(RecordKind::User, fieldRow(RecordKind::User, "name")));
  EXPECT_TRUE(fieldIsAssessed(RecordKind::User, fieldRow(RecordKind::User, "roles")));
  EXPECT_EQ(fieldRow(RecordKind::Holiday, "no_such_field"), -1);
  // Keys and facts come from the same rows, so their counts must match for every record kind.
  for (const RecordKind record : kRecords) {
    ASSERT_EQ(fieldKeys(record).size(), recordFields(record).size());
  }
}

}  // namespace
}  // namespace capacity::records

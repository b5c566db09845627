// What the reader knows about each field of the input records, read from the
// rows of its key tables (json_reader.cc): the key, the shape of the value
// and whether the run uses the field. Every list of fields elsewhere (the
// fields Keep::AssessedOnly leaves out, the lists whose repetition merges
// element by element, the keys capacity_check suggests) is derived from
// these rows, so a field is added in one place.
//
//   fieldShape(RecordKind::Payload, <row of "users">)      FieldShape::List
//   fieldShape(RecordKind::Envelope, <row of "payload">)   FieldShape::Object
//   fieldIsAssessed(RecordKind::User, <row of "name">)     false
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "records/json_scanner.h"

namespace capacity::records {

// The records of the input.
enum class RecordKind { Envelope, Payload, User, Template, RoleCount, Holiday };

// The JSON value a field holds (besides null, which every field takes).
enum class FieldShape : uint8_t {
  Scalar,    // a number, text or truth value: null leaves it as it is
  Optional,  // a number that null makes absent (a template's parent id)
  List,    // an array: a later list sets the length and decodes over the earlier elements
  Object,  // an object: a later one decodes over the earlier members
};

struct FieldFacts {
  json::KeyName key;
  FieldShape shape;
  bool assessed;  // false: checked, but left at zero by Keep::AssessedOnly
};

// The fields of a record, in the order of its key table's rows; a field's
// index is its row.
std::span<const FieldFacts> recordFields(RecordKind record);

// The keys alone, in the same order.
std::span<const json::KeyName> fieldKeys(RecordKind record);

// The row whose key is `name` (lowercase, as in the table), or -1.
int fieldRow(RecordKind record, std::string_view name);

FieldShape fieldShape(RecordKind record, int field);
bool fieldIsAssessed(RecordKind record, int field);

}  // namespace capacity::records

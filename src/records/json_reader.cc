// The input records decoded from JSON values. Bytes, escapes, numbers and
// nesting are the scanner's (json_scanner.h); this file knows the records:
// which key fills which field, the merge rules for repeated keys and null,
// and what Keep::AssessedOnly leaves out.
#include "records/json_reader.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

#include "io/fd_io.h"
#include "records/decode_trace.h"
#include "records/json_scanner.h"

namespace capacity::records {
namespace {

struct Decoder {
  json::Scanner s;
  bool keepAll = true;              // false: fields outside the assessment are checked, not stored
  std::vector<int64_t> intScratch;  // elements of the integer list being read
  DecodeTrace* trace = nullptr;     // capacity_check's places and notes; the tool has none
};

// --- Tracing ----------------------------------------------------------------
// Only with a trace: where values stand and under which pointer. None of it
// decides anything; each hook sits beside the step it describes.

json::Position here(Decoder& d) { return json::positionOf(d.s, json::offsetOf(d.s, d.s.in.pos)); }

template <class T>
constexpr bool kTracedList = std::is_same_v<T, ShiftTemplate> || std::is_same_v<T, Holiday> ||
                             std::is_same_v<T, User>;

// Element `index` of a list of T starts at pos (null gives an all-zero one).
template <class T>
void traceElement(Decoder& d, size_t index, bool isNull) {
  DecodeTrace& t = *d.trace;
  enterIndex(t, index);
  const json::Position at = here(d);
  if constexpr (std::is_same_v<T, User>) {
    if (t.users.size() == index) {
      t.users.push_back(at);
    } else {
      if (t.users.size() < index) t.users.resize(index);
      t.users[index] = at;
    }
  } else if constexpr (std::is_same_v<T, ShiftTemplate> || std::is_same_v<T, Holiday>) {
    std::vector<RecordSpots>& spots = std::is_same_v<T, ShiftTemplate> ? t.templates : t.holidays;
    if (spots.size() <= index) spots.resize(index + 1);
    if (isNull) spots[index] = RecordSpots{};
    spots[index].element = at;
    (std::is_same_v<T, ShiftTemplate> ? t.currentTemplate : t.currentHoliday) = index;
  }
}

// A list of T ended with `count` elements (0 after null).
template <class T>
void traceListEnd(Decoder& d, size_t count) {
  DecodeTrace& t = *d.trace;
  if constexpr (std::is_same_v<T, User>) {
    t.users.resize(count);
  } else if constexpr (std::is_same_v<T, ShiftTemplate>) {
    t.templates.resize(count);
  } else if constexpr (std::is_same_v<T, Holiday>) {
    t.holidays.resize(count);
  }
}

template <class Record>
constexpr RecordKind kindOf() {
  if constexpr (std::is_same_v<Record, InputEnvelope>) return RecordKind::Envelope;
  if constexpr (std::is_same_v<Record, Payload>) return RecordKind::Payload;
  if constexpr (std::is_same_v<Record, ShiftTemplate>) return RecordKind::Template;
  if constexpr (std::is_same_v<Record, Holiday>) return RecordKind::Holiday;
  if constexpr (std::is_same_v<Record, RoleCount>) return RecordKind::RoleCount;
  return RecordKind::User;  // User, and a user of the roster
}

// The spots of the record being decoded, for the records that keep them.
template <class Record>
RecordSpots* spotsOf(DecodeTrace& t) {
  if constexpr (std::is_same_v<Record, InputEnvelope>) return &t.envelope;
  if constexpr (std::is_same_v<Record, Payload>) return &t.payload;
  if constexpr (std::is_same_v<Record, ShiftTemplate>) return &t.templates[t.currentTemplate];
  if constexpr (std::is_same_v<Record, Holiday>) return &t.holidays[t.currentHoliday];
  return nullptr;
}

// Each decoding function starts with pos at the value's first byte
// (whitespace already skipped) and leaves it just past the value. A value of
// the wrong JSON type fails the decode just as a syntax error does.

inline bool atNull(const Decoder& d) { return *d.s.in.pos == 'n'; }

// null leaves a number, a text or a truth value as it is.
bool decodeInt(Decoder& d, int64_t& field) {
  if (atNull(d)) return json::consumeNull(d.s);
  return json::readInteger(d.s, field);
}

// null makes the optional integer absent.
bool decodeOptionalInt(Decoder& d, std::optional<int64_t>& field) {
  if (atNull(d)) {
    field.reset();
    return json::consumeNull(d.s);
  }
  int64_t v = 0;
  if (!json::readInteger(d.s, v)) return false;
  field = v;
  return true;
}

bool decodeDouble(Decoder& d, double& field) {
  if (atNull(d)) return json::consumeNull(d.s);
  return json::readDouble(d.s, field);
}

bool decodeBool(Decoder& d, bool& field) {
  switch (*d.s.in.pos) {
    case 'n': return json::consumeNull(d.s);
    case 't': field = true; return json::consumeLiteral(d.s, "true", 4);
    case 'f': field = false; return json::consumeLiteral(d.s, "false", 5);
    default: return json::failType(d.s, json::Expected::Bool);
  }
}

bool decodeText(Decoder& d, std::string& field) {
  if (atNull(d)) return json::consumeNull(d.s);
  if (*d.s.in.pos != '"') return json::failType(d.s, json::Expected::Text);
  ++d.s.in.pos;
  field.clear();
  json::TextSink sink{field};
  return json::lexString(d.s, sink);
}

// A list of records: null empties it; an array sets its length and decodes
// each element over the element already at that place (new places start
// zero), so an object element keeps the members it leaves out. A null element
// is an all-zero record, over an earlier element too.
template <class T, class DecodeElement>
bool decodeList(Decoder& d, std::vector<T>& list, DecodeElement decodeElement) {
  if (atNull(d)) {
    list.clear();
    if (d.trace != nullptr) [[unlikely]] traceListEnd<T>(d, 0);
    return json::consumeNull(d.s);
  }
  size_t count = 0;
  // Element `count` starts at pos: a new place starts zero, null makes an
  // earlier one zero.
  const auto place = [&] {
    if (count == list.size()) {
      list.emplace_back();
    } else if (atNull(d)) {
      list[count] = T{};
    }
  };
  bool ok = false;
  if (d.trace == nullptr) [[likely]] {
    ok = json::forEachItem<'['>(d.s, [&] {
      place();
      if (!decodeElement(d, list[count])) return false;
      ++count;
      return true;
    });
  } else {
    // The same steps, each element under its index in the trace.
    ok = json::forEachItem<'['>(d.s, [&] {
      place();
      traceElement<T>(d, count, atNull(d));
      if (!decodeElement(d, list[count])) return false;
      leave(*d.trace);
      ++count;
      return true;
    });
  }
  if (!ok) return false;
  list.resize(count);
  if (d.trace != nullptr) [[unlikely]] traceListEnd<T>(d, count);
  return true;
}

// Reads an integer list into d.intScratch; element i starts from earlier[i]
// (a null element keeps it, as null keeps any number). wasNull is set when
// the value is null.
bool gatherIntList(Decoder& d, const int64_t* earlier, size_t earlierSize, bool& wasNull) {
  wasNull = atNull(d);
  if (wasNull) return json::consumeNull(d.s);
  std::vector<int64_t>& values = d.intScratch;
  values.clear();
  return json::forEachItem<'['>(d.s, [&] {
    const size_t i = values.size();
    int64_t v = i < earlierSize ? earlier[i] : 0;
    if (!decodeInt(d, v)) {
      // The failing element's index completes the trace's pointer; the
      // elements that decode need none.
      if (d.trace != nullptr) enterIndex(*d.trace, i);
      return false;
    }
    values.push_back(v);
    return true;
  });
}

// Same rules as decodeList; the elements are gathered first so that the list
// gets its final size in one step instead of growing element by element.
bool decodeIntList(Decoder& d, std::vector<int64_t>& list) {
  bool wasNull = false;
  if (!gatherIntList(d, list.data(), list.size(), wasNull)) return false;
  if (wasNull) {
    list.clear();
  } else {
    list.assign(d.intScratch.begin(), d.intScratch.end());
  }
  return true;
}

// Fields that are not stored get the same checks, with nothing kept.
bool checkText(Decoder& d) {
  if (atNull(d)) return json::consumeNull(d.s);
  if (*d.s.in.pos != '"') return json::failType(d.s, json::Expected::Text);
  return json::skipString(d.s);
}

bool checkInt(Decoder& d) {
  int64_t unused = 0;
  return decodeInt(d, unused);
}

bool checkIntList(Decoder& d) {
  bool wasNull = false;
  return gatherIntList(d, nullptr, 0, wasNull);
}

// ---------------------------------------------------------------------------
// Key tables. Each row binds one key to the decoder of the field it fills,
// with the facts about the field (records/fields.h) carried by the decoder:
// the shape of the value it reads and whether the run uses the field. The
// rows of a record are its table, in document order of a typical input (the
// scanner tries the row after the previous member's first).

// How a field of Record is decoded, and what that says about the field.
template <class R>
struct Decode {
  using Record = R;
  FieldShape shape;
  bool assessed;
  bool (*run)(Decoder&, R&);
};

template <class Record>
struct Field {
  json::KeyName key;
  Decode<Record> decode;
  // With a trace: where the key is kept as last written, for pointers.
  std::string DecodeTrace::*writtenKey = nullptr;
};

constexpr json::KeyName key(const auto& text) { return json::keyName(text); }

template <class Member>
struct MemberOf;
template <class R, class T>
struct MemberOf<T R::*> {
  using Record = R;
};
template <auto M>
using RecordOf = typename MemberOf<decltype(M)>::Record;

// Decoders of one field, by the field's type.
template <auto M>
bool readInteger(Decoder& d, RecordOf<M>& r) { return decodeInt(d, r.*M); }
template <auto M>
bool readOptionalInteger(Decoder& d, RecordOf<M>& r) { return decodeOptionalInt(d, r.*M); }
template <auto M>
bool readNumber(Decoder& d, RecordOf<M>& r) { return decodeDouble(d, r.*M); }
template <auto M>
bool readTruth(Decoder& d, RecordOf<M>& r) { return decodeBool(d, r.*M); }
template <auto M>
bool readText(Decoder& d, RecordOf<M>& r) { return decodeText(d, r.*M); }
template <auto M>
bool readIntegers(Decoder& d, RecordOf<M>& r) { return decodeIntList(d, r.*M); }
template <auto M, auto DecodeElement>
bool readList(Decoder& d, RecordOf<M>& r) { return decodeList(d, r.*M, DecodeElement); }
template <auto M, auto DecodeRecord>
bool readObject(Decoder& d, RecordOf<M>& r) { return DecodeRecord(d, r.*M); }

template <auto M>
constexpr Decode<RecordOf<M>> integer{FieldShape::Scalar, true, readInteger<M>};
template <auto M>
constexpr Decode<RecordOf<M>> optionalInteger{FieldShape::Scalar, true, readOptionalInteger<M>};
template <auto M>
constexpr Decode<RecordOf<M>> number{FieldShape::Scalar, true, readNumber<M>};
template <auto M>
constexpr Decode<RecordOf<M>> truth{FieldShape::Scalar, true, readTruth<M>};
template <auto M>
constexpr Decode<RecordOf<M>> text{FieldShape::Scalar, true, readText<M>};
template <auto M>
constexpr Decode<RecordOf<M>> integers{FieldShape::List, true, readIntegers<M>};
template <auto M, auto DecodeElement>
constexpr Decode<RecordOf<M>> list{FieldShape::List, true, readList<M, DecodeElement>};
template <auto M, auto DecodeRecord>
constexpr Decode<RecordOf<M>> object{FieldShape::Object, true, readObject<M, DecodeRecord>};

// A field the assessment never reads: stored with Keep::AllFields, only
// checked with Keep::AssessedOnly.
template <const auto& Stored, auto Checked>
using StoredRecord = typename std::remove_cvref_t<decltype(Stored)>::Record;
template <const auto& Stored, auto Checked>
bool readUnassessed(Decoder& d, StoredRecord<Stored, Checked>& r) {
  return d.keepAll ? Stored.run(d, r) : Checked(d);
}
template <const auto& Stored, auto Checked>
constexpr Decode<StoredRecord<Stored, Checked>> unassessed{Stored.shape, false,
                                                           readUnassessed<Stored, Checked>};

// A record: null leaves it as it is; an object is decoded member by member
// over its current values. Values under keys that name no field are skipped.
template <class Record, size_t N>
bool decodeRecordTraced(Decoder& d, const Field<Record> (&fields)[N], Record& r);

template <class Record, size_t N>
bool decodeRecord(Decoder& d, const Field<Record> (&fields)[N], Record& r) {
  if (atNull(d)) return json::consumeNull(d.s);
  if (d.trace != nullptr) [[unlikely]] return decodeRecordTraced(d, fields, r);
  return json::forEachMember(d.s, fields, [&](int row) {
    return row == json::kNoKey ? json::skipValue(d.s) : fields[row].decode.run(d, r);
  });
}

// decodeRecord with a trace: the same members decoded the same way, with
// every key kept as written, its place and pointer noted, unknown keys and
// fields given twice noted.
template <class Record, size_t N>
bool decodeRecordTraced(Decoder& d, const Field<Record> (&fields)[N], Record& r) {
  DecodeTrace& t = *d.trace;
  constexpr RecordKind kind = kindOf<Record>();
  RecordSpots* spots = spotsOf<Record>(t);
  if (spots != nullptr) {
    spots->element = here(d);
    spots->field.resize(N);
  }
  std::array<bool, N> given{};
  std::array<json::Position, N> givenAt{};
  std::array<std::string, N> givenKey{};
  json::MemberKey& key = t.key;
  return json::forEachMember<true>(
      d.s, fields,
      [&](int row) {
        enterKey(t, key.text);
        bool ok = false;
        if (row == json::kNoKey) {
          t.notes.push_back({NoteKind::UnknownKey, kind, -1, key.at, currentPointer(t), key.text,
                             {}, {}});
          ok = json::skipValue(d.s);
        } else {
          const size_t f = static_cast<size_t>(row);
          if (given[f]) {
            t.notes.push_back({NoteKind::RepeatedField, kind, row, key.at, currentPointer(t),
                               key.text, givenAt[f],
                               givenKey[f].empty() ? std::string(fields[f].key.text,
                                                                 fields[f].key.length)
                                                   : givenKey[f]});
          }
          given[f] = true;
          givenAt[f] = key.at;
          const std::string_view canonical(fields[f].key.text, fields[f].key.length);
          if (key.text == canonical) {
            givenKey[f].clear();  // written as the field's own key
          } else {
            givenKey[f] = key.text;
          }
          if (spots != nullptr) spots->field[f] = here(d);
          if (fields[f].writtenKey != nullptr) t.*fields[f].writtenKey = key.text;
          ok = fields[f].decode.run(d, r);
        }
        if (!ok) return false;
        leave(t);
        return true;
      },
      &key);
}

template <class A, size_t N, class B, size_t M>
constexpr bool sameFacts(const A (&a)[N], const B (&b)[M]) {
  if (N != M) return false;
  for (size_t i = 0; i < N; ++i) {
    if (a[i].key.length != b[i].key.length || a[i].decode.shape != b[i].decode.shape ||
        a[i].decode.assessed != b[i].decode.assessed) {
      return false;
    }
    for (size_t j = 0; j < json::kMaxKeyLength; ++j) {
      if (a[i].key.text[j] != b[i].key.text[j]) return false;
    }
  }
  return true;
}

// ---------------------------------------------------------------------------
// The records.

constexpr Field<RoleCount> kRoleCountFields[] = {
    {key("role_id"), integer<&RoleCount::RoleID>},
    {key("count"), integer<&RoleCount::Count>},
};

bool decodeRoleCount(Decoder& d, RoleCount& r) { return decodeRecord(d, kRoleCountFields, r); }

constexpr Field<User> kUserFields[] = {
    {key("user_id"), unassessed<integer<&User::UserID>, checkInt>},
    {key("name"), unassessed<text<&User::Name>, checkText>},
    {key("roles"), integers<&User::Roles>},
    {key("required_hours_per_week"), number<&User::RequiredHoursPerWeek>},
};

bool decodeUser(Decoder& d, User& u) { return decodeRecord(d, kUserFields, u); }

// A user appended to the roster (Keep::AssessedOnly): the same keys and
// checks as kUserFields, with the roles and hours going to the roster's last
// user and nothing else kept.
bool rosterRoles(Decoder& d, UserRoster& r) {
  // The user's roles so far are the tail of the pool.
  const size_t begin = rolesBegin(r, r.hours.size() - 1);
  bool wasNull = false;
  if (!gatherIntList(d, r.roles.data() + begin, r.roles.size() - begin, wasNull)) return false;
  r.roles.resize(begin);
  if (!wasNull) r.roles.insert(r.roles.end(), d.intScratch.begin(), d.intScratch.end());
  r.rolesEnd.back() = r.roles.size();
  return true;
}

bool rosterHours(Decoder& d, UserRoster& r) { return decodeDouble(d, r.hours.back()); }

template <auto Check>
bool checked(Decoder& d, UserRoster&) { return Check(d); }

constexpr Field<UserRoster> kRosterUserFields[] = {
    {key("user_id"), {FieldShape::Scalar, false, checked<checkInt>}},
    {key("name"), {FieldShape::Scalar, false, checked<checkText>}},
    {key("roles"), {FieldShape::List, true, rosterRoles}},
    {key("required_hours_per_week"), {FieldShape::Scalar, true, rosterHours}},
};
static_assert(sameFacts(kUserFields, kRosterUserFields),
              "a roster user has a user's keys, shapes and assessed fields");

bool decodeRosterUser(Decoder& d, UserRoster& r) {
  r.hours.push_back(0);
  r.rolesEnd.push_back(r.roles.size());
  return decodeRecord(d, kRosterUserFields, r);
}

// The "users" list when only the assessed fields are kept. Into the roster
// while nothing has been decoded before; a later list, which must be decoded
// over the earlier elements, moves the roster into Users and goes there.
bool decodeUsers(Decoder& d, Payload& pl) {
  UserRoster& r = pl.Roster;
  if (d.keepAll || !pl.Users.empty() || !r.hours.empty()) {
    if (!r.hours.empty()) {
      for (size_t i = 0; i < rosterSize(r); ++i) {
        User u;
        const std::span<const int64_t> roles = rolesOf(r, i);
        u.Roles.assign(roles.begin(), roles.end());
        u.RequiredHoursPerWeek = r.hours[i];
        pl.Users.push_back(std::move(u));
      }
      r = UserRoster{};
    }
    return decodeList(d, pl.Users, decodeUser);
  }
  if (atNull(d)) return json::consumeNull(d.s);  // the list was empty already
  if (d.trace == nullptr) [[likely]] {
    return json::forEachItem<'['>(d.s, [&] { return decodeRosterUser(d, r); });
  }
  // The same steps, each user under its index in the trace.
  size_t count = 0;
  const bool ok = json::forEachItem<'['>(d.s, [&] {
    traceElement<User>(d, count, atNull(d));
    if (!decodeRosterUser(d, r)) return false;
    leave(*d.trace);
    ++count;
    return true;
  });
  if (ok) traceListEnd<User>(d, count);
  return ok;
}

constexpr Field<ShiftTemplate> kTemplateFields[] = {
    {key("zst_id"), integer<&ShiftTemplate::ZstID>},
    {key("zst_name"), text<&ShiftTemplate::ZstName>},
    {key("zst_start_time"), text<&ShiftTemplate::ZstStartTime>},
    {key("zst_end_time"), text<&ShiftTemplate::ZstEndTime>},
    {key("zst_day_mask"), integer<&ShiftTemplate::ZstDayMask>},
    {key("zst_min_workers"), integer<&ShiftTemplate::ZstMinWorkers>},
    {key("zst_max_workers"), unassessed<integer<&ShiftTemplate::ZstMaxWorkers>, checkInt>},
    {key("zst_holiday_mode"), truth<&ShiftTemplate::ZstHolidayMode>},
    {key("zst_priority"), unassessed<integer<&ShiftTemplate::ZstPriority>, checkInt>},
    {key("zst_parent_template_id"), optionalInteger<&ShiftTemplate::ZstParentTemplateID>},
    {key("holiday_ids"), integers<&ShiftTemplate::HolidayIds>},
    {key("department_ids"), unassessed<integers<&ShiftTemplate::DepartmentIds>, checkIntList>},
    {key("zst_must_have_roles"), list<&ShiftTemplate::MustHaveRoles, decodeRoleCount>},
    {key("zst_nice_to_have_roles"), list<&ShiftTemplate::NiceToHaveRoles, decodeRoleCount>},
};

bool decodeTemplate(Decoder& d, ShiftTemplate& t) { return decodeRecord(d, kTemplateFields, t); }

constexpr Field<Holiday> kHolidayFields[] = {
    {key("id"), integer<&Holiday::ID>},
    {key("calculation_type"), text<&Holiday::CalculationType>},
    {key("month"), integer<&Holiday::Month>},
    {key("day"), integer<&Holiday::Day>},
    {key("easter_offset"), integer<&Holiday::EasterOffset>},
};

bool decodeHoliday(Decoder& d, Holiday& h) { return decodeRecord(d, kHolidayFields, h); }

constexpr Field<Payload> kPayloadFields[] = {
    {key("department_id"), unassessed<integer<&Payload::DepartmentID>, checkInt>},
    {key("year"), integer<&Payload::Year>},
    {key("month"), integer<&Payload::Month>},
    {key("users"), {FieldShape::List, true, decodeUsers}, &DecodeTrace::usersKey},
    {key("shift_templates"), list<&Payload::ShiftTemplates, decodeTemplate>,
     &DecodeTrace::templatesKey},
    {key("holidays"), list<&Payload::Holidays, decodeHoliday>, &DecodeTrace::holidaysKey},
};

bool decodePayload(Decoder& d, Payload& pl) { return decodeRecord(d, kPayloadFields, pl); }

constexpr Field<InputEnvelope> kEnvelopeFields[] = {
    {key("user_id"), unassessed<integer<&InputEnvelope::UserID>, checkInt>},
    {key("payload"), object<&InputEnvelope::Payload, decodePayload>, &DecodeTrace::payloadKey},
};

// The number of members of an aggregate: the most initializers it takes.
// Only ever asked in an unevaluated context, so the conversion needs no body.
struct AnyMember {
  template <class T>
  operator T() const;
};
template <class T, class... Given>
constexpr size_t memberCount() {
  if constexpr (requires { T{Given{}..., AnyMember{}}; }) {
    return memberCount<T, Given..., AnyMember>();
  } else {
    return sizeof...(Given);
  }
}

// A member added to a record needs its row: the compiler counts both.
static_assert(memberCount<RoleCount>() == std::size(kRoleCountFields));
static_assert(memberCount<User>() == std::size(kUserFields));
static_assert(memberCount<ShiftTemplate>() == std::size(kTemplateFields));
static_assert(memberCount<Holiday>() == std::size(kHolidayFields));
static_assert(memberCount<Payload>() == std::size(kPayloadFields) + 1,
              "a payload has a row per member, but Roster, which \"users\" also fills");
static_assert(memberCount<InputEnvelope>() == std::size(kEnvelopeFields));

template <class Row, size_t N>
constexpr std::array<FieldFacts, N> factsOf(const Row (&rows)[N]) {
  std::array<FieldFacts, N> facts{};
  for (size_t i = 0; i < N; ++i) facts[i] = {rows[i].key, rows[i].decode.shape, rows[i].decode.assessed};
  return facts;
}

template <size_t N>
constexpr std::array<json::KeyName, N> keysOf(const std::array<FieldFacts, N>& facts) {
  std::array<json::KeyName, N> keys{};
  for (size_t i = 0; i < N; ++i) keys[i] = facts[i].key;
  return keys;
}

constexpr auto kEnvelopeFacts = factsOf(kEnvelopeFields);
constexpr auto kPayloadFacts = factsOf(kPayloadFields);
constexpr auto kUserFacts = factsOf(kUserFields);
constexpr auto kTemplateFacts = factsOf(kTemplateFields);
constexpr auto kRoleCountFacts = factsOf(kRoleCountFields);
constexpr auto kHolidayFacts = factsOf(kHolidayFields);

constexpr auto kEnvelopeKeys = keysOf(kEnvelopeFacts);
constexpr auto kPayloadKeys = keysOf(kPayloadFacts);
constexpr auto kUserKeys = keysOf(kUserFacts);
constexpr auto kTemplateKeys = keysOf(kTemplateFacts);
constexpr auto kRoleCountKeys = keysOf(kRoleCountFacts);
constexpr auto kHolidayKeys = keysOf(kHolidayFacts);

// A traced decode starts each kept key at its row's key.
void startWrittenKeys(DecodeTrace& trace) {
  for (const auto& row : kEnvelopeFields) {
    if (row.writtenKey != nullptr) trace.*row.writtenKey = std::string(row.key.text, row.key.length);
  }
  for (const auto& row : kPayloadFields) {
    if (row.writtenKey != nullptr) trace.*row.writtenKey = std::string(row.key.text, row.key.length);
  }
}

// Reads the first value and stops right after it: an object, or null.
DecodeOutcome decodeFirstValue(Decoder& d, InputEnvelope& out, json::Error* failure) {
  out = InputEnvelope{};
  const int c = json::skipSpace(d.s);
  if (d.trace != nullptr && c >= 0) d.trace->document = here(d);
  bool ok = false;
  if (c < 0) {
    if (!d.s.in.readError) return DecodeOutcome::NoInput;
    json::fail(d.s, json::ErrorKind::ReadError);
  } else if (c == 'n') {
    ok = json::consumeNull(d.s);
  } else if (c == '{') {
    ok = decodeRecord(d, kEnvelopeFields, out);
  } else {
    json::failType(d.s, json::Expected::ObjectOrNull);
  }
  if (ok) return DecodeOutcome::Decoded;
  if (failure != nullptr) *failure = d.s.error;
  return DecodeOutcome::Failed;
}

}  // namespace

std::span<const FieldFacts> recordFields(RecordKind record) {
  switch (record) {
    case RecordKind::Envelope: return kEnvelopeFacts;
    case RecordKind::Payload: return kPayloadFacts;
    case RecordKind::User: return kUserFacts;
    case RecordKind::Template: return kTemplateFacts;
    case RecordKind::RoleCount: return kRoleCountFacts;
    case RecordKind::Holiday: return kHolidayFacts;
  }
  return {};
}

std::span<const json::KeyName> fieldKeys(RecordKind record) {
  switch (record) {
    case RecordKind::Envelope: return kEnvelopeKeys;
    case RecordKind::Payload: return kPayloadKeys;
    case RecordKind::User: return kUserKeys;
    case RecordKind::Template: return kTemplateKeys;
    case RecordKind::RoleCount: return kRoleCountKeys;
    case RecordKind::Holiday: return kHolidayKeys;
  }
  return {};
}

int fieldRow(RecordKind record, std::string_view name) {
  const std::span<const json::KeyName> keys = fieldKeys(record);
  for (size_t i = 0; i < keys.size(); ++i) {
    if (std::string_view(keys[i].text, keys[i].length) == name) return static_cast<int>(i);
  }
  return -1;
}

FieldShape fieldShape(RecordKind record, int field) {
  return recordFields(record)[static_cast<size_t>(field)].shape;
}

bool fieldIsAssessed(RecordKind record, int field) {
  return recordFields(record)[static_cast<size_t>(field)].assessed;
}

namespace {

std::string& nextSegment(DecodeTrace& trace) {
  if (trace.depth == trace.path.size()) trace.path.emplace_back();
  std::string& segment = trace.path[trace.depth++];
  segment.clear();
  return segment;
}

}  // namespace

void enterIndex(DecodeTrace& trace, size_t index) { nextSegment(trace) += std::to_string(index); }

void enterKey(DecodeTrace& trace, std::string_view key) {
  std::string& out = nextSegment(trace);
  for (const char c : key) {
    if (c == '~') {
      out += "~0";
    } else if (c == '/') {
      out += "~1";
    } else {
      out += c;
    }
  }
}

std::string currentPointer(const DecodeTrace& trace) {
  std::string out;
  for (size_t i = 0; i < trace.depth; ++i) {
    out += '/';
    out += trace.path[i];
  }
  return out;
}

DecodeOutcome decodeEnvelopeTraced(const ByteSource& source, InputEnvelope& out,
                                   DecodeTrace& trace, json::Error& failure) {
  Decoder d;
  d.keepAll = false;
  d.trace = &trace;
  startWrittenKeys(trace);
  json::startStreaming(d.s, source);
  d.s.in.track = &trace.track;
  const DecodeOutcome outcome = decodeFirstValue(d, out, &failure);
  if (outcome == DecodeOutcome::Decoded && json::skipSpace(d.s) >= 0) trace.trailing = here(d);
  if (outcome == DecodeOutcome::Failed) {
    // The failure's place, while its bytes are still at hand.
    trace.failedAt = json::positionOf(d.s, failure.offset);
  }
  return outcome;
}

DecodeOutcome decodeEnvelope(const ByteSource& source, InputEnvelope& out, Keep keep,
                             json::Error* failure) {
  Decoder d;
  d.keepAll = keep == Keep::AllFields;
  json::startStreaming(d.s, source);
  return decodeFirstValue(d, out, failure);
}

DecodeOutcome decodeEnvelopeFromFd(int fd, InputEnvelope& out, Keep keep, json::Error* failure) {
  const ByteSource source = [fd](char* buf, size_t n) { return io::readSome(fd, buf, n); };
  return decodeEnvelope(source, out, keep, failure);
}

DecodeOutcome decodeEnvelopeFromBytes(std::string_view bytes, InputEnvelope& out, Keep keep,
                                      json::Error* failure) {
  Decoder d;
  d.keepAll = keep == Keep::AllFields;
  json::startInMemory(d.s, bytes);
  return decodeFirstValue(d, out, failure);
}

}  // namespace capacity::records

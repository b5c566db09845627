// The input records decoded from JSON values. Bytes, escapes, numbers and
// nesting are the scanner's (json_scanner.h); this file knows the records:
// which key fills which field, the merge rules for repeated keys and null,
// and what Keep::AssessedOnly leaves out. Every decoding step is written
// once, for a trace policy (trace_policy.h): the tool decodes with NoTrace,
// capacity_check with Traced.
#include "records/json_reader.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

#include "records/decode_trace.h"
#include "records/field_decoding.h"
#include "records/json_scanner.h"
#include "records/trace_policy.h"

namespace capacity::records {
namespace {

using namespace decoding;  // the decoders of field_decoding.h name each row's decoder

// ---------------------------------------------------------------------------
// The records.

template <class Trace>
bool decodeRoleCount(Decoder<Trace>& d, RoleCount& r);
template <class Trace>
constexpr Field<Trace, RoleCount> kRoleCountFields[] = {
    {key("role_id"), integer<Trace, &RoleCount::RoleID>},
    {key("count"), integer<Trace, &RoleCount::Count>},
};
template <class Trace>
bool decodeRoleCount(Decoder<Trace>& d, RoleCount& r) {
  return decodeRecord(d, kRoleCountFields<Trace>, r);
}

template <class Trace>
constexpr Field<Trace, User> kUserFields[] = {
    {key("user_id"), unassessed<Trace, integer<Trace, &User::UserID>, checkInt<Trace>>},
    {key("name"), unassessed<Trace, text<Trace, &User::Name>, checkText<Trace>>},
    {key("roles"), integers<Trace, &User::Roles>},
    {key("required_hours_per_week"), number<Trace, &User::RequiredHoursPerWeek>},
};
template <class Trace>
bool decodeUser(Decoder<Trace>& d, User& u) { return decodeRecord(d, kUserFields<Trace>, u); }

// A user appended to the roster (Keep::AssessedOnly): the same keys and
// checks as kUserFields, with the roles and hours going to the roster's last
// user and nothing else kept.
template <class Trace>
bool rosterRoles(Decoder<Trace>& d, UserRoster& r) {
  // The user's roles so far are the tail of the pool.
  const size_t begin = rolesBegin(r, rosterSize(r) - 1);
  bool wasNull = false;
  if (!gatherIntList(d, r.roles.data() + begin, r.roles.size() - begin, wasNull)) return false;
  r.roles.resize(begin);
  if (!wasNull) r.roles.insert(r.roles.end(), d.intScratch.begin(), d.intScratch.end());
  r.rolesEnd.back() = r.roles.size();
  return true;
}

template <class Trace>
bool rosterHours(Decoder<Trace>& d, UserRoster& r) { return decodeDouble(d, r.hours.back()); }

template <class Trace, auto Check>
bool checked(Decoder<Trace>& d, UserRoster&) { return Check(d); }

template <class Trace>
constexpr Field<Trace, UserRoster> kRosterUserFields[] = {
    {key("user_id"), {FieldShape::Scalar, false, checked<Trace, checkInt<Trace>>}},
    {key("name"), {FieldShape::Scalar, false, checked<Trace, checkText<Trace>>}},
    {key("roles"), {FieldShape::List, true, rosterRoles<Trace>}},
    {key("required_hours_per_week"), {FieldShape::Scalar, true, rosterHours<Trace>}},
};
static_assert(sameFacts(kUserFields<NoTrace>, kRosterUserFields<NoTrace>),
              "a roster user has a user's keys, shapes and assessed fields");

template <class Trace>
bool decodeRosterUser(Decoder<Trace>& d, UserRoster& r) {
  addRosterUser(r, {}, 0);
  return decodeRecord(d, kRosterUserFields<Trace>, r);
}

// The roster's users moved into Users, in order.
void moveRosterToUsers(Payload& pl) {
  UserRoster& r = pl.Roster;
  for (size_t i = 0; i < rosterSize(r); ++i) {
    User u;
    const std::span<const int64_t> roles = rolesOf(r, i);
    u.Roles.assign(roles.begin(), roles.end());
    u.RequiredHoursPerWeek = r.hours[i];
    pl.Users.push_back(std::move(u));
  }
  r = UserRoster{};
}

// The "users" list when only the assessed fields are kept. Into the roster
// while nothing has been decoded before; a later list, which must be decoded
// over the earlier elements, moves the roster into Users and goes there.
template <class Trace>
bool decodeUsers(Decoder<Trace>& d, Payload& pl) {
  UserRoster& r = pl.Roster;
  if (d.keepAll || !pl.Users.empty() || rosterSize(r) != 0) {
    moveRosterToUsers(pl);
    return decodeList(d, pl.Users, decodeUser<Trace>);
  }
  if (d.s.atNull()) return d.s.readNull();  // the list was empty already
  size_t count = 0;
  const bool ok = d.s.template forEachItem<'['>([&] {
    d.trace.template element<User>(d.s, count, d.s.atNull());
    if (!decodeRosterUser(d, r)) return false;
    d.trace.leave();
    ++count;
    return true;
  });
  if (ok) d.trace.template listEnd<User>(count);
  return ok;
}

template <class Trace>
constexpr Field<Trace, ShiftTemplate> kTemplateFields[] = {
    {key("zst_id"), integer<Trace, &ShiftTemplate::ZstID>},
    {key("zst_name"), text<Trace, &ShiftTemplate::ZstName>},
    {key("zst_start_time"), text<Trace, &ShiftTemplate::ZstStartTime>},
    {key("zst_end_time"), text<Trace, &ShiftTemplate::ZstEndTime>},
    {key("zst_day_mask"), integer<Trace, &ShiftTemplate::ZstDayMask>},
    {key("zst_min_workers"), integer<Trace, &ShiftTemplate::ZstMinWorkers>},
    {key("zst_max_workers"),
     unassessed<Trace, integer<Trace, &ShiftTemplate::ZstMaxWorkers>, checkInt<Trace>>},
    {key("zst_holiday_mode"), truth<Trace, &ShiftTemplate::ZstHolidayMode>},
    {key("zst_priority"),
     unassessed<Trace, integer<Trace, &ShiftTemplate::ZstPriority>, checkInt<Trace>>},
    {key("zst_parent_template_id"), optionalInteger<Trace, &ShiftTemplate::ZstParentTemplateID>},
    {key("holiday_ids"), integers<Trace, &ShiftTemplate::HolidayIds>},
    {key("department_ids"),
     unassessed<Trace, integers<Trace, &ShiftTemplate::DepartmentIds>, checkIntList<Trace>>},
    {key("zst_must_have_roles"),
     list<Trace, &ShiftTemplate::MustHaveRoles, decodeRoleCount<Trace>>},
    {key("zst_nice_to_have_roles"),
     list<Trace, &ShiftTemplate::NiceToHaveRoles, decodeRoleCount<Trace>>},
};
template <class Trace>
bool decodeTemplate(Decoder<Trace>& d, ShiftTemplate& t) {
  return decodeRecord(d, kTemplateFields<Trace>, t);
}

template <class Trace>
constexpr Field<Trace, Holiday> kHolidayFields[] = {
    {key("id"), integer<Trace, &Holiday::ID>},
    {key("calculation_type"), text<Trace, &Holiday::CalculationType>},
    {key("month"), integer<Trace, &Holiday::Month>},
    {key("day"), integer<Trace, &Holiday::Day>},
    {key("easter_offset"), integer<Trace, &Holiday::EasterOffset>},
};
template <class Trace>
bool decodeHoliday(Decoder<Trace>& d, Holiday& h) {
  return decodeRecord(d, kHolidayFields<Trace>, h);
}

template <class Trace>
constexpr Field<Trace, Payload> kPayloadFields[] = {
    {key("department_id"), unassessed<Trace, integer<Trace, &Payload::DepartmentID>, checkInt<Trace>>},
    {key("year"), integer<Trace, &Payload::Year>},
    {key("month"), integer<Trace, &Payload::Month>},
    {key("users"), {FieldShape::List, true, decodeUsers<Trace>}, &DecodeTrace::usersKey},
    {key("shift_templates"), list<Trace, &Payload::ShiftTemplates, decodeTemplate<Trace>>,
     &DecodeTrace::templatesKey},
    {key("holidays"), list<Trace, &Payload::Holidays, decodeHoliday<Trace>>,
     &DecodeTrace::holidaysKey},
};
template <class Trace>
bool decodePayload(Decoder<Trace>& d, Payload& pl) {
  return decodeRecord(d, kPayloadFields<Trace>, pl);
}

template <class Trace>
constexpr Field<Trace, InputEnvelope> kEnvelopeFields[] = {
    {key("user_id"), unassessed<Trace, integer<Trace, &InputEnvelope::UserID>, checkInt<Trace>>},
    {key("payload"), object<Trace, &InputEnvelope::Payload, decodePayload<Trace>>,
     &DecodeTrace::payloadKey},
};

// ---------------------------------------------------------------------------
// The facts about fields, read from the rows (records/fields.h).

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
static_assert(memberCount<RoleCount>() == std::size(kRoleCountFields<NoTrace>));
static_assert(memberCount<User>() == std::size(kUserFields<NoTrace>));
static_assert(memberCount<ShiftTemplate>() == std::size(kTemplateFields<NoTrace>));
static_assert(memberCount<Holiday>() == std::size(kHolidayFields<NoTrace>));
static_assert(memberCount<Payload>() == std::size(kPayloadFields<NoTrace>) + 1,
              "a payload has a row per member, but Roster, which \"users\" also fills");
static_assert(memberCount<InputEnvelope>() == std::size(kEnvelopeFields<NoTrace>));

template <class Row, size_t N>
constexpr std::array<FieldFacts, N> factsOf(const Row (&rows)[N]) {
  std::array<FieldFacts, N> facts{};
  for (size_t i = 0; i < N; ++i) {
    facts[i] = {rows[i].key, rows[i].decode.shape, rows[i].decode.assessed};
  }
  return facts;
}

template <size_t N>
constexpr std::array<json::KeyName, N> keysOf(const std::array<FieldFacts, N>& facts) {
  std::array<json::KeyName, N> keys{};
  for (size_t i = 0; i < N; ++i) keys[i] = facts[i].key;
  return keys;
}

constexpr auto kEnvelopeFacts = factsOf(kEnvelopeFields<NoTrace>);
constexpr auto kPayloadFacts = factsOf(kPayloadFields<NoTrace>);
constexpr auto kUserFacts = factsOf(kUserFields<NoTrace>);
constexpr auto kTemplateFacts = factsOf(kTemplateFields<NoTrace>);
constexpr auto kRoleCountFacts = factsOf(kRoleCountFields<NoTrace>);
constexpr auto kHolidayFacts = factsOf(kHolidayFields<NoTrace>);

constexpr auto kEnvelopeKeys = keysOf(kEnvelopeFacts);
constexpr auto kPayloadKeys = keysOf(kPayloadFacts);
constexpr auto kUserKeys = keysOf(kUserFacts);
constexpr auto kTemplateKeys = keysOf(kTemplateFacts);
constexpr auto kRoleCountKeys = keysOf(kRoleCountFacts);
constexpr auto kHolidayKeys = keysOf(kHolidayFacts);

// A traced decode starts each kept key at its row's key.
void startWrittenKeys(DecodeTrace& trace) {
  const auto start = [&trace](const auto& rows) {
    for (const auto& row : rows) {
      if (row.writtenKey != nullptr) {
        trace.*row.writtenKey = std::string(row.key.text, row.key.length);
      }
    }
  };
  start(kEnvelopeFields<Traced>);
  start(kPayloadFields<Traced>);
}

// ---------------------------------------------------------------------------
// The document.

// Reads the first value and stops right after it: an object, or null.
template <class Trace>
DecodeOutcome decodeFirstValue(Decoder<Trace>& d, InputEnvelope& out, json::Error* failure) {
  out = InputEnvelope{};
  const int c = d.s.skipSpace();
  if (c >= 0) d.trace.document(d.s);
  bool ok = false;
  if (c < 0) {
    if (!d.s.readFailed()) return DecodeOutcome::NoInput;
    d.s.fail(json::ErrorKind::ReadError);
  } else if (c == 'n') {
    ok = d.s.readNull();
  } else if (c == '{') {
    ok = decodeRecord(d, kEnvelopeFields<Trace>, out);
  } else {
    d.s.failType(json::Expected::ObjectOrNull);
  }
  if (ok) return DecodeOutcome::Decoded;
  if (failure != nullptr) *failure = d.s.error();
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

DecodeOutcome decodeEnvelopeTraced(const ByteSource& source, InputEnvelope& out,
                                   DecodeTrace& trace, json::Error& failure) {
  Decoder<Traced> d;
  d.keepAll = false;
  d.trace.t = &trace;
  startWrittenKeys(trace);
  d.s.startStreaming(source);
  d.trace.start(d.s);
  const DecodeOutcome outcome = decodeFirstValue(d, out, &failure);
  if (outcome == DecodeOutcome::Decoded && d.s.skipSpace() >= 0) trace.trailing = d.s.position();
  if (outcome == DecodeOutcome::Failed) {
    // The failure's place, while its bytes are still at hand.
    trace.failedAt = d.s.positionOf(failure.offset);
  }
  return outcome;
}

DecodeOutcome decodeEnvelope(const ByteSource& source, InputEnvelope& out, Keep keep,
                             json::Error* failure) {
  Decoder<NoTrace> d;
  d.keepAll = keep == Keep::AllFields;
  d.s.startStreaming(source);
  return decodeFirstValue(d, out, failure);
}

DecodeOutcome decodeEnvelopeFromBytes(std::string_view bytes, InputEnvelope& out, Keep keep,
                                      json::Error* failure) {
  Decoder<NoTrace> d;
  d.keepAll = keep == Keep::AllFields;
  d.s.startInMemory(bytes);
  return decodeFirstValue(d, out, failure);
}

}  // namespace capacity::records

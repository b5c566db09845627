// The input records decoded from JSON values. Bytes, escapes, numbers and
// nesting are the scanner's (json_scanner.h); this file knows the records:
// which key fills which field, the merge rules for repeated keys and null,
// and what Keep::AssessedOnly leaves out.
#include "records/json_reader.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "io/fd_io.h"
#include "records/json_scanner.h"

namespace capacity::records {
namespace {

struct Decoder {
  json::Scanner s;
  bool keepAll = true;              // false: fields outside the assessment are checked, not stored
  std::vector<int64_t> intScratch;  // elements of the integer list being read
};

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
    return json::consumeNull(d.s);
  }
  size_t count = 0;
  const bool ok = json::forEachItem<'['>(d.s, [&] {
    if (count == list.size()) {
      list.emplace_back();
    } else if (atNull(d)) {
      list[count] = T{};
    }
    if (!decodeElement(d, list[count])) return false;
    ++count;
    return true;
  });
  if (!ok) return false;
  list.resize(count);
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
    if (!decodeInt(d, v)) return false;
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
// Key tables. Each row binds one key to the decoder of the field it fills;
// the rows of a record are its table, in document order of a typical input
// (the scanner tries the row after the previous member's first).

template <class Record>
struct Field {
  json::KeyName key;
  bool (*decode)(Decoder&, Record&);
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
bool integer(Decoder& d, RecordOf<M>& r) { return decodeInt(d, r.*M); }
template <auto M>
bool optionalInteger(Decoder& d, RecordOf<M>& r) { return decodeOptionalInt(d, r.*M); }
template <auto M>
bool number(Decoder& d, RecordOf<M>& r) { return decodeDouble(d, r.*M); }
template <auto M>
bool truth(Decoder& d, RecordOf<M>& r) { return decodeBool(d, r.*M); }
template <auto M>
bool text(Decoder& d, RecordOf<M>& r) { return decodeText(d, r.*M); }
template <auto M>
bool integers(Decoder& d, RecordOf<M>& r) { return decodeIntList(d, r.*M); }
template <auto M, auto DecodeElement>
bool list(Decoder& d, RecordOf<M>& r) { return decodeList(d, r.*M, DecodeElement); }
template <auto M, auto DecodeRecord>
bool object(Decoder& d, RecordOf<M>& r) { return DecodeRecord(d, r.*M); }

// A field the assessment never reads: stored with Keep::AllFields, only
// checked with Keep::AssessedOnly.
template <auto Stored, auto Checked, class R>
bool unassessed(Decoder& d, R& r) { return d.keepAll ? Stored(d, r) : Checked(d); }

// A record: null leaves it as it is; an object is decoded member by member
// over its current values. Values under keys that name no field are skipped.
template <class Record, size_t N>
bool decodeRecord(Decoder& d, const Field<Record> (&fields)[N], Record& r) {
  if (atNull(d)) return json::consumeNull(d.s);
  return json::forEachMember(d.s, fields, [&](int row) {
    return row == json::kNoKey ? json::skipValue(d.s) : fields[row].decode(d, r);
  });
}

template <class A, size_t N, class B, size_t M>
constexpr bool sameKeys(const A (&a)[N], const B (&b)[M]) {
  if (N != M) return false;
  for (size_t i = 0; i < N; ++i) {
    if (a[i].key.length != b[i].key.length) return false;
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
  const size_t begin = r.rolesEnd.size() > 1 ? r.rolesEnd[r.rolesEnd.size() - 2] : 0;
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
    {key("user_id"), checked<checkInt>},
    {key("name"), checked<checkText>},
    {key("roles"), rosterRoles},
    {key("required_hours_per_week"), rosterHours},
};
static_assert(sameKeys(kUserFields, kRosterUserFields), "a roster user has a user's keys");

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
      size_t begin = 0;
      for (size_t i = 0; i < r.hours.size(); ++i) {
        User u;
        u.Roles.assign(r.roles.begin() + static_cast<ptrdiff_t>(begin),
                       r.roles.begin() + static_cast<ptrdiff_t>(r.rolesEnd[i]));
        u.RequiredHoursPerWeek = r.hours[i];
        pl.Users.push_back(std::move(u));
        begin = r.rolesEnd[i];
      }
      r = UserRoster{};
    }
    return decodeList(d, pl.Users, decodeUser);
  }
  if (atNull(d)) return json::consumeNull(d.s);  // the list was empty already
  return json::forEachItem<'['>(d.s, [&] { return decodeRosterUser(d, r); });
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
    {key("users"), decodeUsers},
    {key("shift_templates"), list<&Payload::ShiftTemplates, decodeTemplate>},
    {key("holidays"), list<&Payload::Holidays, decodeHoliday>},
};

bool decodePayload(Decoder& d, Payload& pl) { return decodeRecord(d, kPayloadFields, pl); }

constexpr Field<InputEnvelope> kEnvelopeFields[] = {
    {key("user_id"), unassessed<integer<&InputEnvelope::UserID>, checkInt>},
    {key("payload"), object<&InputEnvelope::Payload, decodePayload>},
};

// Reads the first value and stops right after it: an object, or null.
DecodeOutcome decodeFirstValue(Decoder& d, InputEnvelope& out, json::Error* failure) {
  out = InputEnvelope{};
  const int c = json::skipSpace(d.s);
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

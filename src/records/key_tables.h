// The key tables of the input records: which key fills which field, and the
// decoding of a whole document on top of them. Included by the two units
// that decode: json_reader.cc (the tool, NoTrace) and json_reader_traced.cc
// (capacity_check, Traced). Each instantiates its own policy only, so the
// tool's unit holds no traced code at all. Internal linkage, as in
// field_decoding.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "records/decode_trace.h"
#include "records/field_decoding.h"
#include "records/json_reader.h"
#include "records/json_scanner.h"
#include "records/trace_policy.h"

namespace capacity::records::decoding {
namespace {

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
  addRosterUser(r, {}, 0);  // no roles and no hours until its members say otherwise
  return decodeRecord(d, kRosterUserFields<Trace>, r);
}

// The roster's users moved into Users, in order.
inline void moveRosterToUsers(Payload& pl) {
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
    d.trace.template element<User>(d.s, count, d.s.atNull(), false);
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
}  // namespace capacity::records::decoding

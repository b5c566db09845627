// The plain version of applyChanges (month_edit.h), for its property test
// and its fuzz target: the same changes made on the records the reader
// reads, instead of on the month's bytes. The edits cut and splice text; this
// moves records in vectors, so the two share no code, and a cut at the wrong
// byte, a key found in the wrong object or a number written back wrongly
// shows as a difference between what the reader reads from the edited
// bytes and what this model expects.
//
//   before      users [{7, roles [1], 20 h}]
//   changes     hours:7:30;add:2:1:10
//   expected    users [{7, roles [1], 30 h}, {8, "Added 1 with role 2", roles [2], 10 h}]
//
// A user or template is the first of its list with the id (after the
// changes before it); added people take the ids after the largest one (at
// least 0); a role count set to 0 leaves out the first entry of its role,
// otherwise the first entry of the role gets the count, or one is added.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/json_reader.h"
#include "records/record_dump.h"
#include "records/records.h"
#include "what_if/month_edit.h"

namespace capacity::view::testing {

// The records with the changes made; nothing when a change names a user or
// template the records do not hold.
inline std::optional<records::InputEnvelope> changedRecords(records::InputEnvelope e,
                                                            const std::vector<MonthChange>& changes) {
  std::vector<records::User>& users = e.Payload.Users;
  std::vector<records::ShiftTemplate>& templates = e.Payload.ShiftTemplates;
  for (const MonthChange& c : changes) {
    const auto user = std::find_if(users.begin(), users.end(),
                                   [&](const records::User& u) { return u.UserID == c.target; });
    const auto shift = std::find_if(templates.begin(), templates.end(),
                                    [&](const records::ShiftTemplate& t) { return t.ZstID == c.target; });
    switch (c.kind) {
      case ChangeKind::AddPeople: {
        int64_t id = 0;
        for (const records::User& u : users) id = std::max(id, u.UserID);
        for (int64_t i = 0; i < c.count; ++i) {
          id = id < INT64_MAX ? id + 1 : id;
          users.push_back({id, "Added " + std::to_string(i + 1) + " with role " + std::to_string(c.target),
                           {c.target}, c.hours});
        }
        break;
      }
      case ChangeKind::Hours:
      case ChangeKind::Roles:
      case ChangeKind::DropUser:
        if (user == users.end()) return std::nullopt;
        if (c.kind == ChangeKind::Hours) user->RequiredHoursPerWeek = c.hours;
        if (c.kind == ChangeKind::Roles) user->Roles = c.roles;
        if (c.kind == ChangeKind::DropUser) users.erase(user);
        break;
      case ChangeKind::Required:
      case ChangeKind::Optional: {
        if (shift == templates.end()) return std::nullopt;
        std::vector<records::RoleCount>& list =
            c.kind == ChangeKind::Required ? shift->MustHaveRoles : shift->NiceToHaveRoles;
        const auto entry = std::find_if(list.begin(), list.end(),
                                        [&](const records::RoleCount& r) { return r.RoleID == c.role; });
        if (entry == list.end()) {
          if (c.count > 0) list.push_back({c.role, c.count});
        } else if (c.count == 0) {
          list.erase(entry);
        } else {
          entry->Count = c.count;
        }
        break;
      }
      case ChangeKind::Days:
        if (shift == templates.end()) return std::nullopt;
        shift->ZstDayMask = c.count;
        break;
      case ChangeKind::DropTemplate:
        if (shift == templates.end()) return std::nullopt;
        templates.erase(shift);
        break;
    }
  }
  return e;
}

// What is wrong with `edited`, the bytes applyChanges made of `month` with
// `changes`: empty when the reader reads them as the month's records with
// exactly the changes made (or the month itself is not one the reader
// reads); otherwise one line saying what differs.
inline std::string editDifference(std::string_view month, const std::vector<MonthChange>& changes,
                                  std::string_view edited) {
  records::InputEnvelope before;
  if (records::decodeEnvelopeFromBytes(month, before) == records::DecodeOutcome::Failed) return "";
  records::InputEnvelope after;
  if (records::decodeEnvelopeFromBytes(edited, after) == records::DecodeOutcome::Failed) {
    return "the reader rejects the edited month";
  }
  const std::optional<records::InputEnvelope> expected = changedRecords(before, changes);
  if (!expected) return "the edits accepted a change naming a user or template the reader does not read";
  const std::string want = records::dump(*expected);
  const std::string got = records::dump(after);
  if (want == got) return "";
  size_t at = 0;
  while (at < want.size() && at < got.size() && want[at] == got[at]) ++at;
  const size_t from = at > 60 ? at - 60 : 0;
  return "the reader reads other records than the changes make: expected ..." +
         want.substr(from, 160) + " but read ..." + got.substr(from, 160);
}

}  // namespace capacity::view::testing

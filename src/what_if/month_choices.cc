// src/what_if: a planner's changes to a month, assessed by the engine; its gaps closed.

#include "what_if/month_choices.h"

#include <algorithm>

#include "common/work_week.h"
#include "engine/engine.h"
#include "records/json_reader.h"
#include "records/json_writer.h"

namespace capacity::view {

namespace {

using records::appendJsonInt;
using records::appendJsonString;

// A double of the month; null for one that is not finite (the reader takes
// none such, but the text must stay JSON whatever it is given).
void appendNumber(std::string& out, double value) {
  if (!records::appendJsonDouble(out, value)) out += "null";
}

void appendIds(std::string& out, const std::vector<int64_t>& ids) {
  out += '[';
  for (size_t i = 0; i < ids.size(); ++i) {
    if (i > 0) out += ',';
    appendJsonInt(out, ids[i]);
  }
  out += ']';
}

void appendRoleCounts(std::string& out, const std::vector<records::RoleCount>& counts) {
  out += '[';
  for (size_t i = 0; i < counts.size(); ++i) {
    out += i > 0 ? ",{\"role_id\":" : "{\"role_id\":";
    appendJsonInt(out, counts[i].RoleID);
    out += ",\"count\":";
    appendJsonInt(out, counts[i].Count);
    out += '}';
  }
  out += ']';
}

}  // namespace

std::vector<int64_t> monthRoles(const records::Payload& payload) {
  std::vector<int64_t> roles;
  for (const records::User& u : payload.Users) roles.insert(roles.end(), u.Roles.begin(), u.Roles.end());
  for (const records::ShiftTemplate& t : payload.ShiftTemplates) {
    for (const auto* list : {&t.MustHaveRoles, &t.NiceToHaveRoles}) {
      for (const records::RoleCount& c : *list) roles.push_back(c.RoleID);
    }
  }
  std::sort(roles.begin(), roles.end());
  roles.erase(std::unique(roles.begin(), roles.end()), roles.end());
  return roles;
}

// Written with the report writer's pieces (its string escaping and shortest
// doubles) rather than a JSON library's document: on L (50,000 users, 5,000
// templates) building and dumping an nlohmann document took 220 to 290 ms
// of a 400 ms run, and every user allocated a dozen nodes.
std::string choicesJson(const records::Payload& payload) {
  std::string out;
  out.reserve(64 + payload.Users.size() * 120 + payload.ShiftTemplates.size() * 200);
  out += "{\"full_time_hours\":";
  appendNumber(out, static_cast<double>(kFullTimeWeekMinutes) / 60);
  out += ",\"roles\":";
  appendIds(out, monthRoles(payload));
  out += ",\"users\":[";
  for (size_t i = 0; i < payload.Users.size(); ++i) {
    const records::User& u = payload.Users[i];
    out += i > 0 ? ",{\"user_id\":" : "{\"user_id\":";
    appendJsonInt(out, u.UserID);
    if (!u.Name.empty()) {
      out += ",\"name\":";
      appendJsonString(out, u.Name);
    }
    out += ",\"roles\":";
    appendIds(out, u.Roles);
    out += ",\"required_hours_per_week\":";
    appendNumber(out, u.RequiredHoursPerWeek);
    // What the run counts: a full week in place of hours that are missing,
    // 0 or cannot be used.
    out += ",\"counted_hours_per_week\":";
    appendNumber(out, engine::countedHoursPerWeek(u));
    out += '}';
  }
  out += "],\"templates\":[";
  for (size_t i = 0; i < payload.ShiftTemplates.size(); ++i) {
    const records::ShiftTemplate& t = payload.ShiftTemplates[i];
    out += i > 0 ? ",{\"zst_id\":" : "{\"zst_id\":";
    appendJsonInt(out, t.ZstID);
    out += ",\"zst_name\":";
    appendJsonString(out, t.ZstName);
    out += ",\"zst_start_time\":";
    appendJsonString(out, t.ZstStartTime);
    out += ",\"zst_end_time\":";
    appendJsonString(out, t.ZstEndTime);
    out += ",\"zst_day_mask\":";
    appendJsonInt(out, t.ZstDayMask);
    out += ",\"zst_must_have_roles\":";
    appendRoleCounts(out, t.MustHaveRoles);
    out += ",\"zst_nice_to_have_roles\":";
    appendRoleCounts(out, t.NiceToHaveRoles);
    out += '}';
  }
  out += "]}\n";
  return out;
}

std::optional<std::string> monthChoices(std::string_view month) {
  // Every field kept: the names and ids the run leaves unstored, and the
  // users in Payload.Users rather than the run's compact roster.
  records::InputEnvelope envelope;
  if (records::decodeEnvelopeFromBytes(month, envelope, records::Keep::AllFields) ==
      records::DecodeOutcome::Failed) {
    return std::nullopt;
  }
  return choicesJson(envelope.Payload);
}

}  // namespace capacity::view

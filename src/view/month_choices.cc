#include "view/month_choices.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "assessment/capacity.h"
#include "common/work_week.h"
#include "records/json_reader.h"

namespace capacity::view {

namespace {

using Json = nlohmann::ordered_json;

Json roleCounts(const std::vector<records::RoleCount>& counts) {
  Json list = Json::array();
  for (const records::RoleCount& c : counts) list.push_back({{"role_id", c.RoleID}, {"count", c.Count}});
  return list;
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

std::string choicesJson(const records::Payload& payload) {
  Json out = Json::object();
  out["full_time_hours"] = static_cast<double>(kFullTimeWeekMinutes) / 60;
  out["roles"] = monthRoles(payload);
  Json& users = out["users"] = Json::array();
  for (const records::User& u : payload.Users) {
    Json user = {{"user_id", u.UserID}};
    if (!u.Name.empty()) user["name"] = u.Name;
    user["roles"] = u.Roles;
    user["required_hours_per_week"] = u.RequiredHoursPerWeek;
    // What the run counts: a full week in place of hours that are missing,
    // 0 or cannot be used.
    user["counted_hours_per_week"] =
        static_cast<double>(assessment::weeklyTargetMinutes(u.RequiredHoursPerWeek)) / 60;
    users.push_back(std::move(user));
  }
  Json& templates = out["templates"] = Json::array();
  for (const records::ShiftTemplate& t : payload.ShiftTemplates) {
    templates.push_back({{"zst_id", t.ZstID},
                         {"zst_name", t.ZstName},
                         {"zst_start_time", t.ZstStartTime},
                         {"zst_end_time", t.ZstEndTime},
                         {"zst_day_mask", t.ZstDayMask},
                         {"zst_must_have_roles", roleCounts(t.MustHaveRoles)},
                         {"zst_nice_to_have_roles", roleCounts(t.NiceToHaveRoles)}});
  }
  // Names are the month's text as read, which need not be UTF-8; the
  // writer's default would stop the program on such a byte.
  return out.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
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

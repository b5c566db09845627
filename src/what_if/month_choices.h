// src/what_if: a planner's changes to a month, assessed by the engine; its gaps closed.
//
// What a planner can pick when changing a month (capacity_view
// -what-if-choices): its users, its templates and the roles it knows, as the
// tool's own reader decodes them, so a page can offer real choices for the
// changes of what_if.h instead of asking for ids typed by hand. The values
// are those the run reads (keys in any letter case, escapes decoded, a later
// value over an earlier one); nothing here judges them.
//
//   {"payload":{"users":[{"user_id":201,"name":"Anna","roles":[2,1],
//     "required_hours_per_week":30}],"shift_templates":[{"zst_id":1,
//     "zst_name":"Early","zst_start_time":"06:00","zst_end_time":"14:00",
//     "zst_day_mask":31,"zst_must_have_roles":[{"role_id":3,"count":2}]}]}}
//   gives, on one line:
//   {"full_time_hours":38.5,"roles":[1,2,3],
//    "users":[{"user_id":201,"name":"Anna","roles":[2,1],"required_hours_per_week":30,
//      "counted_hours_per_week":30}],
//    "templates":[{"zst_id":1,"zst_name":"Early","zst_start_time":"06:00",
//      "zst_end_time":"14:00","zst_day_mask":31,
//      "zst_must_have_roles":[{"role_id":3,"count":2}],"zst_nice_to_have_roles":[]}]}
//
// A user's "name" is left out when the month gives none (or an empty one);
// each list keeps the month's order. counted_hours_per_week is what the run
// counts for the user (a full week for hours missing, 0 or unusable), and
// full_time_hours the weekly hours of people added without hours
// (add:ROLE:N).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/records.h"

namespace capacity::view {

// Every role a user holds or a template asks for, ascending, each once.
std::vector<int64_t> monthRoles(const records::Payload& payload);

// The choices of a decoded month as one line of JSON, ending in a newline,
// strings and numbers written as the report writes them (json_writer.h):
// U+FFFD for a byte that is not UTF-8, doubles shortest (30, 38.5).
std::string choicesJson(const records::Payload& payload);

// The same from the month's bytes, decoded with every field kept; nothing
// when the reader fails on them.
std::optional<std::string> monthChoices(std::string_view month);

}  // namespace capacity::view

// src/what_if: a planner's changes to a month, assessed by the engine; its gaps closed.
//
// A planner's changes written into a department month's document where they
// fall, and nowhere else: every other byte of the month stays as the file
// has it, so the changed month is the planner's own file with the changes,
// its findings stand on the lines they stood on, and a month of 50,000 users
// is changed in the time it takes to scan it once.
//
//   {"payload":{"users":[{"user_id":7,"roles":[1]}]}}   with hours:7:30
//   {"payload":{"users":[{"user_id":7,"roles":[1],"required_hours_per_week":30}]}}
//
// Keys are found as the tool's reader finds them (escapes decoded, any ASCII
// letter case: "Users", "payl\u006fad"), by the reader's own scanner. A key
// the changes must write into that the month gives more than once is refused
// instead of guessed at: the reader merges a list given twice, and which of
// the two a change belongs in is the planner's to say.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "i18n/language.h"

namespace capacity::view {

enum class ChangeKind { AddPeople, Hours, Roles, DropUser, Required, Optional, Days, DropTemplate };

struct MonthChange {
  ChangeKind kind = ChangeKind::AddPeople;
  int64_t target = 0;  // the user's or template's id; the role for AddPeople
  int64_t role = 0;    // Required, Optional
  int64_t count = 0;   // AddPeople, Required, Optional; the mask for Days
  double hours = 0;    // AddPeople, Hours
  std::vector<int64_t> roles;  // Roles
};

struct ChangedMonth {
  bool ok = false;
  std::string document;  // the changed month
  std::string problem;   // when not ok: one line without a full stop
};

// Applies the changes in order to the month's JSON text. A change that names
// a user or template the month does not hold, or a document that is not a
// month's object, refuses them all. A user or template is the first of its
// list with that id; added people take the ids after the largest one.
// The problem is worded in `lang`, for a person to read.
ChangedMonth applyChanges(std::string_view month, const std::vector<MonthChange>& changes,
                          i18n::Language lang = i18n::Language::English);

// A change's problem with its place in the list, from 1: "change 2: the
// month holds no user with user_id 7".
std::string changeProblem(size_t number, std::string_view problem, i18n::Language lang);

}  // namespace capacity::view

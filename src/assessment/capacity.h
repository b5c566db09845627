// Weekly capacity: each employee's weekly minutes spread evenly over the
// demanded roles the employee holds, the same for every week key of the
// window (capacity is never prorated by the days inside the month).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "assessment/demand.h"
#include "common/work_week.h"
#include "records/records.h"

namespace capacity::assessment {

// Hours times 60, rounded half away from zero; values that are not positive
// or do not fit 64 bits give the default week.
int64_t weeklyTargetMinutes(double hoursPerWeek);

// Whether weeklyTargetMinutes takes the hours as written and, when it gives
// the default week instead, why: 0 (or missing), negative, under half a
// minute, or too many minutes for 64 bits.
enum class HoursUse { AsWritten, Zero, Negative, BelowOneMinute, TooLarge };
HoursUse hoursUse(double hoursPerWeek);

// The demanded roles, each once, ascending (the name is the documented one:
// it sorts Demand's list of role ids).
std::vector<int64_t> rolesFromMap(const Demand& demand);

// The even share of a weekly target over n eligible roles (n >= 1), rounded
// half away from zero, never negative: 2310 over 4 roles gives 578 each.
int64_t evenShare(int64_t weeklyTarget, size_t roleCount);

// Capacity aligned with roleList: every week key receives the same minutes.
// Like the other working structs (Demand, UserRoster) its members are lower
// camel case; only the records of the two documents carry the PascalCase
// names under which the documentation lists their fields.
struct Capacity {
  std::vector<int64_t> perWeekByRole;  // capacity of roleList[i] in each week
  std::vector<int64_t> byRole;         // perWeekByRole[i] times the number of weeks
  int64_t totalCap = 0;
};

// Every user of `users` and then of `roster` spreads the weekly target of
// its hours evenly over the distinct roles of roleList it holds, the same in
// each of the weekCount weeks. Straight from the input records: no employee
// record or role list is built per user. The tests check it against a plain
// model with one employee record (Emp) per user, in capacity_test.cc.
Capacity distributeUserCapacity(const std::vector<records::User>& users,
                                const records::UserRoster& roster,
                                const std::vector<int64_t>& roleList, size_t weekCount);

}  // namespace capacity::assessment

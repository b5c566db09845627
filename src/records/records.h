// The two documents the tool exchanges with its caller: the input envelope
// read from standard input and the assessment report written to standard
// output. Field names follow the JSON keys noted beside them; a field the
// input leaves out keeps its zero value. The report's keys themselves are
// listed once, in records/report_fields.h, which both the writer and
// capacity_view's reader of a report use.
//
// Naming: these records carry the PascalCase field names under which the
// documentation lists them (UserID, RoleId, HolidayIds: the spelling of ID
// and Id is the documented one and stays). Every other struct of the tool,
// from UserRoster and RepeatedTexts here to Demand and Capacity in the
// assessment, is a working struct and names its members in lower camel
// case, like locals.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace capacity::records {

struct User {
  int64_t UserID = 0;                 // "user_id" (not used by the assessment)
  std::string Name;                   // "name" (not used by the assessment)
  std::vector<int64_t> Roles;         // "roles"
  double RequiredHoursPerWeek = 0;    // "required_hours_per_week"
};

struct RoleCount {
  int64_t RoleID = 0;  // "role_id"
  int64_t Count = 0;   // "count"
};

struct ShiftTemplate {
  int64_t ZstID = 0;                             // "zst_id"
  std::string ZstName;                           // "zst_name"
  std::string ZstStartTime;                      // "zst_start_time", HH:MM
  std::string ZstEndTime;                        // "zst_end_time", HH:MM
  int64_t ZstDayMask = 0;                        // "zst_day_mask"
  int64_t ZstMinWorkers = 0;                     // "zst_min_workers"
  int64_t ZstMaxWorkers = 0;                     // "zst_max_workers" (not used)
  bool ZstHolidayMode = false;                   // "zst_holiday_mode"
  int64_t ZstPriority = 0;                       // "zst_priority" (not used)
  std::optional<int64_t> ZstParentTemplateID;    // "zst_parent_template_id"
  std::vector<int64_t> HolidayIds;               // "holiday_ids"
  std::vector<int64_t> DepartmentIds;            // "department_ids" (not used)
  std::vector<RoleCount> MustHaveRoles;          // "zst_must_have_roles"
  std::vector<RoleCount> NiceToHaveRoles;        // "zst_nice_to_have_roles"
};

struct Holiday {
  int64_t ID = 0;                // "id"
  std::string CalculationType;   // "calculation_type"
  int64_t Month = 0;             // "month"
  int64_t Day = 0;               // "day"
  int64_t EasterOffset = 0;      // "easter_offset"
};

// Users as the capacity step reads them (roles and weekly hours), without
// one allocation per user: user i holds roles[rolesEnd[i - 1] .. rolesEnd[i])
// (from 0 for the first user) and works hours[i] a week. The reader fills it
// instead of Payload.Users when asked to keep only what the assessment reads;
// a department month can hold hundreds of thousands of users. Read it
// through rosterSize and rolesOf, fill it through addRosterUser.
struct UserRoster {
  std::vector<int64_t> roles;
  std::vector<size_t> rolesEnd;
  std::vector<double> hours;
};

inline size_t rosterSize(const UserRoster& roster) { return roster.hours.size(); }

// Where the roles of user i start in roster.roles.
inline size_t rolesBegin(const UserRoster& roster, size_t i) {
  return i == 0 ? 0 : roster.rolesEnd[i - 1];
}

// The roles of user i.
inline std::span<const int64_t> rolesOf(const UserRoster& roster, size_t i) {
  const size_t begin = rolesBegin(roster, i);
  return {roster.roles.data() + begin, roster.rolesEnd[i] - begin};
}

inline void addRosterUser(UserRoster& roster, std::span<const int64_t> roles, double hours) {
  if (!roles.empty()) roster.roles.insert(roster.roles.end(), roles.begin(), roles.end());
  roster.rolesEnd.push_back(roster.roles.size());
  roster.hours.push_back(hours);
}

struct Payload {
  int64_t DepartmentID = 0;                     // "department_id" (not used)
  int64_t Year = 0;                             // "year"
  int64_t Month = 0;                            // "month"
  std::vector<User> Users;                      // "users"
  std::vector<ShiftTemplate> ShiftTemplates;    // "shift_templates"
  std::vector<Holiday> Holidays;                // "holidays"
  UserRoster Roster;  // "users" in compact form; the run's users are Users and Roster together
};

struct InputEnvelope {
  int64_t UserID = 0;                 // "user_id" (not used)
  records::Payload Payload;           // "payload"
};

struct Window {
  std::string StartISO;  // "startISO"
  std::string EndISO;    // "endISO"
};

// Fractions from 0 to 1 (1 = covered), whatever the names say.
struct Overall {
  double RequiredCoveragePct = 0;  // "requiredCoveragePct"
  double NiceCoveragePct = 0;      // "niceCoveragePct"
  double ReserveCoveragePct = 0;   // "reserveCoveragePct"
  double ProgressScore = 0;        // "progressScore"
};

struct RoleAssessment {
  int64_t RoleId = 0;                    // "roleId"
  int64_t RequiredMinutes = 0;           // "requiredMinutes"
  int64_t NiceMinutes = 0;               // "niceMinutes"
  int64_t CapacityMinutes = 0;           // "capacityMinutes"
  int64_t RequiredShortfallMinutes = 0;  // "requiredShortfallMinutes"
  int64_t NiceShortfallMinutes = 0;      // "niceShortfallMinutes"
  double FTENeededForRequired = 0;       // "fteNeededForRequired"
  double FTENeededForNice = 0;           // "fteNeededForNice"
  double FTENeededTotal = 0;             // "fteNeededTotal"
};

struct WeekRollup {
  std::string WeekStartISO;      // "weekStartISO"
  int64_t RequiredMinutes = 0;   // "requiredMinutes"
  int64_t NiceMinutes = 0;       // "niceMinutes"
  int64_t CapacityMinutes = 0;   // "capacityMinutes"
};

// Texts that repeat many times, kept once each: `distinct` holds every text
// once and `order` lists the texts as they occur, as indices into it. A
// template that breaks its minimum staffing on 31 days gives one text and 31
// references instead of 31 copies.
struct RepeatedTexts {
  std::vector<std::string> distinct;
  std::vector<uint32_t> order;
};

struct AssessResponse {
  std::string RunId;                     // "runId"
  std::string CreatedAtISO;              // "createdAtISO"
  records::Window Window;                // "window"
  double ReserveTargetPct = 0;           // "reserveTargetPct"
  records::Overall Overall;              // "overall"
  std::vector<RoleAssessment> Roles;     // "roles", largest total shortfall first
  std::vector<WeekRollup> Weeks;         // "weeks", in week order
  std::vector<std::string> Assumptions;  // "assumptions"
  // The data-issue texts, written in "assumptions" after the texts above
  // (which then end with kDataIssuesHeading).
  RepeatedTexts DataIssues;
};

// The seven texts that open the assumptions of every report, in order.
inline constexpr const char* kFixedAssumptions[7] = {
    "day_mask bits: Mon=1 Tue=2 Wed=4 Thu=8 Fri=16 Sat=32 Sun=64.",
    "Users are treated as fully available (no availability/timeoff provided).",
    "Capacity is bounded by weekly required_hours_per_week per user.",
    "Per-role REQUIRED demand = paidMinutes * must_have.count (no min_workers multiplier).",
    "Per-role NICE demand = paidMinutes * nice_to_have.count. Extra staffing band (max-min) is untyped and not assigned to roles.",
    "Holiday templates override their parent templates on specific holiday dates.",
    "FTE calculations always round UP to ensure adequate staffing (e.g., 2.56 people \xE2\x86\x92 3 people).",
};

// Heads the data-issue texts appended after the fixed assumptions.
inline constexpr const char* kDataIssuesHeading = "DATA ISSUES:";

}  // namespace capacity::records

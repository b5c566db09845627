// A flat, comparable picture of a decoded envelope: every field of every
// record, texts with their lengths (so "a," and "a" then "," never look
// alike), doubles by their exact hexadecimal value (so -0 and 0 differ),
// users both as records and in the compact roster. Two decodes read the same
// month exactly when their dumps are equal; the reader's tests, the fuzz
// targets and the edits' property compare records this way.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "records/records.h"

namespace capacity::records {

inline std::string dump(const InputEnvelope& e) {
  std::string s;
  auto num = [&](int64_t v) { s += std::to_string(v) + ","; };
  auto dbl = [&](double v) {
    char b[40];
    std::snprintf(b, sizeof b, "%a,", v);
    s += b;
  };
  auto txt = [&](const std::string& t) { s += std::to_string(t.size()) + ":" + t + ","; };
  auto list = [&](const std::vector<int64_t>& v) {
    s += "[";
    for (int64_t x : v) num(x);
    s += "]";
  };
  num(e.UserID);
  const Payload& p = e.Payload;
  num(p.DepartmentID), num(p.Year), num(p.Month);
  for (const User& u : p.Users) {
    s += "U{";
    num(u.UserID), txt(u.Name), list(u.Roles), dbl(u.RequiredHoursPerWeek);
    s += "}";
  }
  s += "R{";
  list(p.Roster.roles);
  for (size_t end : p.Roster.rolesEnd) num(static_cast<int64_t>(end));
  for (double hours : p.Roster.hours) dbl(hours);
  s += "}";
  for (const ShiftTemplate& t : p.ShiftTemplates) {
    s += "T{";
    num(t.ZstID), txt(t.ZstName), txt(t.ZstStartTime), txt(t.ZstEndTime);
    num(t.ZstDayMask), num(t.ZstMinWorkers), num(t.ZstMaxWorkers), num(t.ZstHolidayMode);
    num(t.ZstPriority);
    s += t.ZstParentTemplateID ? std::to_string(*t.ZstParentTemplateID) : "absent";
    list(t.HolidayIds), list(t.DepartmentIds);
    for (const RoleCount& rc : t.MustHaveRoles) num(rc.RoleID), num(rc.Count);
    s += "|";
    for (const RoleCount& rc : t.NiceToHaveRoles) num(rc.RoleID), num(rc.Count);
    s += "}";
  }
  for (const Holiday& h : p.Holidays) {
    s += "H{";
    num(h.ID), txt(h.CalculationType), num(h.Month), num(h.Day), num(h.EasterOffset);
    s += "}";
  }
  return s;
}

}  // namespace capacity::records

#include "assessment/capacity.h"

#include <algorithm>
#include <cstdint>
#include <span>

#include "common/arith.h"

namespace capacity::assessment {

int64_t weeklyTargetMinutes(double hoursPerWeek) {
  const int64_t target = roundToInt64(hoursPerWeek * 60.0);
  return target > 0 ? target : kFullTimeWeekMinutes;
}

HoursUse hoursUse(double hoursPerWeek) {
  if (roundToInt64(hoursPerWeek * 60.0) > 0) return HoursUse::AsWritten;
  if (hoursPerWeek == 0) return HoursUse::Zero;
  if (hoursPerWeek < 0) return HoursUse::Negative;
  return hoursPerWeek * 60.0 >= 1.0 ? HoursUse::TooLarge : HoursUse::BelowOneMinute;
}

std::vector<int64_t> rolesFromMap(const Demand& demand) {
  std::vector<int64_t> roles = demand.roleIds;
  std::sort(roles.begin(), roles.end());
  return roles;
}

int64_t evenShare(int64_t weeklyTarget, size_t roleCount) {
  const int64_t share =
      roundToInt64(static_cast<double>(weeklyTarget) / static_cast<double>(roleCount));
  return share < 0 ? 0 : share;
}

namespace {

// What the distribution keeps per demanded role, in one place so that each
// role a user holds costs one memory access: the role's index in roleList
// (plus one; 0 marks an empty cell), the last employee found holding it
// (plus one; a role listed twice by one employee counts once) and its
// capacity per week so far.
struct RoleCell {
  int64_t id = 0;
  uint32_t index = 0;
  uint32_t lastHolder = 0;
  int64_t perWeek = 0;
};

// Role id to its cell. Role ids are mostly small dense numbers: when they
// span no more than four times their count, a cell sits at id - min
// directly; otherwise in a power-of-two table of at least twice the roles
// with linear probing.
//
// The day loop has its own id table (IdIndex in demand.cc), kept apart on
// purpose: that one hands out dense indices in order of first insertion and
// grows while ids arrive; this one is built once from the sorted roleList and
// holds each role's accumulating cell inline, so one role of one user costs
// one memory access. Behind a shared id-to-index table the hashed path would
// need a second access to a separate cell array for each of the (on the large
// month 1.25 million) user roles; the dense path is the same array either way.
struct RoleTable {
  std::vector<RoleCell> cells;
  bool direct = false;
  int64_t minId = 0;
  uint64_t mask = 0;

  explicit RoleTable(const std::vector<int64_t>& roleList) {
    // roleList is ascending and not empty.
    const uint64_t span = static_cast<uint64_t>(roleList.back()) - static_cast<uint64_t>(roleList[0]);
    if (span < roleList.size() * 4) {
      direct = true;
      minId = roleList[0];
      cells.resize(span + 1);
    } else {
      size_t size = 16;
      while (size < roleList.size() * 2) size *= 2;
      cells.resize(size);
      mask = size - 1;
    }
    for (size_t i = 0; i < roleList.size(); ++i) {
      RoleCell& c = cells[direct ? slotOf(roleList[i]) : freeCell(roleList[i])];
      c.id = roleList[i];
      c.index = static_cast<uint32_t>(i + 1);
    }
  }
  size_t slotOf(int64_t id) const {
    return static_cast<size_t>(static_cast<uint64_t>(id) - static_cast<uint64_t>(minId));
  }
  size_t home(int64_t id) const {
    return static_cast<size_t>((static_cast<uint64_t>(id) * 0x9E3779B97F4A7C15ULL) >> 32) & mask;
  }
  size_t freeCell(int64_t id) const {
    size_t at = home(id);
    while (cells[at].index != 0) at = (at + 1) & mask;
    return at;
  }
  // The cell of a demanded role, or nullptr.
  RoleCell* find(int64_t id) {
    if (direct) {
      if (id < minId) return nullptr;
      const size_t at = slotOf(id);
      if (at >= cells.size() || cells[at].index == 0) return nullptr;
      return &cells[at];
    }
    for (size_t at = home(id);; at = (at + 1) & mask) {
      RoleCell& c = cells[at];
      if (c.index == 0) return nullptr;
      if (c.id == id) return &c;
    }
  }
};

// Spreads the weekly targets over the demanded roles each employee holds;
// roleIdsOf(i) and targetOf(i) describe employee i. An employee's eligible
// roles and share are the same in every week, so the weekly capacity is
// found once and multiplied by the number of weeks.
template <class RoleIds, class Target>
Capacity distribute(size_t employees, RoleIds roleIdsOf, Target targetOf,
                    const std::vector<int64_t>& roleList, size_t weekCount) {
  Capacity cap;
  cap.perWeekByRole.assign(roleList.size(), 0);
  cap.byRole.assign(roleList.size(), 0);
  if (roleList.empty()) return cap;
  if (roleList.size() >= UINT32_MAX) return cap;  // cannot occur: roles come from templates

  RoleTable table(roleList);
  std::vector<RoleCell*> eligible;
  uint32_t holder = 0;  // employee number plus one, as stored in lastHolder
  int64_t perWeekTotal = 0;
  for (size_t emp = 0; emp < employees; ++emp) {
    if (++holder == UINT32_MAX) {
      // After four billion employees the numbers start again, and the old
      // marks must not be mistaken for new ones.
      for (RoleCell& c : table.cells) c.lastHolder = 0;
      holder = 1;
    }
    eligible.clear();
    for (const int64_t rid : roleIdsOf(emp)) {
      RoleCell* c = table.find(rid);
      if (c == nullptr || c->lastHolder == holder) continue;
      c->lastHolder = holder;
      eligible.push_back(c);
    }
    if (eligible.empty()) continue;
    const int64_t share = evenShare(targetOf(emp), eligible.size());
    for (RoleCell* c : eligible) {
      c->perWeek = wrapAdd(c->perWeek, share);
      perWeekTotal = wrapAdd(perWeekTotal, share);
    }
  }
  for (const RoleCell& c : table.cells) {
    if (c.index != 0) cap.perWeekByRole[c.index - 1] = c.perWeek;
  }
  const auto weeks = static_cast<int64_t>(weekCount);
  for (size_t i = 0; i < roleList.size(); ++i) cap.byRole[i] = wrapMul(cap.perWeekByRole[i], weeks);
  cap.totalCap = wrapMul(perWeekTotal, weeks);
  return cap;
}

}  // namespace

Capacity distributeUserCapacity(const std::vector<records::User>& users,
                                const records::UserRoster& roster,
                                const std::vector<int64_t>& roleList, size_t weekCount) {
  const size_t listed = users.size();
  auto roles = [&](size_t i) {
    if (i < listed) return std::span<const int64_t>(users[i].Roles);
    return records::rolesOf(roster, i - listed);
  };
  auto target = [&](size_t i) {
    return weeklyTargetMinutes(i < listed ? users[i].RequiredHoursPerWeek
                                          : roster.hours[i - listed]);
  };
  return distribute(listed + records::rosterSize(roster), roles, target, roleList, weekCount);
}

}  // namespace capacity::assessment

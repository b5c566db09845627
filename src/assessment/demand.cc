#include "assessment/demand.h"

#include <algorithm>
#include <unordered_set>

#include "calendar/shift.h"
#include "common/arith.h"

namespace capacity::assessment {

namespace {

using calendar::Instant;

constexpr int64_t kNanosPerDay = 24LL * 60 * 60 * 1000000000LL;

// Dates compare as packed integers; two instants share a week exactly when
// their week-start dates (the week keys) are equal.
struct DateKey {
  int64_t year;
  int month;
  int day;
  bool operator==(const DateKey&) const = default;
};

DateKey dateKeyOf(const Instant& t) {
  const calendar::CivilFields f = calendar::readFields(t);
  return {f.year, f.month, f.day};
}

size_t roleSlot(Demand& d, int64_t roleId) {
  const auto [it, inserted] = d.roleIndex.try_emplace(roleId, d.roleIds.size());
  if (inserted) {
    d.roleIds.push_back(roleId);
    d.reqByRole.push_back(0);
    d.niceByRole.push_back(0);
    d.reqByRoleWeek.resize(d.reqByRoleWeek.size() + d.weekCount, 0);
    d.niceByRoleWeek.resize(d.niceByRoleWeek.size() + d.weekCount, 0);
  }
  return it->second;
}

// Adds count * paid for every entry with a positive count, in list order.
void addRoleMinutes(Demand& d, const std::vector<records::RoleCount>& counts, int64_t paid,
                    size_t week, bool required) {
  for (const records::RoleCount& rc : counts) {
    if (rc.Count <= 0) continue;
    const int64_t minutes = wrapMul(rc.Count, paid);
    const size_t slot = roleSlot(d, rc.RoleID);
    std::vector<int64_t>& byRole = required ? d.reqByRole : d.niceByRole;
    std::vector<int64_t>& byRoleWeek = required ? d.reqByRoleWeek : d.niceByRoleWeek;
    int64_t& total = required ? d.totalReq : d.totalNice;
    byRole[slot] = wrapAdd(byRole[slot], minutes);
    // A shift always starts on a day of the window, so its week is one of the
    // window's weeks; the guard only matters for zones whose midnights do not
    // exist, where the week total is then kept in the role total alone.
    if (week < d.weekCount) {
      int64_t& cell = byRoleWeek[slot * d.weekCount + week];
      cell = wrapAdd(cell, minutes);
    }
    total = wrapAdd(total, minutes);
  }
}

int64_t lookupRole(const Demand& d, const std::vector<int64_t>& byRole, int64_t roleId) {
  const auto it = d.roleIndex.find(roleId);
  return it == d.roleIndex.end() ? 0 : byRole[it->second];
}

int64_t lookupRoleWeek(const Demand& d, const std::vector<int64_t>& byRoleWeek, int64_t roleId,
                       size_t week) {
  const auto it = d.roleIndex.find(roleId);
  if (it == d.roleIndex.end() || week >= d.weekCount) return 0;
  return byRoleWeek[it->second * d.weekCount + week];
}

// Holiday ids of the table that fall on `day`: one test per holiday and day,
// so templates only look their ids up in this set.
std::unordered_set<int64_t> holidaysOn(const Instant& day, const calendar::HolidayTable& table) {
  std::unordered_set<int64_t> ids;
  std::vector<int64_t> one(1);
  for (const auto& [id, holiday] : table) {
    one[0] = id;
    if (calendar::isHolidayDate(day, one, table)) ids.insert(id);
  }
  return ids;
}

bool anyListed(const std::vector<int64_t>& ids, const std::unordered_set<int64_t>& todays) {
  if (todays.empty()) return false;
  return std::any_of(ids.begin(), ids.end(), [&](int64_t id) { return todays.count(id) != 0; });
}

}  // namespace

int64_t reqMinutesInWeek(const Demand& d, int64_t roleId, size_t week) {
  return lookupRoleWeek(d, d.reqByRoleWeek, roleId, week);
}
int64_t niceMinutesInWeek(const Demand& d, int64_t roleId, size_t week) {
  return lookupRoleWeek(d, d.niceByRoleWeek, roleId, week);
}
int64_t reqMinutesOfRole(const Demand& d, int64_t roleId) {
  return lookupRole(d, d.reqByRole, roleId);
}
int64_t niceMinutesOfRole(const Demand& d, int64_t roleId) {
  return lookupRole(d, d.niceByRole, roleId);
}

std::string dataIssueText(const records::ShiftTemplate& st, int64_t sumMust, int64_t minW) {
  std::string text = "Invalid template (auto-fixed): zst_id=";
  text += std::to_string(st.ZstID);
  text += " name=";
  text += st.ZstName;
  text += " has sum(must_have.count)=";
  text += std::to_string(sumMust);
  text += " > min_workers=";
  text += std::to_string(minW);
  text += " (cannot be satisfied). min_workers was bumped to sumMust.";
  return text;
}

Demand accumulateDemand(const std::vector<records::ShiftTemplate>& templates,
                        const calendar::HolidayTable& holidayData,
                        const calendar::MonthWindow& window,
                        const std::vector<Instant>& weekStarts, const calendar::Zone& zone) {
  Demand d;
  d.weekCount = weekStarts.size();
  std::vector<DateKey> weekDates;
  weekDates.reserve(weekStarts.size());
  for (const Instant& ws : weekStarts) weekDates.push_back(dateKeyOf(ws));

  // The issue text of a template does not change from day to day: build it
  // once, on its first counted shift.
  std::vector<std::string> issueText(templates.size());

  const Instant boundEnd = calendar::addDuration(window.end, kNanosPerDay);
  std::unordered_set<int64_t> overriddenParents;

  for (const Instant& day : calendar::windowDays(window)) {
    const int dow = calendar::readFields(day).weekday;
    const std::unordered_set<int64_t> todays = holidaysOn(day, holidayData);

    // Every variant displaces its parent before any template is selected, so
    // the order of the templates in the input does not matter.
    overriddenParents.clear();
    for (const records::ShiftTemplate& st : templates) {
      if (st.ZstHolidayMode && st.ZstParentTemplateID && anyListed(st.HolidayIds, todays)) {
        overriddenParents.insert(*st.ZstParentTemplateID);
      }
    }

    for (size_t ti = 0; ti < templates.size(); ++ti) {
      const records::ShiftTemplate& st = templates[ti];
      if (!st.ZstHolidayMode && overriddenParents.count(st.ZstID)) continue;
      if (st.ZstHolidayMode && st.ZstParentTemplateID && !anyListed(st.HolidayIds, todays)) {
        continue;
      }
      if (!st.ZstHolidayMode && !calendar::maskHasDay(st.ZstDayMask, dow)) continue;

      const calendar::ShiftInterval shift =
          calendar::buildShiftInterval(day, st.ZstStartTime, st.ZstEndTime, zone);
      if (!shift.ok || !calendar::isAfter(shift.end, shift.start)) continue;
      if (!calendar::intervalIntersects(shift.start, shift.end, window.start, boundEnd)) continue;
      const int64_t total = calendar::minutesBetween(shift.start, shift.end);
      if (total < 1) continue;
      const int64_t paid = total - calendar::mandatoryBreak(total);
      if (paid < 1) continue;

      const int64_t minW = std::max<int64_t>(st.ZstMinWorkers, 0);
      int64_t sumMust = 0;
      for (const records::RoleCount& rc : st.MustHaveRoles) {
        if (rc.Count > 0) sumMust = wrapAdd(sumMust, rc.Count);
      }
      if (sumMust > minW) {
        if (issueText[ti].empty()) issueText[ti] = dataIssueText(st, sumMust, minW);
        d.issues.push_back(issueText[ti]);
      }

      const DateKey wk = dateKeyOf(calendar::weekStartMonday(shift.start));
      const size_t week = static_cast<size_t>(
          std::find(weekDates.begin(), weekDates.end(), wk) - weekDates.begin());
      addRoleMinutes(d, st.MustHaveRoles, paid, week, true);
      addRoleMinutes(d, st.NiceToHaveRoles, paid, week, false);
    }
  }
  return d;
}

}  // namespace capacity::assessment

#include "assessment/demand.h"

#include <algorithm>
#include <bit>
#include <optional>
#include <unordered_map>

#include "assessment/day_tables.h"
#include "assessment/template_rules.h"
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


// The days on which each holiday of the table falls, as rows of `bits`;
// `rowOf` maps a holiday id to its row. Every holiday date is worked out
// once per calendar year of the window (one year in practice) rather than
// once per template and day.
struct HolidayDays {
  IdIndex rowOf;
  DayBits bits;
};

HolidayDays holidayDays(const calendar::HolidayTable& table,
                        const std::vector<calendar::CivilFields>& dayFields) {
  HolidayDays out{IdIndex(table.size()), DayBits(dayFields.size(), table.size())};
  std::vector<int64_t> years;
  for (const calendar::CivilFields& f : dayFields) {
    if (std::find(years.begin(), years.end(), f.year) == years.end()) years.push_back(f.year);
  }
  size_t row = 0;
  for (const auto& [id, holiday] : table) {
    out.rowOf.findOrAdd(id, [&] { return row; });
    uint64_t* bits = out.bits.row(row++);
    for (const int64_t year : years) {
      const std::optional<Instant> date = calendar::holidayDateInYear(holiday, year);
      if (!date) continue;
      // The same comparison as isSameDay: the day's local date in the zone
      // against the holiday's date read in UTC.
      const calendar::CivilFields h = calendar::readFields(*date);
      for (size_t di = 0; di < dayFields.size(); ++di) {
        const calendar::CivilFields& f = dayFields[di];
        if (f.year == year && f.year == h.year && f.month == h.month && f.day == h.day) {
          DayBits::set(bits, di);
        }
      }
    }
  }
  return out;
}

// What the day loop needs of one template, copied in one walk over the
// templates in input order: the templates themselves are large and their
// lists live all over the heap, so every later pass reads these instead.
struct TemplatePlan {
  TemplateKind kind = TemplateKind::Plain;  // template_rules.h
  uint8_t mask = 0;       // the weekday bits of the day mask
  size_t pair = kNoIndex;    // index of the (start, end) clock-time pair; kNoIndex: unreadable
  int64_t id = 0;         // ZstID
  int64_t parent = 0;     // ZstParentTemplateID of a variant
  size_t holidaysBegin = 0, holidaysEnd = 0;  // a variant's holiday ids in `holidayIds`
  size_t entriesBegin = 0, mustEnd = 0, entriesEnd = 0;  // role entries, must-have first
  int64_t minW = 0;       // ZstMinWorkers, negative counted as 0
};

struct RoleEntry {
  int64_t roleId;
  int64_t count;  // positive
};

// A template's start and end clock times, read once.
struct ClockPair {
  calendar::ClockParts start;
  calendar::ClockParts end;
};

struct Plans {
  std::vector<TemplatePlan> templates;
  std::vector<int64_t> holidayIds;
  std::vector<RoleEntry> entries;
  std::vector<ClockPair> clocks;  // by pair index
};

Plans planTemplates(const std::vector<records::ShiftTemplate>& templates) {
  Plans out;
  out.templates.resize(templates.size());
  // Clock-time pairs by their minutes of the day: start * 1440 + end.
  IdIndex pairOf;
  for (size_t ti = 0; ti < templates.size(); ++ti) {
    // The role lists sit elsewhere on the heap: ask for them a few templates
    // ahead so that the walk does not wait on memory for each of them.
    if (ti + 8 < templates.size()) {
      __builtin_prefetch(templates[ti + 8].MustHaveRoles.data());
      __builtin_prefetch(templates[ti + 8].NiceToHaveRoles.data());
    }
    const records::ShiftTemplate& st = templates[ti];
    TemplatePlan& plan = out.templates[ti];
    plan.id = st.ZstID;
    plan.minW = effectiveMinWorkers(st.ZstMinWorkers);
    plan.mask = weekdayBits(st.ZstDayMask);
    plan.kind = templateKind(st);
    plan.holidaysBegin = out.holidayIds.size();
    if (readsParentAndHolidays(plan.kind)) {
      plan.parent = *st.ZstParentTemplateID;
      out.holidayIds.insert(out.holidayIds.end(), st.HolidayIds.begin(), st.HolidayIds.end());
    }
    plan.holidaysEnd = out.holidayIds.size();
    plan.entriesBegin = out.entries.size();
    for (const records::RoleCount& rc : st.MustHaveRoles) {
      if (countsEntry(rc)) out.entries.push_back({rc.RoleID, rc.Count});
    }
    plan.mustEnd = out.entries.size();
    for (const records::RoleCount& rc : st.NiceToHaveRoles) {
      if (countsEntry(rc)) out.entries.push_back({rc.RoleID, rc.Count});
    }
    plan.entriesEnd = out.entries.size();
    const calendar::ClockParts s = calendar::hhmmToParts(st.ZstStartTime);
    const calendar::ClockParts e = calendar::hhmmToParts(st.ZstEndTime);
    if (s.ok && e.ok) {
      plan.pair = pairOf.findOrAdd((s.h * 60 + s.m) * 1440 + e.h * 60 + e.m, [&] {
        out.clocks.push_back({s, e});
        return out.clocks.size() - 1;
      });
    }
  }
  return out;
}

// The days on which each template runs: holiday variants on their holidays,
// displacing their parents there (wherever either is listed); parentless
// holiday-mode templates every day; the others by weekday mask.
DayBits runningDays(const Plans& plans, const calendar::HolidayTable& holidayData,
                    const std::vector<calendar::CivilFields>& dayFields) {
  const size_t dayCount = dayFields.size();
  // Only the weekday's bit of a mask counts, so masks fall into 128 classes.
  // The days of each single bit come from maskHasDay; a mask's days are
  // those of its lowest bit and of the rest of it.
  DayBits maskDays(dayCount, 128);
  for (size_t bit = 0; bit < 7; ++bit) {
    for (size_t di = 0; di < dayCount; ++di) {
      if (calendar::maskHasDay(int64_t{1} << bit, dayFields[di].weekday)) {
        DayBits::set(maskDays.row(size_t{1} << bit), di);
      }
    }
  }
  for (size_t mask = 3; mask < 128; ++mask) {
    if ((mask & (mask - 1)) == 0) continue;  // a single bit: done above
    const uint64_t* lowest = maskDays.row(mask & (~mask + 1));
    const uint64_t* rest = maskDays.row(mask & (mask - 1));
    uint64_t* row = maskDays.row(mask);
    for (size_t w = 0; w < maskDays.words; ++w) row[w] = lowest[w] | rest[w];
  }
  const HolidayDays holidays = holidayDays(holidayData, dayFields);
  const std::vector<TemplatePlan>& ts = plans.templates;
  DayBits runs(dayCount, ts.size());

  IdIndex displacedRow;
  std::vector<size_t> variantRow;  // for each variant in order, its parent's row
  for (size_t ti = 0; ti < ts.size(); ++ti) {
    if (ts[ti].kind != TemplateKind::HolidayVariant) continue;
    uint64_t* row = runs.row(ti);
    for (size_t i = ts[ti].holidaysBegin; i < ts[ti].holidaysEnd; ++i) {
      const size_t h = holidays.rowOf.find(plans.holidayIds[i]);
      if (h != kNoIndex) runs.orInto(row, holidays.bits.row(h));
    }
    variantRow.push_back(
        displacedRow.findOrAdd(ts[ti].parent, [&] { return displacedRow.used; }));
  }
  DayBits displaced(dayCount, displacedRow.used);
  size_t variant = 0;
  for (size_t ti = 0; ti < ts.size(); ++ti) {
    if (ts[ti].kind != TemplateKind::HolidayVariant) continue;
    displaced.orInto(displaced.row(variantRow[variant++]), runs.row(ti));
  }
  for (size_t ti = 0; ti < ts.size(); ++ti) {
    uint64_t* row = runs.row(ti);
    if (ts[ti].kind == TemplateKind::HolidayVariant) continue;  // done above
    if (ts[ti].kind == TemplateKind::EveryDay) {
      for (size_t di = 0; di < dayCount; ++di) DayBits::set(row, di);
      continue;
    }
    static_assert(!displaceable(TemplateKind::HolidayVariant) &&
                  !displaceable(TemplateKind::EveryDay));
    const uint64_t* byMask = maskDays.row(ts[ti].mask);
    const size_t gone = displacedRow.used == 0 ? kNoIndex : displacedRow.find(ts[ti].id);
    for (size_t w = 0; w < runs.words; ++w) {
      row[w] = byMask[w] & ~(gone == kNoIndex ? 0 : displaced.row(gone)[w]);
    }
  }
  return runs;
}

// The calendar of the window, worked out once per day rather than once per
// shift: each day's local midnight, its calendar fields and the index of the
// week it lies in.
struct WindowDays {
  std::vector<Instant> days;
  std::vector<calendar::CivilFields> fields;
  std::vector<size_t> week;       // index into the week starts; weekCount: none
  std::vector<DateKey> weekDates;  // the week starts' dates
  Instant boundEnd;                // window end plus 24 hours
};

size_t weekIndexOf(const std::vector<DateKey>& weekDates, const Instant& t) {
  const DateKey wk = dateKeyOf(calendar::weekStartMonday(t));
  return static_cast<size_t>(std::find(weekDates.begin(), weekDates.end(), wk) -
                             weekDates.begin());
}

WindowDays windowDays(const calendar::MonthWindow& window,
                      const std::vector<Instant>& weekStarts) {
  WindowDays out;
  out.weekDates.reserve(weekStarts.size());
  for (const Instant& ws : weekStarts) out.weekDates.push_back(dateKeyOf(ws));
  out.days = calendar::windowDays(window);
  out.fields.reserve(out.days.size());
  out.week.reserve(out.days.size());
  for (const Instant& day : out.days) {
    out.fields.push_back(calendar::readFields(day));
    out.week.push_back(weekIndexOf(out.weekDates, day));
  }
  out.boundEnd = calendar::addDuration(window.end, kNanosPerDay);
  return out;
}

// The shift of one (start, end) clock-time pair on one day: whether it
// counts, its paid minutes and the index of its start's week.
struct DayShift {
  bool counted = false;
  int64_t paid = 0;
  size_t week = 0;
};

DayShift shiftOnDay(const WindowDays& wd, size_t di, const ClockPair& clock,
                    const calendar::MonthWindow& window, const calendar::Zone& zone) {
  DayShift out;
  const calendar::ShiftInterval shift =
      calendar::buildShiftIntervalOn(wd.fields[di], clock.start, clock.end, zone);
  if (!shift.ok || !calendar::isAfter(shift.end, shift.start)) return out;
  if (!calendar::intervalIntersects(shift.start, shift.end, window.start, wd.boundEnd)) return out;
  const int64_t total = calendar::minutesBetween(shift.start, shift.end);
  if (total < 1) return out;
  const int64_t paid = total - calendar::mandatoryBreak(total);
  if (paid < 1) return out;
  // A shift starts on its own day, whose week is known, unless its clock
  // time fell into a gap that moved it to another date.
  const calendar::CivilFields start = calendar::readFields(shift.start);
  const calendar::CivilFields& day = wd.fields[di];
  const bool sameDate = start.year == day.year && start.month == day.month && start.day == day.day;
  out.week = sameDate ? wd.week[di] : weekIndexOf(wd.weekDates, shift.start);
  out.paid = paid;
  out.counted = true;
  return out;
}

// Pass 1 of the day loop: per template, its paid minutes per week over the
// days it counts, which days those are, and the first of them.
struct TemplateShifts {
  size_t weekCols = 1;               // the week starts, plus a last column for
                                     // a week outside the window
  std::vector<int64_t> paidByWeek;   // [template * weekCols + week]
  std::vector<size_t> firstDay;      // kNoIndex: never counted
  DayBits counted;                   // one row per template

  TemplateShifts(size_t templates, size_t weekCount, size_t dayCount)
      : weekCols(weekCount + 1),
        paidByWeek(templates * weekCols, 0),
        firstDay(templates, kNoIndex),
        counted(dayCount, templates) {}
};

TemplateShifts paidMinutesPerShift(const Plans& plans, const DayBits& runs, const WindowDays& wd,
                                   const calendar::MonthWindow& window,
                                   const calendar::Zone& zone) {
  const size_t templateCount = plans.templates.size();
  const size_t dayCount = wd.days.size();
  const size_t weekCount = wd.weekDates.size();
  TemplateShifts out(templateCount, weekCount, dayCount);
  // Templates share a handful of clock times, so the shift of a clock-time
  // pair on a day is kept once worked out: per day, a direct-mapped cache
  // with one entry per pair that occurs, up to 256, by pair index. Months
  // with up to 256 pairs work out each pair and day once; a month with more
  // only works some out again, and the cache never grows past 256 entries a
  // day. Sized to the pairs, a small month touches one page of it.
  const size_t cachedPairs = std::clamp<size_t>(plans.clocks.size(), 1, 256);
  struct CachedShift {
    size_t pair = kNoIndex;
    DayShift shift;
  };
  std::vector<CachedShift> cache(dayCount * cachedPairs);
  for (size_t ti = 0; ti < templateCount; ++ti) {
    const size_t pair = plans.templates[ti].pair;
    if (pair == kNoIndex) continue;  // a clock text that cannot be read: never counts
    const uint64_t* row = runs.row(ti);
    int64_t* paid = &out.paidByWeek[ti * out.weekCols];
    for (size_t w = 0; w < runs.words; ++w) {
      for (uint64_t bits = row[w]; bits != 0; bits &= bits - 1) {
        const size_t di = w * 64 + static_cast<size_t>(std::countr_zero(bits));
        CachedShift& cached = cache[di * cachedPairs + pair % cachedPairs];
        if (cached.pair != pair) {
          cached.pair = pair;
          cached.shift = shiftOnDay(wd, di, plans.clocks[pair], window, zone);
        }
        const DayShift& shift = cached.shift;
        if (!shift.counted) continue;
        if (out.firstDay[ti] == kNoIndex) out.firstDay[ti] = di;
        DayBits::set(out.counted.row(ti), di);
        const size_t col = shift.week < weekCount ? shift.week : weekCount;
        paid[col] = wrapAdd(paid[col], shift.paid);
      }
    }
  }
  return out;
}

// The templates that count on some day, in the order in which a plain walk
// over the days (templates in input order within a day) first meets them:
// the order in which their roles first receive demand.
std::vector<size_t> orderOfFirstDemand(const std::vector<size_t>& firstDay, size_t dayCount) {
  std::vector<size_t> start(dayCount + 1, 0);
  for (const size_t fd : firstDay) {
    if (fd != kNoIndex) ++start[fd + 1];
  }
  for (size_t di = 0; di < dayCount; ++di) start[di + 1] += start[di];
  std::vector<size_t> order(start.back());
  for (size_t ti = 0; ti < firstDay.size(); ++ti) {
    if (firstDay[ti] != kNoIndex) order[start[firstDay[ti]]++] = ti;
  }
  return order;
}

// Role id to the role's dense slot in Demand, handing out slots in the order
// of first demand. Role ids are mostly small dense numbers: when those of the
// entries span no more than four times the entries, a slot sits at id - min
// in a plain array (plus one; 0: none yet), which is far smaller than a hash
// table and so stays in cache; otherwise the hash table serves.
struct RoleSlots {
  IdIndex hashed;
  std::vector<uint32_t> direct;
  int64_t minRole = 0;
};

RoleSlots roleSlotsFor(const std::vector<RoleEntry>& entries) {
  RoleSlots out;
  if (entries.empty() || entries.size() >= UINT32_MAX) return out;
  int64_t maxRole = entries[0].roleId;
  out.minRole = maxRole;
  for (const RoleEntry& e : entries) {
    out.minRole = std::min(out.minRole, e.roleId);
    maxRole = std::max(maxRole, e.roleId);
  }
  const uint64_t span = static_cast<uint64_t>(maxRole) - static_cast<uint64_t>(out.minRole);
  if (span < entries.size() * 4) out.direct.assign(span + 1, 0);
  return out;
}

size_t slotOf(RoleSlots& slots, Demand& d, int64_t roleId) {
  if (slots.direct.empty()) {
    return slots.hashed.findOrAdd(roleId, [&] { return roleSlot(d, roleId); });
  }
  uint32_t& slot =
      slots.direct[static_cast<uint64_t>(roleId) - static_cast<uint64_t>(slots.minRole)];
  if (slot == 0) slot = static_cast<uint32_t>(roleSlot(d, roleId) + 1);
  return slot - 1;
}

// Adds count times the template's weekly paid minutes for each entry in
// [begin, end) to one side (required or optional) of the accumulators. Summed
// count * paid over the days equals count times the summed paid minutes in
// wrapping arithmetic too, so each entry is added once per week, not once per
// shift.
struct DemandSide {
  std::vector<int64_t>& byRole;
  std::vector<int64_t>& byRoleWeek;
  int64_t& total;
};

void addEntries(Demand& d, RoleSlots& slots, DemandSide side, const RoleEntry* begin,
                const RoleEntry* end, const int64_t* paid, size_t weekCols) {
  const size_t weekCount = d.weekCount;
  for (const RoleEntry* e = begin; e != end; ++e) {
    const size_t slot = slotOf(slots, d, e->roleId);
    // A shift always starts on a day of the window, so its week is one of
    // the window's weeks; the last column only matters for zones whose
    // midnights do not exist, where such minutes count in the role total
    // alone.
    for (size_t w = 0; w < weekCols; ++w) {
      if (paid[w] == 0) continue;
      const int64_t minutes = wrapMul(e->count, paid[w]);
      side.byRole[slot] = wrapAdd(side.byRole[slot], minutes);
      side.total = wrapAdd(side.total, minutes);
      if (w < weekCount) {
        int64_t& cell = side.byRoleWeek[slot * weekCount + w];
        cell = wrapAdd(cell, minutes);
      }
    }
  }
}

// Pass 2: roles enter the accumulators in the order in which they first
// receive demand, as a plain walk over the days would insert them; then
// every entry adds its minutes, must-have entries to the required side and
// nice-to-have entries to the optional side.
void addRoleDemand(Demand& d, const Plans& plans, const TemplateShifts& shifts, size_t dayCount) {
  RoleSlots slots = roleSlotsFor(plans.entries);
  const DemandSide required{d.reqByRole, d.reqByRoleWeek, d.totalReq};
  const DemandSide optional{d.niceByRole, d.niceByRoleWeek, d.totalNice};
  const RoleEntry* entries = plans.entries.data();
  for (const size_t ti : orderOfFirstDemand(shifts.firstDay, dayCount)) {
    const TemplatePlan& plan = plans.templates[ti];
    const int64_t* paid = &shifts.paidByWeek[ti * shifts.weekCols];
    addEntries(d, slots, required, entries + plan.entriesBegin, entries + plan.mustEnd, paid,
               shifts.weekCols);
    addEntries(d, slots, optional, entries + plan.mustEnd, entries + plan.entriesEnd, paid,
               shifts.weekCols);
  }
}

// Pass 3, data issues: one text per counted shift of a template whose
// must-have counts exceed its minimum staffing, day by day and, within a day,
// in input order. The text of a template is built once and each shift refers
// to it (a month can list hundreds of thousands of issues). A template record
// takes far more than 4 bytes, so the texts never outnumber what a 32-bit
// reference can name.
records::RepeatedTexts dataIssues(const std::vector<records::ShiftTemplate>& templates,
                                  const Plans& plans, const TemplateShifts& shifts,
                                  size_t dayCount) {
  records::RepeatedTexts out;
  std::vector<size_t> issueTemplates;
  size_t issueCount = 0;
  for (size_t ti = 0; ti < templates.size(); ++ti) {
    if (shifts.firstDay[ti] == kNoIndex) continue;
    const TemplatePlan& plan = plans.templates[ti];
    int64_t sumMust = 0;
    for (size_t i = plan.entriesBegin; i < plan.mustEnd; ++i) {
      sumMust = wrapAdd(sumMust, plans.entries[i].count);
    }
    if (!breaksMinimum(sumMust, plan.minW)) continue;
    issueTemplates.push_back(ti);
    out.distinct.push_back(dataIssueText(templates[ti], sumMust, plan.minW));
    const uint64_t* row = shifts.counted.row(ti);
    for (size_t w = 0; w < shifts.counted.words; ++w) {
      issueCount += static_cast<size_t>(std::popcount(row[w]));
    }
  }
  out.order.reserve(issueCount);
  for (size_t di = 0; di < dayCount; ++di) {
    for (size_t i = 0; i < issueTemplates.size(); ++i) {
      if (DayBits::test(shifts.counted.row(issueTemplates[i]), di)) {
        out.order.push_back(static_cast<uint32_t>(i));
      }
    }
  }
  return out;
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

// The day loop in three passes over flat per-template plans instead of a walk
// over every template on every day; `referenceDayLoop` in demand_test.cc is
// that plain walk, written straight from the rules, and the DayLoop tests
// compare the two on hundreds of pseudo-random months. After a change here,
// rerun them and the benchmarks (bench/run; capacity_micro
// --benchmark_filter=dayLoop for this function alone).
Demand accumulateDemand(const std::vector<records::ShiftTemplate>& templates,
                        const calendar::HolidayTable& holidayData,
                        const calendar::MonthWindow& window,
                        const std::vector<Instant>& weekStarts, const calendar::Zone& zone) {
  Demand d;
  d.weekCount = weekStarts.size();
  const WindowDays wd = windowDays(window, weekStarts);
  const Plans plans = planTemplates(templates);
  const DayBits runs = runningDays(plans, holidayData, wd.fields);
  const TemplateShifts shifts = paidMinutesPerShift(plans, runs, wd, window, zone);
  addRoleDemand(d, plans, shifts, wd.days.size());
  d.issues = dataIssues(templates, plans, shifts, wd.days.size());
  return d;
}

}  // namespace capacity::assessment

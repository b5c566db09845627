// What one shift template means to the day loop, stated once. The day loop
// (demand.cc) plans its templates with these functions and capacity_check
// asks the same ones before it words a warning, so the two cannot drift.
//
//   {"zst_holiday_mode":true,"zst_parent_template_id":4,"holiday_ids":[9]}
//     kind HolidayVariant: runs on holiday 9 only and displaces every Plain
//     template with zst_id 4 there; its zst_day_mask is not read.
//   {"zst_holiday_mode":true}
//     kind EveryDay: runs on every day of the month; holiday_ids and
//     zst_day_mask are not read.
//   {"zst_day_mask":159,"zst_min_workers":-2}
//     kind Plain: runs Monday to Friday (159 & 127 = 31), minimum 0.
#pragma once

#include <cstdint>

#include "records/records.h"

namespace capacity::assessment {

enum class TemplateKind : uint8_t {
  Plain,           // not in holiday mode: runs by its weekday mask
  HolidayVariant,  // holiday mode with a parent: runs on its holidays only
  EveryDay,        // holiday mode without a parent: runs on every day
};

inline TemplateKind templateKind(const records::ShiftTemplate& t) {
  if (!t.ZstHolidayMode) return TemplateKind::Plain;
  return t.ZstParentTemplateID ? TemplateKind::HolidayVariant : TemplateKind::EveryDay;
}

// The day mask's weekday bits, Mon=1 ... Sun=64; higher bits are not read.
inline constexpr uint64_t kWeekdayBits = 127;
constexpr uint8_t weekdayBits(int64_t dayMask) {
  return static_cast<uint8_t>(static_cast<uint64_t>(dayMask) & kWeekdayBits);
}

// Which fields a template of each kind is run by: the day mask only for a
// Plain template, the parent and holiday ids only for a variant.
constexpr bool readsDayMask(TemplateKind k) { return k == TemplateKind::Plain; }
constexpr bool readsParentAndHolidays(TemplateKind k) { return k == TemplateKind::HolidayVariant; }

// A variant displaces, on its holidays, the templates whose zst_id is its
// parent id, but only Plain ones: a holiday-mode template is never
// displaced.
constexpr bool displaceable(TemplateKind k) { return k == TemplateKind::Plain; }

// The minimum staffing the run counts with: a negative minimum counts as 0.
constexpr int64_t effectiveMinWorkers(int64_t minWorkers) { return minWorkers < 0 ? 0 : minWorkers; }

// Only entries with a positive count add demand (a missing or null count is
// 0); the role of an entry without "role_id" is role 0.
inline bool countsEntry(const records::RoleCount& rc) { return rc.Count > 0; }

// The sum of the counted must-have entries (wrapping), and whether it
// breaks the minimum staffing: then the report lists a data issue for every
// counted shift of the template.
int64_t countedMustHaveSum(const records::ShiftTemplate& t);
constexpr bool breaksMinimum(int64_t mustSum, int64_t minWorkers) { return mustSum > minWorkers; }

}  // namespace capacity::assessment

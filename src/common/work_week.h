// The full-time week, which the run uses to fill in a missing weekly target
// and to turn shortfalls into staff to hire, and which the view uses to say
// how many people a figure stands for. Header only, so a unit that shows the
// figure needs no link to the unit that computes it.
#pragma once

#include <cstdint>

namespace capacity {

// One full-time week in minutes (38.5 hours): the weekly target of a user
// without usable hours, and the minutes of one full-time equivalent (FTE).
inline constexpr int64_t kFullTimeWeekMinutes = 2310;

}  // namespace capacity

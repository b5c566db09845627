// The run's steps from the decoded payload to the month's demand, in one
// place for every program that needs them: the engine builds its report on
// the result, capacity_check words its warnings from the same result, so
// both see the same window, weeks, holidays and shifts.
#pragma once

#include <vector>

#include "assessment/demand.h"
#include "calendar/civil_time.h"
#include "calendar/holiday.h"
#include "calendar/month.h"
#include "records/records.h"

namespace capacity::assessment {

struct MonthRun {
  calendar::MonthWindow window;
  std::vector<calendar::Instant> weekStarts;
  calendar::HolidayTable holidays;
  Demand demand;
};

// The window of the payload's month (of windowClock's month in zone when the
// payload names none), its week starts, the holiday table and the demand of
// every template over the window.
MonthRun runMonth(const records::Payload& payload, const calendar::Zone& zone,
                  const calendar::Instant& windowClock);

}  // namespace capacity::assessment

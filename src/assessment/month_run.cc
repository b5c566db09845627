/*
 * Builds one month's inputs in dependency order: the window from the payload's year and month, its
 * week starts, the holiday table, then the demand of the shift templates over them.
 */
#include "assessment/month_run.h"

namespace capacity::assessment {

MonthRun runMonth(const records::Payload& payload, const calendar::Zone& zone,
                  const calendar::Instant& windowClock) {
  MonthRun run;
  run.window = calendar::monthWindow(payload.Year, payload.Month, zone, windowClock);
  run.weekStarts = calendar::weekStarts(run.window);
  run.holidays = calendar::buildHolidayTable(payload.Holidays);
  run.demand =
      accumulateDemand(payload.ShiftTemplates, run.holidays, run.window, run.weekStarts, zone);
  return run;
}

}  // namespace capacity::assessment

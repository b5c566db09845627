// Why a month failed, in the words capacity_check uses for it: one line
// NAME:LINE:COLUMN: error: POINTER: WHAT, so an operator reads the reason
// in the batch's output and need not run capacity_check on each month.
//
//   m002.json:4:68: error: /payload/year: found a string; expected an integer ...
#pragma once

#include <string>
#include <string_view>

#include "calendar/civil_time.h"
#include "calendar/zone.h"
#include "i18n/language.h"

namespace capacity::batch {

// The line(s), each ending in a line feed, that capacity_check writes for a
// document capacity_analysis rejects; `shown` is the month's name as printed
// (already escaped).
// In `lang`: English for the reasons of -json.
std::string rejectionLines(std::string_view shown, std::string_view document,
                           const calendar::Zone& zone, const calendar::Instant& now,
                           i18n::Language lang = i18n::Language::English);

// NAME: error: WHAT, for a failure that is not the document's (a file that
// cannot be read, a report that cannot be written).
std::string failureLine(std::string_view shown, std::string_view what,
                        i18n::Language lang = i18n::Language::English);

}  // namespace capacity::batch

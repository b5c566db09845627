// Holidays: fixed days of the year or days relative to Easter Sunday.
//
// Easter Sunday falls on 2024-03-31, 2025-04-20, 2026-04-05; an
// "easter_relative" holiday with offset -2 falls on 2024-03-29.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "calendar/civil_time.h"
#include "records/records.h"

namespace capacity::calendar {

// Holiday id to the last input element with that id.
using HolidayTable = std::unordered_map<int64_t, records::Holiday>;

HolidayTable buildHolidayTable(const std::vector<records::Holiday>& holidays);

// For each input holiday, the index of the one read for its id: the last
// element with that id, which replaces every earlier one whole (its own
// index when no later element repeats the id).
//   ids 3, 5, 3   ->   2, 1, 2
std::vector<size_t> holidayReadForId(const std::vector<records::Holiday>& holidays);

// How a holiday's date is found: relative to Easter Sunday when
// "calculation_type" is exactly "easter_relative", otherwise from its month
// and day ("fixed", a missing type and any other text alike).
enum class HolidayKind { Fixed, EasterRelative };
HolidayKind holidayKind(const records::Holiday& holiday);

// The text "calculation_type" names a kind with: "fixed", "easter_relative".
std::string_view holidayKindName(HolidayKind kind);

// Whether `type` is one of the written names of a kind: "fixed",
// "easter_relative" or no text at all.
bool namesHolidayKind(std::string_view type);

// Whether a fixed holiday's month and day name a date of `year` as written:
// 31 April does not (the date counts on to 1 May), nor 29 February of a
// common year (no date at all).
bool fixedDateExists(const records::Holiday& holiday, int64_t year);

// The date on which one holiday falls in `year`, as 00:00 UTC (zone
// nullptr), possibly in a neighbouring year; no result for a fixed
// 29 February in a common year. The day loop uses it to place every holiday
// once per year instead of once per template and day.
std::optional<Instant> holidayDateInYear(const records::Holiday& holiday, int64_t year);

// 00:00 UTC (zone nullptr) of Easter Sunday of the year (anonymous Gregorian computus).
Instant calculateEaster(int64_t year);

// --- Reference model ---------------------------------------------------------
// The holiday question in its plain form, one day and one template at a time.
// The run never asks it this way: the day loop (assessment/demand.cc) answers
// it from a table of holiday days built once per run. The tests check that
// table against these two, which is why they stay public.

// Whether the local calendar date of `date` is the holiday date of at least
// one listed id that the table holds.
bool isHolidayDate(const Instant& date, const std::vector<int64_t>& holidayIds,
                   const HolidayTable& holidayData);

// Compares the calendar dates of a and b, each read in its own zone.
bool isSameDay(const Instant& a, const Instant& b);

}  // namespace capacity::calendar

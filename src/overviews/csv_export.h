// src/overviews: the year and the organisation at a glance, as page, text and CSV.
//
// The spreadsheet export (-csv DIR): the export's tables (export_tables.h)
// as three CSV files that a spreadsheet opens without an import dialog.
// UTF-8 with a byte order mark (which tells a spreadsheet the encoding), a
// header row of snake_case names, a comma between cells, a dot for
// decimals, CRLF line ends and one row per observation. Text cells are
// written so that no spreadsheet runs them (csvText): "=1+2" becomes "'=1+2".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "overviews/export_tables.h"

namespace capacity::view {

// A text cell: control characters, bidi controls and bytes that are not
// UTF-8 escaped as on a terminal (common/escape.h); a cell that starts with
// =, +, -, @, a tab or a carriage return and is not a number gets a leading
// apostrophe, which a spreadsheet shows as text instead of running it as a
// formula; a cell with a comma, a quote or a line end is quoted, quotes
// doubled.
//
//   csvText("ward 7")        ward 7
//   csvText("=HYPERLINK(1)") '=HYPERLINK(1)
//   csvText("-12.5")         -12.5           a number stays a number
//   csvText("a,\"b\"")       "a,""b"""
std::string csvText(std::string_view text);

// Minutes as hours with two decimals, rounded half away from zero: 20 -> "0.33".
std::string csvHours(int64_t minutes);

// A value of the export's tables (export_tables.h) as a CSV cell: text
// through csvText, minutes through csvHours, doubles in their shortest form,
// a month by its key, true or false; nothing for an empty value.
std::string csvValue(const Value& value);

// A table's header row and its rows, CRLF after each.
std::string csvHeader(const Table& table);
std::string csvRows(const std::vector<Row>& rows);

// What every file starts with: the UTF-8 byte order mark.
inline constexpr std::string_view kCsvStart = "\xEF\xBB\xBF";

}  // namespace capacity::view

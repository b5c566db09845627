// src/overviews: the year and the organisation at a glance, as page, text and CSV.
//
// The spreadsheet export (-csv DIR): the figures as three CSV files that a
// spreadsheet opens without an import dialog. UTF-8 with a byte order mark
// (which tells a spreadsheet the encoding), a header row of snake_case
// names, a comma between cells, a dot for decimals, CRLF line ends and one
// row per observation:
//
//   roles.csv              one row per department, month and role
//   department_months.csv  one row per department and month
//   findings.csv           one row per finding: the months' own, and the
//                          organisation's about its inputs
//
// capacity_view(1) documents every column. Text cells are written so that
// no spreadsheet runs them (csvText): "=1+2" becomes "'=1+2".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "overviews/organisation.h"
#include "overviews/overview.h"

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

// The three files' rows for one department, header rows aside. The
// department's inputs: what its overview shows (one per month), every
// input read (for the months' findings), the organisation's findings.
struct CsvRows {
  std::string roles;
  std::string months;
  std::string findings;
};
CsvRows departmentRows(const std::string& department, const Overview& o,
                       const DepartmentRead& read);

// The names of the files and their header rows, CRLF included.
struct CsvFile {
  const char* name;
  const char* header;
};
inline constexpr CsvFile kRolesCsv = {
    "roles.csv",
    "department,department_id,month,file,role_id,required_demand_hours,optional_demand_hours,"
    "capacity_hours,required_shortfall_hours,optional_shortfall_hours,fte_needed_for_required,"
    "fte_needed_for_optional,fte_needed_total,people_needed_for_required,"
    "people_needed_for_optional,people_needed_total\r\n"};
inline constexpr CsvFile kMonthsCsv = {
    "department_months.csv",
    "department,department_id,month,file,input,required_coverage,optional_coverage,"
    "reserve_coverage,progress_score,required_shortfall_hours,optional_shortfall_hours,"
    "people_needed_for_required,people_needed_for_optional,roles_short_of_required,"
    "data_left_out,findings,data_issues\r\n"};
inline constexpr CsvFile kFindingsCsv = {
    "findings.csv", "department,month,file,line,column,code,words\r\n"};

// What every file starts with: the UTF-8 byte order mark.
inline constexpr std::string_view kCsvStart = "\xEF\xBB\xBF";

}  // namespace capacity::view

// src/overviews: the year and the organisation at a glance, as page, text and CSV.
//
// The export's tables, worked out once: their columns and, a department at a
// time, their rows of typed values. The CSV files (csv_export) and the
// workbook's sheets (workbook_export) both write these rows, each in its own
// form: the CSV's 254.25 is the workbook's number 254.25 shown as 254.3, its
// 2024-03 the workbook's date 2024-03-01 shown as 2024-03.
//
//   roles              one row per department, month and role
//   department_months  one row per department and month
//   findings           one row per finding: the months' own, and the
//                      organisation's about its inputs
//
// capacity_view(1) documents every column.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/gregorian.h"
#include "overviews/organisation.h"
#include "overviews/overview.h"

namespace capacity::view {

// What a value is, which says how each form writes it.
enum class ValueKind : uint8_t {
  Empty,     // no value: an empty CSV cell, an empty workbook cell
  Text,      // text taken from the input or made here
  Minutes,   // minutes, written as hours
  Fraction,  // a coverage from 0 to 1: a percentage in the workbook
  Score,     // the progress score
  Number,    // any other double (the report's FTE fields)
  Count,     // a whole number from 0
  Integer,   // a whole number with a sign (an id)
  Month,     // a month, by its first day, and its key "2024-03"
  Flag,      // true or false
};

struct Value {
  ValueKind kind = ValueKind::Empty;
  std::string text;               // Text; Month: its key, as the CSV writes it
  int64_t integer = 0;            // Minutes, Integer
  uint64_t count = 0;             // Count
  double number = 0;              // Fraction, Score, Number
  calendar::CivilDate date{};     // Month: its first day (year 0 when the key names none)
  bool flag = false;              // Flag
  bool shortfall = false;         // a shortfall: shaded in the workbook when above zero
};

using Row = std::vector<Value>;

// The CSV's names are read by programs and never translated; the
// workbook's words are for people, English ids of the catalogue.
struct Column {
  std::string_view name;   // the CSV's snake_case name
  std::string_view words;  // the workbook's header
};

struct Table {
  std::string_view file;   // the CSV file
  std::string_view sheet;  // the workbook's sheet
  std::vector<Column> columns;
};

enum TableIndex : size_t { kRolesTable, kMonthsTable, kFindingsTable, kTables };

// The three tables, in the order both forms write them.
const std::array<Table, kTables>& exportTables();

// The rows of the three tables for one department. The department's inputs:
// what its overview shows (one per month), every input read (for the
// months' findings), the organisation's findings.
using TableRows = std::array<std::vector<Row>, kTables>;
TableRows departmentTables(const std::string& department, const Overview& o,
                           const DepartmentRead& read);

}  // namespace capacity::view

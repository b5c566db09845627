// src/overviews: the year and the organisation at a glance, as page, text and CSV.
//
// The workbook export (-xlsx FILE): one .xlsx for whatever -csv covers, a
// month, a year or an organisation. Its first sheet sums up what the page
// shows first, then one sheet per table of the export (export_tables.h),
// with the same rows as the CSV files:
//
//   Summary            the verdict; for one month its figures and weeks, for
//                      a year its months, for an organisation its departments
//   Roles, Department months, Findings
//
// Sheet names, headers and labels are in the reader's language; the CSV
// keeps its snake_case names, which programs read.
//
// Cells hold numbers, dates and text as the workbook unit writes them
// (workbook/workbook.h): hours as numbers with one decimal shown, coverage as
// percentages, counts as whole numbers, months and weeks as dates, and text
// that never runs as a formula. A shortfall above zero is shaded.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "i18n/language.h"
#include "overviews/export_tables.h"
#include "overviews/organisation.h"
#include "overviews/overview.h"
#include "workbook/workbook.h"

namespace capacity::view {

// A value of the export's tables as a workbook cell. Hours hold the CSV's
// value (hundredths of an hour) and show one decimal.
workbook::Cell workbookCell(const Value& value);

// The workbook while the departments are read: its sheets, opened with their
// header rows, filled a department at a time.
struct WorkbookOutput {
  i18n::Language lang = i18n::Language::English;  // of its sheet names, headers and labels
  workbook::BookPtr book;
  size_t summary = 0;
  std::array<size_t, kTables> sheets{};
};

// False, with the reason in `error`, when the file cannot be made.
bool openWorkbook(const std::string& path, i18n::Language lang, WorkbookOutput& out,
                  std::string& error);
bool appendTables(WorkbookOutput& out, const TableRows& rows);

// The summary sheet, once every department is read: a year's (one month's
// when the year holds one), or an organisation's.
void summariseYear(WorkbookOutput& out, const Overview& o);
void summariseOrganisation(WorkbookOutput& out, const Organisation& org);

// Writes the file; the reason when it cannot be written, else empty.
std::string closeWorkbook(WorkbookOutput& out);

}  // namespace capacity::view

// A workbook for a spreadsheet: sheets of cells written with Debian's
// libxlsxwriter into one .xlsx file. Knows cells and sheets, nothing of
// reports: the tables it is given say what each cell holds and how it shows.
//
// Every cell keeps its value's type: hours, percentages and counts are
// numbers with a number format, months and weeks are dates, text is a string
// cell and never a formula, whatever it starts with ("=1+2" stays those
// four characters). A table's sheet has its header row frozen and filtered
// and its columns as wide as their widest cell:
//
//   Roles                                      (header frozen, filter arrows)
//   Department  Month    Role  Required demand (h)  Required shortfall (h)
//   ward        2024-03     1               1,371.5                   254.3 (shaded)
//
// The workbook is written row by row (libxlsxwriter's constant_memory
// mode): a row is added after the rows above it, and a sheet's memory stays
// one row whatever the number of rows. A table longer than a sheet's
// 1,048,576 rows goes on in a sheet of the same name with " 2", " 3" after
// it, under the same header row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/gregorian.h"

namespace capacity::workbook {

// How a cell shows its value.
enum class Shape : uint8_t {
  Blank,    // nothing: a value the row does not have
  Text,     // a string cell
  Hours,    // a number with one decimal and grouped digits: 1,371.5
  Percent,  // a fraction shown as a whole percentage: 0.87 shows 87%
  Score,    // a number with two decimals: 0.82
  Count,    // a whole number: 7
  Number,   // a number as the spreadsheet shows it by default
  Month,    // a date, its first day, shown 2024-03
  Day,      // a date shown 2024-02-26
  Flag,     // TRUE or FALSE
};

struct Cell {
  Shape shape = Shape::Blank;
  std::string text;               // Text; a date's text
  double number = 0;              // Hours, Percent, Score, Count, Number
  calendar::CivilDate date{};     // Month, Day
  bool flag = false;              // Flag
  bool shaded = false;            // a shortfall: shaded as the pages shade one
  bool heading = false;           // bold, as a heading of the rows below
};

Cell text(std::string_view value);
Cell number(Shape shape, double value, bool shaded = false);
// A date, and its text for a year the spreadsheet's dates do not reach.
Cell date(Shape shape, const calendar::CivilDate& value, std::string_view asText);
Cell flag(bool value);
Cell heading(std::string_view value);

// Years a spreadsheet's dates reach; a date outside them is written as its
// text instead.
inline constexpr int64_t kFirstYear = 1900;
inline constexpr int64_t kLastYear = 9999;
// The rows of one sheet, and the characters of one string cell; a longer
// text is cut at a character's start and ends with an ellipsis.
inline constexpr size_t kSheetRows = 1048576;
inline constexpr size_t kCellCharacters = 32767;

struct Book;  // libxlsxwriter's workbook and the state of its sheets
struct BookDeleter {
  void operator()(Book* book) const;
};
using BookPtr = std::unique_ptr<Book, BookDeleter>;

// A new workbook to be written to `path`; nothing, with the reason in
// `error`, when it cannot be started. Closing it (close) writes the file.
BookPtr open(const std::string& path, std::string& error);

// A sheet of tables: its header row frozen and filtered. Sheets are shown in
// the order they are added. Names are at most 31 characters, without any of
// []:*?/\ (the spreadsheet's rule), and differ in more than letter case.
size_t addTable(Book& book, std::string_view name, const std::vector<std::string>& headers);
// A sheet of free rows (a summary): nothing frozen or filtered.
size_t addSheet(Book& book, std::string_view name);

// Appends a row to a sheet. Returns false once the workbook has failed
// (error says why; later rows are ignored).
bool appendRow(Book& book, size_t sheet, const std::vector<Cell>& row);

// Fits the columns, writes the file and frees the workbook; the reason
// when the file could not be written, else empty.
std::string close(BookPtr book);

// The first error met while writing cells, or empty.
std::string error(const Book& book);

// The columns a cell's shown value takes, for fitting its column.
size_t shownWidth(const Cell& cell);

}  // namespace capacity::workbook

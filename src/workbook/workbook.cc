#include "workbook/workbook.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/display_width.h"
#include "common/escape.h"

namespace capacity::workbook {

namespace {

// The pages' colour for a shortfall (vermillion, of the Okabe-Ito palette
// the month page draws its bars in), under black text: 5.4 to 1.
constexpr lxw_color_t kShortfallFill = 0xD55E00;
constexpr lxw_color_t kInk = 0x000000;

// Columns never get wider than this many characters: a long finding stays
// readable in its cell without pushing the next column off the screen.
constexpr size_t kWidestColumn = 80;
// A column is this much wider than its widest text, for the filter arrow.
constexpr double kColumnPadding = 2.5;

constexpr size_t kShapes = static_cast<size_t>(Shape::Flag) + 1;

// One number format per shape; an empty one leaves the spreadsheet's own.
constexpr std::array<const char*, kShapes> kNumberFormats = {
    "", "", "#,##0.0", "0%", "0.00", "0", "", "yyyy-mm", "yyyy-mm-dd", ""};

size_t textWidth(std::string_view text) { return std::min(displayWidth(text), kWidestColumn); }

std::string lxwError(lxw_error err) { return lxw_strerror(err); }

}  // namespace

// What a Book holds: outside the anonymous namespace because Book, named in
// the header, is not inside it.
struct Part {
  lxw_worksheet* sheet = nullptr;
  size_t rows = 0;
};

struct SheetState {
  std::string name;
  bool table = false;
  std::vector<std::string> headers;
  std::vector<Part> parts;  // a table beyond a sheet's rows goes on in a second one
  std::vector<size_t> widths;
  size_t columns = 0;
};

// A format for each shape, shaded or not, bold or not.
struct Formats {
  std::array<std::array<std::array<lxw_format*, 2>, 2>, kShapes> of{};
  lxw_format* header = nullptr;
};

struct Book {
  lxw_workbook* workbook = nullptr;
  std::string path;
  Formats formats;
  std::vector<SheetState> sheets;
  std::string error;
  bool written = false;  // closed with every row in the file
};

void BookDeleter::operator()(Book* book) const {
  // A workbook given up on is still closed by libxlsxwriter, which frees it;
  // its file, made when it was opened, is removed again.
  if (book->workbook != nullptr) workbook_close(book->workbook);
  if (!book->written) std::remove(book->path.c_str());
  delete book;
}

Cell text(std::string_view value) {
  Cell c;
  c.shape = Shape::Text;
  c.text = escapeUntrusted(value);
  if (c.text.size() > kCellCharacters) {
    // Cut at the start of a character (never inside a UTF-8 sequence), and
    // say so: the spreadsheet counts characters, this counts bytes, so the
    // cut text is always short enough.
    size_t end = kCellCharacters - 3;
    while (end > 0 && (static_cast<unsigned char>(c.text[end]) & 0xC0) == 0x80) --end;
    c.text.resize(end);
    c.text += "\xE2\x80\xA6";
  }
  return c;
}

Cell number(Shape shape, double value, bool shaded) {
  Cell c;
  c.shape = shape;
  c.number = value;
  c.shaded = shaded;
  return c;
}

Cell date(Shape shape, const calendar::CivilDate& value, std::string_view asText) {
  Cell c = text(asText);
  c.shape = shape;
  c.date = value;
  return c;
}

Cell flag(bool value) {
  Cell c;
  c.shape = Shape::Flag;
  c.flag = value;
  return c;
}

Cell heading(std::string_view value) {
  Cell c = text(value);
  c.heading = true;
  return c;
}

size_t shownWidth(const Cell& cell) {
  switch (cell.shape) {
    case Shape::Blank:
      return 0;
    case Shape::Text:
      return textWidth(cell.text);
    case Shape::Month:
    case Shape::Day:
      return textWidth(cell.text);
    case Shape::Flag:
      return 5;
    case Shape::Percent:
      return 4;
    case Shape::Hours:
    case Shape::Score:
    case Shape::Count:
    case Shape::Number:
      break;
  }
  // The digits before the point, with a group comma for every three, a sign
  // and the decimals the format shows.
  const double magnitude = cell.number < 0 ? -cell.number : cell.number;
  size_t digits = 1;
  for (double tens = 10; tens <= magnitude && digits < 309; tens *= 10) ++digits;
  const size_t sign = cell.number < 0 ? 1 : 0;
  switch (cell.shape) {
    case Shape::Hours:
      return sign + digits + (digits - 1) / 3 + 2;
    case Shape::Score:
      return sign + digits + 3;
    case Shape::Number:
      return sign + digits + 6;  // a fraction, shown to the column's width
    default:
      return sign + digits;
  }
}

BookPtr open(const std::string& path, std::string& error) {
  // libxlsxwriter opens the file only when it is closed, and then names no
  // reason when it cannot; the file is made here first to learn why.
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    error = std::strerror(errno);
    return nullptr;
  }
  std::fclose(file);
  BookPtr book(new Book);
  book->path = path;
  // Rows go to a temporary file as they are written, so a sheet holds one
  // row in memory; the temporary files go where the system keeps them.
  lxw_workbook_options options = {};
  options.constant_memory = LXW_TRUE;
  book->workbook = workbook_new_opt(path.c_str(), &options);
  if (book->workbook == nullptr) {
    error = "cannot start a workbook";
    return nullptr;  // the deleter removes the file made above
  }
  // One format per distinct look, shared by the shapes that look alike:
  // libxlsxwriter numbers a format the first time a cell uses it, but looks
  // a second format of the same look up anew for every cell (a hash of the
  // whole format), which made a large workbook a tenth slower. The plain
  // look is the sheet's default and needs no format at all.
  for (size_t s = 0; s < kShapes; ++s) {
    for (int shaded = 0; shaded < 2; ++shaded) {
      for (int bold = 0; bold < 2; ++bold) {
        lxw_format*& f = book->formats.of[s][shaded][bold];
        for (size_t earlier = 0; earlier < s && f == nullptr; ++earlier) {
          if (std::string_view(kNumberFormats[earlier]) == kNumberFormats[s]) {
            f = book->formats.of[earlier][shaded][bold];
          }
        }
        const bool plain = kNumberFormats[s][0] == '\0' && !shaded && !bold;
        if (f != nullptr || plain) continue;
        f = workbook_add_format(book->workbook);
        if (kNumberFormats[s][0] != '\0') format_set_num_format(f, kNumberFormats[s]);
        if (shaded) {
          format_set_pattern(f, LXW_PATTERN_SOLID);
          format_set_bg_color(f, kShortfallFill);
          format_set_font_color(f, kInk);
        }
        if (bold) format_set_bold(f);
      }
    }
  }
  book->formats.header = workbook_add_format(book->workbook);
  format_set_bold(book->formats.header);
  format_set_text_wrap(book->formats.header);
  format_set_align(book->formats.header, LXW_ALIGN_VERTICAL_TOP);
  return book;
}

namespace {

bool fail(Book& book, std::string why) {
  if (book.error.empty()) book.error = std::move(why);
  return false;
}

// A sheet in the workbook under `name`, or under "name 2", "name 3" for a
// table's further parts.
bool addPart(Book& book, SheetState& state) {
  std::string name = state.name;
  if (!state.parts.empty()) {
    const std::string number = " " + std::to_string(state.parts.size() + 1);
    name = name.substr(0, LXW_SHEETNAME_MAX - number.size()) + number;
  }
  lxw_worksheet* sheet = workbook_add_worksheet(book.workbook, name.c_str());
  if (sheet == nullptr) return fail(book, "cannot add the sheet " + escapeUntrusted(name));
  state.parts.push_back({sheet, 0});
  if (!state.table) return true;
  const lxw_format* header = book.formats.header;
  for (size_t c = 0; c < state.headers.size(); ++c) {
    const lxw_error err =
        worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), state.headers[c].c_str(),
                               const_cast<lxw_format*>(header));
    if (err != LXW_NO_ERROR) return fail(book, lxwError(err));
  }
  state.parts.back().rows = 1;
  worksheet_freeze_panes(sheet, 1, 0);
  return true;
}

size_t add(Book& book, std::string_view name, bool table, const std::vector<std::string>& headers) {
  SheetState state;
  state.name = std::string(name);
  state.table = table;
  for (const std::string& h : headers) state.headers.push_back(escapeUntrusted(h));
  state.columns = headers.size();
  state.widths.assign(headers.size(), 0);
  // A header wraps onto its words' lines; the column needs its longest word.
  for (size_t c = 0; c < headers.size(); ++c) {
    size_t start = 0;
    while (start <= state.headers[c].size()) {
      const size_t end = std::min(state.headers[c].find(' ', start), state.headers[c].size());
      state.widths[c] =
          std::max(state.widths[c],
                   textWidth(std::string_view(state.headers[c]).substr(start, end - start)));
      start = end + 1;
    }
  }
  addPart(book, state);
  book.sheets.push_back(std::move(state));
  return book.sheets.size() - 1;
}

lxw_error writeCell(const Book& book, lxw_worksheet* sheet, lxw_row_t row, lxw_col_t col,
                    const Cell& cell) {
  lxw_format* format =
      book.formats.of[static_cast<size_t>(cell.shape)][cell.shaded ? 1 : 0][cell.heading ? 1 : 0];
  switch (cell.shape) {
    case Shape::Blank:
      return cell.shaded ? worksheet_write_blank(sheet, row, col, format) : LXW_NO_ERROR;
    case Shape::Text:
      // A string cell, never a formula: "=1+2" is these four characters.
      return worksheet_write_string(sheet, row, col, cell.text.c_str(), format);
    case Shape::Flag:
      return worksheet_write_boolean(sheet, row, col, cell.flag ? 1 : 0, format);
    case Shape::Month:
    case Shape::Day: {
      if (cell.date.year < kFirstYear || cell.date.year > kLastYear) {
        return worksheet_write_string(sheet, row, col, cell.text.c_str(),
                                      book.formats.of[static_cast<size_t>(Shape::Text)][0][0]);
      }
      lxw_datetime when = {
          static_cast<int>(cell.date.year), cell.date.month, cell.date.day, 0, 0, 0};
      return worksheet_write_datetime(sheet, row, col, &when, format);
    }
    case Shape::Hours:
    case Shape::Percent:
    case Shape::Score:
    case Shape::Count:
    case Shape::Number:
      return worksheet_write_number(sheet, row, col, cell.number, format);
  }
  return LXW_NO_ERROR;
}

}  // namespace

size_t addTable(Book& book, std::string_view name, const std::vector<std::string>& headers) {
  return add(book, name, true, headers);
}

size_t addSheet(Book& book, std::string_view name) { return add(book, name, false, {}); }

bool appendRow(Book& book, size_t sheet, const std::vector<Cell>& row) {
  if (!book.error.empty()) return false;
  SheetState& state = book.sheets[sheet];
  if (state.parts.empty()) return false;  // the sheet could not be added
  if (state.parts.back().rows == kSheetRows && !addPart(book, state)) return false;
  Part& part = state.parts.back();
  if (row.size() > state.widths.size()) state.widths.resize(row.size(), 0);
  for (size_t c = 0; c < row.size() && c < LXW_COL_MAX; ++c) {
    const lxw_error err = writeCell(book, part.sheet, static_cast<lxw_row_t>(part.rows),
                                    static_cast<lxw_col_t>(c), row[c]);
    if (err != LXW_NO_ERROR) return fail(book, lxwError(err));
    state.widths[c] = std::max(state.widths[c], shownWidth(row[c]));
  }
  ++part.rows;
  return true;
}

std::string error(const Book& book) { return book.error; }

std::string close(BookPtr book) {
  for (const SheetState& state : book->sheets) {
    for (const Part& part : state.parts) {
      for (size_t c = 0; c < state.widths.size() && c < LXW_COL_MAX; ++c) {
        const auto col = static_cast<lxw_col_t>(c);
        worksheet_set_column(part.sheet, col, col,
                             static_cast<double>(state.widths[c]) + kColumnPadding, nullptr);
      }
      if (state.table && state.columns > 0) {
        worksheet_autofilter(part.sheet, 0, 0, static_cast<lxw_row_t>(part.rows - 1),
                             static_cast<lxw_col_t>(state.columns - 1));
      }
    }
  }
  std::string why = book->error;
  const lxw_error err = workbook_close(book->workbook);
  book->workbook = nullptr;  // closed and freed, whatever the outcome
  if (why.empty() && err != LXW_NO_ERROR) why = lxwError(err);
  book->written = why.empty();
  return why;
}

}  // namespace capacity::workbook

// src/overviews: the year and the organisation at a glance, as page, text and CSV.

#include "overviews/workbook_export.h"

#include <vector>

#include "common/number_text.h"
#include "formatting/format.h"
#include "i18n/catalogue.h"
#include "month_view/figures.h"
#include "overviews/csv_export.h"

namespace capacity::view {

namespace {

using i18n::tr;
using workbook::Cell;
using workbook::Shape;

// Hours as the CSV writes them, hundredths of an hour, read back: the two
// forms hold the same number.
double hoursOf(int64_t minutes) {
  // Reads back the CSV's own text instead of dividing minutes, so the workbook's number and the
  // CSV file's are the same hundredths of an hour.
  double hours = 0;
  number::parseDecimal(csvHours(minutes), hours);
  return hours;
}

// A cell is shaded only when it is a shortfall and above zero; zero minutes stay plain even in a
// shortfall column.
Cell hoursCell(int64_t minutes, bool shortfall) {
  return workbook::number(Shape::Hours, hoursOf(minutes), shortfall && minutes > 0);
}

// Unsigned minutes are passed on as signed, so both kinds share the one shading rule.
Cell hoursCell(uint64_t minutes, bool shortfall) {
  return hoursCell(static_cast<int64_t>(minutes), shortfall);
}

// Counts are stored as doubles; without `shortfall` they are never shaded, as for data-issue
// shifts and warnings.
Cell countCell(uint64_t n, bool shortfall = false) {
  return workbook::number(Shape::Count, static_cast<double>(n), shortfall && n > 0);
}

// The day is set to 1 so the cell's date is the month's first day, with monthKey as its text; a
// month without a known start gives an empty cell.
Cell monthCell(const std::optional<calendar::CivilDate>& start) {
  if (!start) return Cell{};
  const calendar::CivilDate first = {start->year, start->month, 1};
  return workbook::date(Shape::Month, first, monthKey(first));
}

// A row of label and value.
void labelled(WorkbookOutput& out, std::string_view label, Cell value) {
  // Every labelled row goes to the summary sheet, after whatever rows are already there.
  workbook::appendRow(*out.book, out.summary, {workbook::heading(label), std::move(value)});
}

void blankRow(WorkbookOutput& out) { workbook::appendRow(*out.book, out.summary, {}); }

void headingRow(WorkbookOutput& out, const std::vector<std::string_view>& words) {
  std::vector<Cell> row;
  for (const std::string_view w : words) row.push_back(workbook::heading(w));
  workbook::appendRow(*out.book, out.summary, row);
}

// Verdicts are kept without a closing full stop; this adds one, as the text view does.
Cell sentence(const std::string& words) { return workbook::text(words + "."); }

// One month, as its page opens: the verdict, the month, the overall values
// and the weeks.
void summariseMonth(WorkbookOutput& out, const OverviewMonth& m) {
  // f.report is dereferenced without a check, so each month passed in must carry its report.
  const Figures& f = m.figures;
  const records::AssessResponse& report = *f.report;
  labelled(out, tr(out.lang, "Verdict"), sentence(f.verdict));
  // A month whose start could not be read falls back to its title as plain text.
  labelled(out, tr(out.lang, "Month"),
           f.monthStart ? monthCell(f.monthStart) : workbook::text(f.monthTitle));
  labelled(out, tr(out.lang, "Run id"), workbook::text(report.RunId));
  labelled(out, tr(out.lang, "Created"), workbook::text(report.CreatedAtISO));
  blankRow(out);
  // Three coverages, then the progress score.
  const auto measures = overallMeasures(report.Overall);
  // Every measure but the last is a percentage and the last is the score: with four measures,
  // indices 0 to 2 are Percent and index 3 is Score.
  for (size_t i = 0; i < measures.size(); ++i) {
    labelled(out, tr(out.lang, measures[i].label),
             workbook::number(i + 1 < measures.size() ? Shape::Percent : Shape::Score,
                              measures[i].value));
  }
  labelled(out, tr(out.lang, "Reserve target"),
           workbook::number(Shape::Percent, report.ReserveTargetPct));
  labelled(out, tr(out.lang, "Required shortfall (h)"),
           hoursCell(f.requiredShortfallMinutes, true));
  labelled(out, tr(out.lang, "Optional shortfall (h)"),
           hoursCell(f.optionalShortfallMinutes, true));
  labelled(out, tr(out.lang, "Roles short of required"), countCell(f.rolesShortOfRequired, true));
  labelled(out, tr(out.lang, "Data-issue shifts"), countCell(f.issueShifts));
  blankRow(out);
  // Five headings, while a week's row has four to six cells: each of the two "beyond" notes that
  // applies adds its own cell, so a week spilling over both ends fills a sixth column.
  headingRow(out, {tr(out.lang, "Week of"), tr(out.lang, "Required demand (h)"),
                   tr(out.lang, "Optional demand (h)"), tr(out.lang, "Capacity (h)"),
                   tr(out.lang, "Beyond the month")});
  for (const WeekFigures& w : f.weeks) {
    std::vector<Cell> row;
    // A week whose start could not be read keeps its start as written, as text.
    row.push_back(w.start ? workbook::date(Shape::Day, *w.start, dayText(*w.start))
                          : workbook::text(w.line->WeekStartISO));
    row.push_back(hoursCell(w.line->RequiredMinutes, false));
    row.push_back(hoursCell(w.line->NiceMinutes, false));
    row.push_back(hoursCell(w.line->CapacityMinutes, false));
    if (w.startsBeforeMonth) row.push_back(workbook::text(tr(out.lang, "starts before the month")));
    if (w.endsAfterMonth) row.push_back(workbook::text(tr(out.lang, "ends after the month")));
    workbook::appendRow(*out.book, out.summary, row);
  }
}

}  // namespace

// The switch names every ValueKind; the final return only covers a value outside the enum. Number
// and Count are shaded as shortfalls only when above zero; Integer is never shaded.
workbook::Cell workbookCell(const Value& value) {
  switch (value.kind) {
    case ValueKind::Empty:
      return Cell{};
    case ValueKind::Text:
      return workbook::text(value.text);
    case ValueKind::Minutes:
      return hoursCell(value.integer, value.shortfall);
    case ValueKind::Fraction:
      return workbook::number(Shape::Percent, value.number);
    case ValueKind::Score:
      return workbook::number(Shape::Score, value.number);
    case ValueKind::Number:
      return workbook::number(Shape::Number, value.number, value.shortfall && value.number > 0);
    case ValueKind::Count:
      return countCell(value.count, value.shortfall);
    case ValueKind::Integer:
      return workbook::number(Shape::Count, static_cast<double>(value.integer));
    case ValueKind::Month:
      return workbook::date(Shape::Month, value.date, value.text);
    case ValueKind::Flag:
      return workbook::flag(value.flag);
  }
  return Cell{};
}

// Must come first. It makes the summary sheet before the tables, so Summary is the workbook's
// first sheet even though it is filled last. On failure, `error` is left as workbook::open set it,
// and no sheet is made.
bool openWorkbook(const std::string& path, i18n::Language lang, WorkbookOutput& out,
                  std::string& error) {
  out.lang = lang;
  out.book = workbook::open(path, error);
  if (out.book == nullptr) return false;
  out.summary = workbook::addSheet(*out.book, tr(lang, "Summary"));
  // out.sheets[t] holds the sheet of exportTables()[t], which is the index appendTables uses for
  // rows[t].
  for (size_t t = 0; t < kTables; ++t) {
    const Table& table = exportTables()[t];
    std::vector<std::string> headers;
    for (const Column& c : table.columns) headers.emplace_back(tr(lang, c.words));
    out.sheets[t] = workbook::addTable(*out.book, tr(lang, table.sheet), headers);
  }
  return true;
}

// May be called once per department, appending below the rows already there. It stops at the first
// row that cannot be appended and returns false; rows appended before it stay.
bool appendTables(WorkbookOutput& out, const TableRows& rows) {
  std::vector<Cell> cells;
  for (size_t t = 0; t < kTables; ++t) {
    for (const Row& row : rows[t]) {
      cells.clear();
      for (const Value& v : row) cells.push_back(workbookCell(v));
      if (!workbook::appendRow(*out.book, out.sheets[t], cells)) return false;
    }
  }
  return true;
}

void summariseYear(WorkbookOutput& out, const Overview& o) {
  // A year of one month writes that month's summary instead, as its page would open.
  if (o.months.size() == 1) return summariseMonth(out, o.months.front());
  labelled(out, tr(out.lang, "Verdict"), sentence(o.verdict));
  const std::string ids = departmentIdsText(o.departmentIds, out.lang);
  if (!ids.empty()) labelled(out, tr(out.lang, "Department"), workbook::text(ids));
  blankRow(out);
  headingRow(out, {tr(out.lang, "Month"), tr(out.lang, "Required coverage"),
                   tr(out.lang, "Optional coverage"), tr(out.lang, "Required shortfall (h)"),
                   tr(out.lang, "Optional shortfall (h)"), tr(out.lang, "Warnings"),
                   tr(out.lang, "Verdict")});
  for (const OverviewMonth& m : o.months) {
    // Each month's report is dereferenced without a check, as in summariseMonth.
    const records::Overall& overall = m.figures.report->Overall;
    workbook::appendRow(
        *out.book, out.summary,
        {m.figures.monthStart ? monthCell(m.figures.monthStart) : workbook::text(m.title),
         workbook::number(Shape::Percent, overall.RequiredCoveragePct),
         workbook::number(Shape::Percent, overall.NiceCoveragePct),
         hoursCell(m.figures.requiredShortfallMinutes, true),
         hoursCell(m.figures.optionalShortfallMinutes, true), countCell(m.warnings),
         sentence(m.figures.verdict)});
  }
}

// One row per department, in the order org.departments holds them.
void summariseOrganisation(WorkbookOutput& out, const Organisation& org) {
  labelled(out, tr(out.lang, "Verdict"), sentence(org.verdict));
  blankRow(out);
  headingRow(out, {tr(out.lang, "Department"), tr(out.lang, "Department ids"),
                   tr(out.lang, "Months"), tr(out.lang, "Months short"),
                   tr(out.lang, "Peak people"), tr(out.lang, "Required shortfall (h)"),
                   tr(out.lang, "Optional shortfall (h)"), tr(out.lang, "Findings")});
  for (const Department& d : org.departments) {
    workbook::appendRow(*out.book, out.summary,
                        {workbook::text(d.name),
                         workbook::text(departmentIdsText(d.departmentIds, out.lang)),
                         countCell(d.months.size()), countCell(d.monthsShort, true),
                         countCell(d.peakPeople, true), hoursCell(d.requiredShortfallMinutes, true),
                         hoursCell(d.optionalShortfallMinutes, true), countCell(d.findings)});
  }
}

// The last call, after the tables and the summary are written; the book is handed to
// workbook::close.
std::string closeWorkbook(WorkbookOutput& out) { return workbook::close(std::move(out.book)); }

}  // namespace capacity::view

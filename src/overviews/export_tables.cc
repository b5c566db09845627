// src/overviews: the year and the organisation at a glance, as page, text and CSV.

#include "overviews/export_tables.h"

#include "i18n/catalogue.h"
#include "formatting/format.h"
#include "month_view/figures.h"

namespace capacity::view {

using i18n::N_;

namespace {

// The builders below set the kind and only the field that kind reads, leaving the rest at their
// defaults; the writers choose which field to read by kind alone.
Value text(std::string t) {
  Value v;
  v.kind = ValueKind::Text;
  v.text = std::move(t);
  return v;
}

// The shortfall flag is passed as true only for shortfall columns; the workbook uses it to shade
// cells above zero.
Value minutes(int64_t m, bool shortfall = false) {
  Value v;
  v.kind = ValueKind::Minutes;
  v.integer = m;
  v.shortfall = shortfall;
  return v;
}

Value number(ValueKind kind, double n) {
  Value v;
  v.kind = kind;
  v.number = n;
  return v;
}

Value count(uint64_t n, bool shortfall = false) {
  Value v;
  v.kind = ValueKind::Count;
  v.count = n;
  v.shortfall = shortfall;
  return v;
}

Value integer(int64_t n) {
  Value v;
  v.kind = ValueKind::Integer;
  v.integer = n;
  return v;
}

// An absent count becomes an Empty value, so the cell is left blank rather than written as 0.
Value optionalCount(const std::optional<uint64_t>& n, bool shortfall = false) {
  return n ? count(*n, shortfall) : Value{};
}

Value flag(bool f) {
  Value v;
  v.kind = ValueKind::Flag;
  v.flag = f;
  return v;
}

// Any day of the month becomes the first of that month, and the key is built from that first day.
// A missing date gives an Empty value.
Value month(const std::optional<calendar::CivilDate>& start) {
  Value v;
  if (!start) return v;
  v.kind = ValueKind::Month;
  v.date = {start->year, start->month, 1};
  v.text = monthKey(v.date);
  return v;
}

// A month by its key, as the organisation's findings name it.
Value monthOfKey(const std::string& key) {
  Value v;
  if (key.empty()) return v;
  v.kind = ValueKind::Month;
  // A key that does not parse as a date still keeps its text, but its date falls back to year 0,
  // January 1st.
  v.date = dateOf(key + "-01").value_or(calendar::CivilDate{0, 1, 1});
  v.text = key;
  return v;
}


// The input as given; standard input by name, as in messages.
Value fileValue(const std::string& path) { return text(path == "-" ? "standard input" : path); }

// An input without a department_id gives an empty cell rather than 0.
Value idValue(const Loaded& in) { return in.departmentId ? integer(*in.departmentId) : Value{}; }

}  // namespace

// The tables are built once, on the first call, and shared afterwards. Each table's column order
// must match, position by position, the Values that departmentTables pushes for it: 16 for roles,
// 17 for department months and 7 for findings. The column names are written directly as the CSV
// header.
const std::array<Table, kTables>& exportTables() {
  static const std::array<Table, kTables> tables = {{
      {"roles.csv",
       N_("Roles"),
       {{"department", N_("Department")},
        {"department_id", N_("Department id")},
        {"month", N_("Month")},
        {"file", N_("File")},
        {"role_id", N_("Role")},
        {"required_demand_hours", N_("Required demand (h)")},
        {"optional_demand_hours", N_("Optional demand (h)")},
        {"capacity_hours", N_("Capacity (h)")},
        {"required_shortfall_hours", N_("Required shortfall (h)")},
        {"optional_shortfall_hours", N_("Optional shortfall (h)")},
        {"fte_needed_for_required", N_("FTE needed for required")},
        {"fte_needed_for_optional", N_("FTE needed for optional")},
        {"fte_needed_total", N_("FTE needed in total")},
        {"people_needed_for_required", N_("People needed for required")},
        {"people_needed_for_optional", N_("People needed for optional")},
        {"people_needed_total", N_("People needed in total")}}},
      {"department_months.csv",
       N_("Department months"),
       {{"department", N_("Department")},
        {"department_id", N_("Department id")},
        {"month", N_("Month")},
        {"file", N_("File")},
        {"input", N_("Input")},
        {"required_coverage", N_("Required coverage")},
        {"optional_coverage", N_("Optional coverage")},
        {"reserve_coverage", N_("Reserve coverage")},
        {"progress_score", N_("Progress score")},
        {"required_shortfall_hours", N_("Required shortfall (h)")},
        {"optional_shortfall_hours", N_("Optional shortfall (h)")},
        {"people_needed_for_required", N_("People needed for required")},
        {"people_needed_for_optional", N_("People needed for optional")},
        {"roles_short_of_required", N_("Roles short of required")},
        {"data_left_out", N_("Data left out")},
        {"findings", N_("Findings")},
        {"data_issues", N_("Data-issue shifts")}}},
      {"findings.csv",
       N_("Findings"),
       {{"department", N_("Department")},
        {"month", N_("Month")},
        {"file", N_("File")},
        {"line", N_("Line")},
        {"column", N_("Column")},
        {"code", N_("Code")},
        {"words", N_("Finding")}}},
  }};
  return tables;
}

TableRows departmentTables(const std::string& department, const Overview& o,
                           const DepartmentRead& read) {
  TableRows rows;
  for (const OverviewMonth& m : o.months) {
    // Every overview month is expected to carry both a report and an input, since both are
    // dereferenced without a check.
    const records::AssessResponse& report = *m.figures.report;
    const Loaded& in = *m.input;
    const Value start = month(m.figures.monthStart);
    // The report's week count is what peopleNeeded uses to turn shortfall minutes into people.
    // When peopleNeeded gives no answer, optionalCount leaves the cell empty.
    const size_t weeks = report.Weeks.size();
    for (const records::RoleAssessment& role : report.Roles) {
      // The people columns take the shortfall through atLeastZero as an unsigned value. The
      // shortfall-hours columns, by contrast, keep the signed minutes as reported.
      const uint64_t required = atLeastZero(role.RequiredShortfallMinutes);
      const uint64_t optional = atLeastZero(role.NiceShortfallMinutes);
      rows[kRolesTable].push_back(
          {text(department), idValue(in), start, fileValue(in.path), integer(role.RoleId),
           minutes(role.RequiredMinutes), minutes(role.NiceMinutes), minutes(role.CapacityMinutes),
           minutes(role.RequiredShortfallMinutes, true), minutes(role.NiceShortfallMinutes, true),
           number(ValueKind::Number, role.FTENeededForRequired),
           number(ValueKind::Number, role.FTENeededForNice),
           number(ValueKind::Number, role.FTENeededTotal),
           optionalCount(peopleNeeded(required, weeks), true),
           optionalCount(peopleNeeded(optional, weeks), true),
           optionalCount(peopleNeeded(required + optional, weeks), true)});
    }
    // peopleOfMonth sums the same per-role peopleNeeded values as the roles rows, counting an
    // absent value as 0. So this month row's people equal the sum of its roles rows.
    const MonthPeople people = peopleOfMonth(report);
    const records::Overall& overall = report.Overall;
    // Only month inputs carry their own findings; a report input counts 0.
    const uint64_t findings = in.isMonth ? in.check.findings.size() : 0;
    rows[kMonthsTable].push_back(
        {text(department), idValue(in), start, fileValue(in.path),
         text(in.isMonth ? "month" : "report"),
         number(ValueKind::Fraction, overall.RequiredCoveragePct),
         number(ValueKind::Fraction, overall.NiceCoveragePct),
         number(ValueKind::Fraction, overall.ReserveCoveragePct),
         number(ValueKind::Score, overall.ProgressScore),
         minutes(static_cast<int64_t>(m.figures.requiredShortfallMinutes), true),
         minutes(static_cast<int64_t>(m.figures.optionalShortfallMinutes), true),
         count(people.required, true), count(people.optional, true),
         count(m.figures.rolesShortOfRequired, true), flag(!m.figures.cautions.empty()),
         count(findings), count(m.figures.issueShifts)});
  }
  // The months' own findings, every month read, then the organisation's,
  // in English whatever the reader's language.
  for (const auto& in : read.loaded) {
    // This loop walks every input read, not only the months shown. A month that another input
    // displaced from the overview still lists its findings. Unread inputs and reports are skipped,
    // and a window start that does not parse leaves the month cell empty.
    if (!in->ok || !in->isMonth) continue;
    const Value start = month(dateOf(in->report.Window.StartISO));
    // The index i is what recordMessage takes to find the English wording of that same finding.
    for (size_t i = 0; i < in->check.findings.size(); ++i) {
      const check::Finding& f = in->check.findings[i];
      rows[kFindingsTable].push_back({text(department), start, fileValue(in->path), count(f.line),
                                      count(f.column), text(f.code),
                                      text(std::string(recordMessage(*in, i)))});
    }
  }
  // Organisation findings have no line or column. An empty file gives an empty cell, and an empty
  // month key gives an Empty month through monthOfKey.
  for (const OrgFinding& f : read.findings) {
    rows[kFindingsTable].push_back({text(department), monthOfKey(f.month),
                                    f.file.empty() ? Value{} : fileValue(f.file), Value{}, Value{},
                                    text(f.code), text(f.record)});
  }
  return rows;
}

}  // namespace capacity::view

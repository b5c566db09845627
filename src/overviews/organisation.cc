// src/overviews: the year and the organisation at a glance, as page, text and CSV.

#include "overviews/organisation.h"

#include <algorithm>
#include <map>

#include "formatting/format.h"
#include "i18n/catalogue.h"
#include "i18n/forms.h"
#include "month_view/figures.h"

namespace capacity::view {

namespace {


// Every finding is worded twice, once in the reader's language for display and once in English for
// the record. This constant selects the English form.
constexpr i18n::Language kEnglish = i18n::Language::English;

// Only year and month are compared, never the day. This serves as the equality for std::unique in
// columnsOf.
bool sameMonth(const calendar::CivilDate& a, const calendar::CivilDate& b) {
  return a.year == b.year && a.month == b.month;
}

// This is the month order used to sort the organisation's columns, ignoring the day.
bool monthBefore(const calendar::CivilDate& a, const calendar::CivilDate& b) {
  return a.year != b.year ? a.year < b.year : a.month < b.month;
}

// Two inputs for one calendar month: the first given is shown, the other
// named beside it.
void keepOnePerMonth(const std::string& name, const std::string& shown, i18n::Language lang,
                     DepartmentRead& read) {
  // The map key is (year, month). Because read.loaded follows the order of the given paths, the
  // first input for a month is the first one given.
  std::map<std::pair<int64_t, int>, const Loaded*> firstOf;
  for (const auto& in : read.loaded) {
    if (!in->ok) continue;
    const std::optional<calendar::CivilDate> start = dateOf(in->report.Window.StartISO);
    // An input whose window start does not parse cannot clash with another, so it is always shown.
    if (!start) {
      read.shown.push_back(in.get());
      continue;
    }
    // try_emplace never replaces an existing entry. When added is false, an earlier input already
    // holds this month, so the current one is not shown.
    const auto [at, added] = firstOf.try_emplace({start->year, start->month}, in.get());
    if (added) {
      read.shown.push_back(in.get());
      continue;
    }
    const Loaded* first = at->second;
    // If a.json and then b.json both cover 2024-03, the finding is filed under key "2024-03" with
    // b.json's path. Its words name a.json first, as the one whose figures are taken.
    const auto words = [&](i18n::Language l, const std::string& department) {
      return i18n::trf(l, "{0} of {1} is given twice, by {2} and {3}: the figures take the first",
                       {monthTitleOf(in->report, l), department, sourceName(first->path, l),
                        sourceName(in->path, l)});
    };
    read.findings.push_back({name, monthKey(*start), in->path, "month-given-twice",
                             words(lang, shown), words(kEnglish, name)});
  }
}

// "3 in 2024-01.json, 2024-02.json; 4 in 2024-03.json": each id with the
// first three inputs that name it.
std::string idsAndInputs(const std::map<int64_t, std::vector<const Loaded*>>& byId,
                         i18n::Language lang) {
  std::string out;
  size_t n = 0;
  for (const auto& [id, inputs] : byId) {
    // The map iterates ids in ascending order, so the list is stable whatever order the inputs
    // came in.
    if (n++ > 0) out += "; ";
    std::string files;
    for (size_t i = 0; i < inputs.size(); ++i) {
      if (i > 0) files += ", ";
      // With five inputs, the first three are named and then "2 more". The separator is added
      // before the break, so the summary follows a comma.
      if (i == 3) {
        // TRANSLATORS: the last item of a list of files, after the first three.
        files += i18n::trnf(lang, "{0} more", "{0} more", inputs.size() - 3,
                            {groupedCount(inputs.size() - 3, lang)});
        break;
      }
      files += sourceName(inputs[i]->path, lang);
    }
    // TRANSLATORS: a department_id and the inputs that name it.
    out += i18n::trf(lang, "{0} in {1}", {std::to_string(id), files});
  }
  return out;
}

// A folder whose months name different department_ids holds more than one
// department, or a month filed in the wrong folder.
void checkDepartmentIds(const std::string& name, const std::string& shown, i18n::Language lang,
                        DepartmentRead& read) {
  std::map<int64_t, std::vector<const Loaded*>> byId;
  for (const auto& in : read.loaded) {
    // Only inputs that were read and carry a department_id take part; an input with no id can
    // never cause this finding.
    if (in->ok && in->departmentId) byId[*in->departmentId].push_back(in.get());
  }
  // A single id, or none at all, is consistent and yields no finding.
  if (byId.size() < 2) return;
  const auto words = [&](i18n::Language l, const std::string& department) {
    return i18n::trf(l, "The months of {0} name different department_ids: {1}",
                     {department, idsAndInputs(byId, l)});
  };
  // This finding concerns the whole folder, so its month and file are left empty.
  read.findings.push_back({name, "", "", "department-ids-differ", words(lang, shown),
                           words(kEnglish, name)});
}

}  // namespace

MonthPeople peopleOfMonth(const records::AssessResponse& report) {
  MonthPeople people;
  const size_t weeks = report.Weeks.size();
  for (const records::RoleAssessment& role : report.Roles) {
    // A role whose people cannot be worked out adds 0 rather than dropping the month.
    people.required += peopleNeeded(atLeastZero(role.RequiredShortfallMinutes), weeks).value_or(0);
    people.optional += peopleNeeded(atLeastZero(role.NiceShortfallMinutes), weeks).value_or(0);
  }
  return people;
}

DepartmentRead readDepartment(const std::string& name, const std::string& shown,
                              const std::vector<std::string>& paths, const LoadOptions& load) {
  DepartmentRead read;
  for (const std::string& path : paths) {
    // Every path is loaded before any check runs. The order of read.loaded is the order of paths,
    // which keepOnePerMonth relies on to decide which input came first.
    read.loaded.push_back(loadInput(path, load));
    const Loaded& in = *read.loaded.back();
    // For an unread input, the displayed words are the first line of its error text, and the
    // English record comes from recordErrorLine.
    if (!in.ok) {
      // The first line written to standard error names the input already.
      read.findings.push_back({name, "", in.path, std::string(kNotRead),
                               in.errorLines.substr(0, in.errorLines.find('\n')),
                               recordErrorLine(in)});
    }
  }
  // keepOnePerMonth fills read.shown, so it must run after all inputs are loaded.
  keepOnePerMonth(name, shown, load.lang, read);
  checkDepartmentIds(name, shown, load.lang, read);
  return read;
}

Department summarise(const std::string& name, const DepartmentRead& read, const Overview& o) {
  Department d;
  d.name = name;
  for (const auto& in : read.loaded) {
    if (in->ok && in->departmentId) d.departmentIds.push_back(*in->departmentId);
    if (!in->ok) ++d.notRead;
  }
  // Several months may name the same id, so the ids are sorted and de-duplicated. A department
  // that checkDepartmentIds flagged ends up with more than one id.
  std::sort(d.departmentIds.begin(), d.departmentIds.end());
  d.departmentIds.erase(std::unique(d.departmentIds.begin(), d.departmentIds.end()),
                        d.departmentIds.end());
  // The count starts with the organisation's findings about this department, and each shown
  // month's own findings are added below.
  d.findings = read.findings.size();
  for (const OverviewMonth& m : o.months) {
    DepartmentMonth dm;
    dm.start = m.figures.monthStart;
    dm.title = m.title;
    dm.file = m.input->path;
    dm.pageFile = m.pageFile;
    const MonthPeople people = peopleOfMonth(*m.figures.report);
    dm.requiredPeople = people.required;
    dm.optionalPeople = people.optional;
    dm.requiredShortfallMinutes = m.figures.requiredShortfallMinutes;
    dm.optionalShortfallMinutes = m.figures.optionalShortfallMinutes;
    dm.dataDropped = !m.figures.cautions.empty();
    dm.findings = m.input->isMonth ? m.input->check.findings.size() : 0;
    d.findings += dm.findings;
    // A month counts as short when at least one role is short of required demand. peakPeople is
    // the largest number of required people in any single month.
    if (m.figures.rolesShortOfRequired > 0) ++d.monthsShort;
    d.peakPeople = std::max(d.peakPeople, dm.requiredPeople);
    d.requiredShortfallMinutes += dm.requiredShortfallMinutes;
    d.optionalShortfallMinutes += dm.optionalShortfallMinutes;
    d.months.push_back(std::move(dm));
  }
  return d;
}

namespace {

// The columns are the union of every department's months, each as its first day, sorted and
// de-duplicated. Months without a start date get no column.
std::vector<calendar::CivilDate> columnsOf(const std::vector<Department>& departments) {
  std::vector<calendar::CivilDate> columns;
  for (const Department& d : departments) {
    for (const DepartmentMonth& m : d.months) {
      if (m.start) columns.push_back(calendar::CivilDate{m.start->year, m.start->month, 1});
    }
  }
  std::sort(columns.begin(), columns.end(), monthBefore);
  columns.erase(std::unique(columns.begin(), columns.end(), sameMonth), columns.end());
  return columns;
}

std::string organisationVerdict(const Organisation& o) {
  size_t months = 0;
  size_t dropped = 0;
  size_t notRead = 0;
  size_t shortDepartments = 0;
  size_t shortMonths = 0;
  size_t optionalOnly = 0;
  for (const Department& d : o.departments) {
    months += d.months.size();
    notRead += d.notRead;
    if (d.monthsShort > 0) ++shortDepartments;
    shortMonths += d.monthsShort;
    bool optionalShort = false;
    for (const DepartmentMonth& m : d.months) {
      if (m.dataDropped) ++dropped;
      if (m.optionalPeople > 0) optionalShort = true;
    }
    // A department counts here only if it is never short of required demand yet needs optional
    // people in at least one month.
    if (d.monthsShort == 0 && optionalShort) ++optionalOnly;
  }
  const i18n::Language lang = o.lang;
  std::string out;
  if (notRead > 0) {
    out += i18n::trnf(lang, "{0} input could not be read and is missing below. ",
                      "{0} inputs could not be read and are missing below. ", notRead,
                      {groupedCount(notRead, lang)});
  }
  if (dropped > 0) {
    out += i18n::trnf(lang,
                      "In {0} department-month data was left out or changed: see the findings of "
                      "that month. ",
                      "In {0} department-months data was left out or changed: see the findings "
                      "of those months. ",
                      dropped, {groupedCount(dropped, lang)});
  }
  // When no month was read, the verdict is just the sentences about unread inputs and left-out
  // data, followed by this closing sentence.
  if (months == 0) return out + std::string(i18n::tr(lang, "No month could be shown"));
  // Departments whose inputs all failed are left out of this denominator, so "all N departments"
  // counts only departments that have months.
  const size_t withMonths = static_cast<size_t>(
      std::count_if(o.departments.begin(), o.departments.end(),
                    [](const Department& d) { return !d.months.empty(); }));
  const std::string departments = groupedCount(withMonths, lang);
  const std::string monthCount = groupedCount(months, lang);
  // Each sentence counts two things, each with its own plural: the form
  // follows the months, and the context says whether the departments are
  // one (as both languages' plural forms tell one from many).
  if (shortDepartments == 0) {
    out += withMonths == 1
               ? i18n::trcnf(lang, "one department",
                             "Required demand is covered in all {0} department and {1} month",
                             "Required demand is covered in all {0} department and {1} months",
                             months, {departments, monthCount})
               : i18n::trcnf(lang, "several departments",
                             "Required demand is covered in all {0} departments and {1} month",
                             "Required demand is covered in all {0} departments and {1} months",
                             months, {departments, monthCount});
  } else {
    const std::string shortCount = groupedCount(shortDepartments, lang);
    // shortMonths sums every department's short months, so the sentence reads, for example, "in 3
    // of 24 department-months".
    const std::string shortMonthCount = groupedCount(shortMonths, lang);
    out += withMonths == 1
               ? i18n::trcnf(lang, "one department",
                             "Required demand is short in {0} of {1} department, in {2} of {3} "
                             "department-month",
                             "Required demand is short in {0} of {1} department, in {2} of {3} "
                             "department-months",
                             months, {shortCount, departments, shortMonthCount, monthCount})
               : i18n::trcnf(lang, "several departments",
                             "Required demand is short in {0} of {1} departments, in {2} of {3} "
                             "department-month",
                             "Required demand is short in {0} of {1} departments, in {2} of {3} "
                             "department-months",
                             months, {shortCount, departments, shortMonthCount, monthCount});
  }
  // This clause is appended after the main sentence and starts with its own semicolon.
  if (optionalOnly > 0) {
    out += i18n::trnf(lang, "; only optional demand is short in {0} department",
                      "; only optional demand is short in {0} departments", optionalOnly,
                      {groupedCount(optionalOnly, lang)});
  }
  return out;
}

}  // namespace

Organisation computeOrganisation(std::vector<Department> departments,
                                 std::vector<OrgFinding> findings, i18n::Language lang) {
  Organisation o;
  o.lang = lang;
  o.departments = std::move(departments);
  o.findings = std::move(findings);
  o.columns = columnsOf(o.departments);
  std::vector<OrgGap> gaps;
  for (size_t d = 0; d < o.departments.size(); ++d) {
    const Department& dep = o.departments[d];
    for (size_t m = 0; m < dep.months.size(); ++m) {
      const DepartmentMonth& month = dep.months[m];
      o.largestRequired = std::max(o.largestRequired, month.requiredPeople);
      o.largestOptional = std::max(o.largestOptional, month.optionalPeople);
      // Only months that need required people and have a known start count as gaps. A gap refers
      // to its department and month by index.
      if (month.requiredPeople > 0 && month.start) {
        gaps.push_back({d, m, month.requiredPeople, month.requiredShortfallMinutes});
      }
    }
  }
  // Only the first keep entries are put in order; the rest are dropped by the resize below.
  const size_t keep = std::min(gaps.size(), kLargestGaps);
  std::partial_sort(gaps.begin(), gaps.begin() + static_cast<ptrdiff_t>(keep), gaps.end(),
                    [](const OrgGap& a, const OrgGap& b) {
                      // The order is more people first, then more shortfall minutes, then earlier
                      // department index, then earlier month index. For example, two 3-person gaps
                      // of 600 and 900 minutes list the 900-minute gap first. The final index
                      // tie-break makes the order total.
                      if (a.people != b.people) return a.people > b.people;
                      if (a.shortfallMinutes != b.shortfallMinutes) {
                        return a.shortfallMinutes > b.shortfallMinutes;
                      }
                      return a.department != b.department ? a.department < b.department
                                                          : a.month < b.month;
                    });
  gaps.resize(keep);
  o.largestGaps = std::move(gaps);
  // The verdict reads the departments already stored in o, so it must be computed after they are
  // moved in.
  o.verdict = organisationVerdict(o);
  return o;
}

}  // namespace capacity::view

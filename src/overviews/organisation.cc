// src/overviews: the year and the organisation at a glance, as page, text and CSV.

#include "overviews/organisation.h"

#include <algorithm>
#include <map>

#include "formatting/format.h"
#include "month_view/figures.h"

namespace capacity::view {

namespace {

uint64_t positive(int64_t minutes) { return minutes > 0 ? static_cast<uint64_t>(minutes) : 0; }

std::string countText(size_t n, const char* one, const char* many) {
  return groupedCount(n) + " " + (n == 1 ? one : many);
}

bool sameMonth(const calendar::CivilDate& a, const calendar::CivilDate& b) {
  return a.year == b.year && a.month == b.month;
}

bool monthBefore(const calendar::CivilDate& a, const calendar::CivilDate& b) {
  return a.year != b.year ? a.year < b.year : a.month < b.month;
}

// Two inputs for one calendar month: the first given is shown, the other
// named beside it.
void keepOnePerMonth(const std::string& name, DepartmentRead& read) {
  std::map<std::pair<int64_t, int>, const Loaded*> firstOf;
  for (const auto& in : read.loaded) {
    if (!in->ok) continue;
    const std::optional<calendar::CivilDate> start = dateOf(in->report.Window.StartISO);
    if (!start) {
      read.shown.push_back(in.get());
      continue;
    }
    const auto [at, added] = firstOf.try_emplace({start->year, start->month}, in.get());
    if (added) {
      read.shown.push_back(in.get());
      continue;
    }
    read.findings.push_back({name, monthKey(*start), in->path, "month-given-twice",
                             monthTitleOf(in->report) + " of " + name + " is given twice, by " +
                                 sourceName(at->second->path) + " and " + sourceName(in->path) +
                                 ": the figures take the first"});
  }
}

// A folder whose months name different department_ids holds more than one
// department, or a month filed in the wrong folder.
void checkDepartmentIds(const std::string& name, DepartmentRead& read) {
  std::map<int64_t, std::vector<const Loaded*>> byId;
  for (const auto& in : read.loaded) {
    if (in->ok && in->departmentId) byId[*in->departmentId].push_back(in.get());
  }
  if (byId.size() < 2) return;
  std::string words = "The months of " + name + " name different department_ids: ";
  size_t n = 0;
  for (const auto& [id, inputs] : byId) {
    if (n++ > 0) words += "; ";
    words += std::to_string(id) + " in ";
    for (size_t i = 0; i < inputs.size(); ++i) {
      if (i > 0) words += ", ";
      if (i == 3) {
        words += countText(inputs.size() - 3, "more", "more");
        break;
      }
      words += sourceName(inputs[i]->path);
    }
  }
  read.findings.push_back({name, "", "", "department-ids-differ", words});
}

}  // namespace

MonthPeople peopleOfMonth(const records::AssessResponse& report) {
  MonthPeople people;
  const size_t weeks = report.Weeks.size();
  for (const records::RoleAssessment& role : report.Roles) {
    people.required += peopleNeeded(positive(role.RequiredShortfallMinutes), weeks).value_or(0);
    people.optional += peopleNeeded(positive(role.NiceShortfallMinutes), weeks).value_or(0);
  }
  return people;
}

DepartmentRead readDepartment(const std::string& name, const std::vector<std::string>& paths,
                              const LoadOptions& load) {
  DepartmentRead read;
  for (const std::string& path : paths) {
    read.loaded.push_back(loadInput(path, load));
    const Loaded& in = *read.loaded.back();
    if (!in.ok) {
      // The first line written to standard error names the input already.
      read.findings.push_back({name, "", in.path, std::string(kNotRead),
                               in.errorLines.substr(0, in.errorLines.find('\n'))});
    }
  }
  keepOnePerMonth(name, read);
  checkDepartmentIds(name, read);
  return read;
}

Department summarise(const std::string& name, const DepartmentRead& read, const Overview& o) {
  Department d;
  d.name = name;
  for (const auto& in : read.loaded) {
    if (in->ok && in->departmentId) d.departmentIds.push_back(*in->departmentId);
    if (!in->ok) ++d.notRead;
  }
  std::sort(d.departmentIds.begin(), d.departmentIds.end());
  d.departmentIds.erase(std::unique(d.departmentIds.begin(), d.departmentIds.end()),
                        d.departmentIds.end());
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
    if (m.figures.rolesShortOfRequired > 0) ++d.monthsShort;
    d.peakPeople = std::max(d.peakPeople, dm.requiredPeople);
    d.requiredShortfallMinutes += dm.requiredShortfallMinutes;
    d.optionalShortfallMinutes += dm.optionalShortfallMinutes;
    d.months.push_back(std::move(dm));
  }
  return d;
}

namespace {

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
    if (d.monthsShort == 0 && optionalShort) ++optionalOnly;
  }
  std::string out;
  if (notRead > 0) {
    out += countText(notRead, "input", "inputs") + " could not be read and " +
           (notRead == 1 ? "is" : "are") + " missing below. ";
  }
  if (dropped > 0) {
    out += "In " + countText(dropped, "department-month", "department-months") +
           " data was left out or changed: see the findings of " +
           (dropped == 1 ? "that month. " : "those months. ");
  }
  if (months == 0) return out + "No month could be shown";
  const size_t withMonths = static_cast<size_t>(
      std::count_if(o.departments.begin(), o.departments.end(),
                    [](const Department& d) { return !d.months.empty(); }));
  if (shortDepartments == 0) {
    out += "Required demand is covered in all " +
           countText(withMonths, "department", "departments") + " and " +
           countText(months, "month", "months");
  } else {
    out += "Required demand is short in " + groupedCount(shortDepartments) + " of " +
           countText(withMonths, "department", "departments") + ", in " +
           groupedCount(shortMonths) + " of " +
           countText(months, "department-month", "department-months");
  }
  if (optionalOnly > 0) {
    out += "; only optional demand is short in " +
           countText(optionalOnly, "department", "departments");
  }
  return out;
}

}  // namespace

Organisation computeOrganisation(std::vector<Department> departments,
                                 std::vector<OrgFinding> findings) {
  Organisation o;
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
      if (month.requiredPeople > 0 && month.start) {
        gaps.push_back({d, m, month.requiredPeople, month.requiredShortfallMinutes});
      }
    }
  }
  const size_t keep = std::min(gaps.size(), kLargestGaps);
  std::partial_sort(gaps.begin(), gaps.begin() + static_cast<ptrdiff_t>(keep), gaps.end(),
                    [](const OrgGap& a, const OrgGap& b) {
                      if (a.people != b.people) return a.people > b.people;
                      if (a.shortfallMinutes != b.shortfallMinutes) {
                        return a.shortfallMinutes > b.shortfallMinutes;
                      }
                      return a.department != b.department ? a.department < b.department
                                                          : a.month < b.month;
                    });
  gaps.resize(keep);
  o.largestGaps = std::move(gaps);
  o.verdict = organisationVerdict(o);
  return o;
}

}  // namespace capacity::view

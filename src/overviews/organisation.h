// src/overviews: the year and the organisation at a glance, as page, text and CSV.
//
// Every department at a glance: what the organisation page, its text and
// the spreadsheet export show, worked out once from each department's year
// overview (overview.h). A department is summed over its own roles only:
// role 1 of the ward and role 1 of the bakery are two roles, never one.
//
//   Department   Jan 2024  Feb 2024  Mar 2024
//   bakery              0         1        2*
//   ward                3         -        5
//
// A cell holds the full-time people who close the department's required
// shortfall that month: per role, ceil(shortfall / (2310 x weeks)) as on
// the month's page, added over the department's roles (people do not move
// between roles). A dash: no input for that month; a star: the month's data
// was left out or changed (its findings say how).
//
// The departments are summarised one at a time, so the organisation keeps a
// few numbers per department-month and never two departments' reports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/gregorian.h"
#include "i18n/language.h"
#include "inputs/load.h"
#include "overviews/overview.h"

namespace capacity::view {

// What the organisation says about its folders and inputs, besides the
// months' own findings.
// The code of an input that gave no report.
inline constexpr std::string_view kNotRead = "not-read";

// Each is worded twice from one sentence: in the reader's language for the
// pages and summaries, and in English for the files programs read
// (findings.csv, the workbook's Findings sheet), whose bytes never depend on
// the reader's language.
struct OrgFinding {
  std::string department;
  std::string month;  // "2024-03", or empty
  std::string file;   // the input concerned, or empty
  std::string code;   // month-given-twice, department-ids-differ, not-read, folder-not-read
  std::string words;   // one sentence, without full stop, in the reader's language
  std::string record;  // the same sentence in English
};

struct DepartmentMonth {
  std::optional<calendar::CivilDate> start;  // the month's first day
  std::string title;                         // "March 2024"
  std::string file;                          // the input
  std::string pageFile;                      // with -o
  uint64_t requiredPeople = 0;  // summed over the roles: see above
  uint64_t optionalPeople = 0;  // the same for the optional shortfall
  uint64_t requiredShortfallMinutes = 0;
  uint64_t optionalShortfallMinutes = 0;
  bool dataDropped = false;  // the month's findings say data was left out or changed
  size_t findings = 0;       // of a month read as a month
};

struct Department {
  std::string name;
  std::vector<int64_t> departmentIds;  // distinct, ascending, from the months that give one
  std::string pageFile;                // with -o: its year overview
  std::vector<DepartmentMonth> months;  // calendar order, one input per month
  size_t monthsShort = 0;               // months short of required demand
  uint64_t peakPeople = 0;              // the largest required cell
  uint64_t requiredShortfallMinutes = 0;
  uint64_t optionalShortfallMinutes = 0;
  size_t findings = 0;  // the months' findings and the organisation's about it
  size_t notRead = 0;   // inputs that gave no report
};

struct OrgGap {
  size_t department = 0;  // index into Organisation::departments
  size_t month = 0;       // index into that department's months
  uint64_t people = 0;
  uint64_t shortfallMinutes = 0;  // breaks ties of people
};

struct Organisation {
  std::vector<Department> departments;  // in the order given
  std::vector<calendar::CivilDate> columns;  // every calendar month of any department, in order
  uint64_t largestRequired = 0;
  uint64_t largestOptional = 0;
  std::vector<OrgGap> largestGaps;  // required people, at most kLargestGaps, largest first
  std::vector<OrgFinding> findings;
  std::string verdict;  // one sentence, without full stop
  // The language of the verdict and of the page and summary written from
  // it; the files programs read stay as they are in every language.
  i18n::Language lang = i18n::Language::English;
};

// One department's inputs, read: the ones its year overview shows (one per
// calendar month, the first given), what the organisation says about the
// rest, and its summary. The summary's months point at nothing, so the
// inputs may go once the department's pages are written.
struct DepartmentRead {
  std::vector<std::unique_ptr<Loaded>> loaded;  // every input, in the order given
  std::vector<const Loaded*> shown;             // those the overview shows
  std::vector<OrgFinding> findings;
};
// Its findings are worded in load.lang, naming the department `shown`, and
// in English, naming it `name`.
DepartmentRead readDepartment(const std::string& name, const std::string& shown,
                              const std::vector<std::string>& paths, const LoadOptions& load);

// The department's summary from its overview (computed over `shown`).
Department summarise(const std::string& name, const DepartmentRead& read, const Overview& o);

// The organisation from its departments' summaries and findings.
Organisation computeOrganisation(std::vector<Department> departments,
                                 std::vector<OrgFinding> findings,
                                 i18n::Language lang = i18n::Language::English);

// People needed for the required and the optional shortfall of one month,
// over its roles.
struct MonthPeople {
  uint64_t required = 0;
  uint64_t optional = 0;
};
MonthPeople peopleOfMonth(const records::AssessResponse& report);

}  // namespace capacity::view

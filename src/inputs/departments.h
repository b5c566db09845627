// src/inputs: what capacity_view reads (reports, months checked) and its departments.
//
// capacity_view's inputs grouped into departments. A department is the
// folder that holds its months, as capacity_assess_many lays out its
// reports; a folder given is walked down to every month and report under it
// (io/month_files.h), and files given by name group by the folder they are
// in. A department's name is its folder relative to the one folder given,
// or the folder as written when files or several folders are given:
//
//   capacity_view reports/          reports/ward/2024-03.report.json   "ward"
//                                   reports/2024-03.report.json        "reports"
//   capacity_view a/x.json b/y.json b/z.json                  "a" (x), "b" (y, z)
//   capacity_view x.json -                                    "." (x), "standard input"
//
// Departments come in the order their first input was given (a folder's
// inputs in byte order), and each keeps its inputs in that order.
#pragma once

#include <string>
#include <vector>

namespace capacity::view {

struct DepartmentInputs {
  std::string name;
  std::vector<std::string> paths;  // as given, or the folder given joined with the relative path
  // Standard input's department: `name` is its English name for the files
  // programs read, and people read it in their own words.
  bool standardInput = false;
};

struct GatheredInputs {
  std::vector<DepartmentInputs> departments;
  bool anyFolder = false;                 // a folder was given: the overview, even for one input
  std::vector<std::string> folderErrors;  // folders under one given that could not be read
  std::string emptyFolder;                // the first folder given that holds no input
};

// The operands as given ("-" for standard input; none means standard input).
GatheredInputs gatherInputs(const std::vector<std::string>& operands);

}  // namespace capacity::view

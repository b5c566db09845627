// The months and reports under a folder, as capacity_assess_many lays them
// out and capacity_view reads them back: every regular file NAME.json in it
// and its sub-folders, except hidden files. A month is NAME.json that is not
// NAME.report.json (so the months and the reports may share a folder); a
// report is NAME.report.json. A symbolic link to a regular file counts as
// that file; links to folders are not followed, so no walk can loop.
//
//   in/ward.json, in/sub/shop april.json, in/ward.report.json, in/.x.json
//     months:  "sub/shop april.json", "ward.json"
//     inputs:  "sub/shop april.json", "ward.json", "ward.report.json"
//
// Plain POSIX calls (opendir, readdir, lstat, stat), which an in-memory file
// system such as a WebAssembly build's also answers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace capacity::io {

struct FileList {
  std::vector<std::string> paths;   // relative to the folder, in byte order
  std::vector<std::string> errors;  // each folder that could not be read: "PATH: REASON"
};

// Only the paths are kept, never a file's bytes, so the list costs tens of
// bytes a file.
FileList listMonths(const std::string& folder);
// Months and reports alike: what capacity_view reads from a folder.
FileList listMonthsAndReports(const std::string& folder);

// Whether a file name is a month: NAME.json, not NAME.report.json, not hidden.
bool isMonthName(std::string_view name);
// Whether a file name is a report: NAME.report.json, not hidden.
bool isReportName(std::string_view name);

// The report's path for a month's relative path: a/b.json -> a/b.report.json.
std::string reportPathFor(const std::string& monthPath);

}  // namespace capacity::io

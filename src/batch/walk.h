// The months under a folder: every regular file NAME.json in it and its
// sub-folders, except NAME.report.json (so the months and the reports may
// share a folder) and hidden files. A symbolic link to a regular file is a
// month too; links to folders are not followed, so no walk can loop.
//
//   in/ward.json, in/sub/shop april.json, in/ward.report.json, in/.x.json
//     -> "sub/shop april.json", "ward.json"
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace capacity::batch {

struct MonthList {
  std::vector<std::string> paths;  // relative to the folder, in byte order
  std::vector<std::string> errors;  // each folder that could not be read: "PATH: REASON"
};

// Only the paths are kept, never a month's bytes, so the list costs tens of
// bytes a month.
MonthList listMonths(const std::string& folder);

// Whether a file name is a month: NAME.json, not NAME.report.json, not hidden.
bool isMonthName(std::string_view name);

// The report's path for a month's relative path: a/b.json -> a/b.report.json.
std::string reportPathFor(const std::string& monthPath);

}  // namespace capacity::batch

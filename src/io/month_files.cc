/*
 * Finds month files and report files anywhere below a folder and returns their paths relative to
 * it, sorted, with any folders that could not be opened listed separately. walk visits folders
 * from an explicit stack and passes each regular file's name to a filter. typeOf decides what an
 * entry is when the directory entry does not say. isMonthName and isReportName are the filters,
 * and reportPathFor maps a month path to its report's path.
 */
#include "io/month_files.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace capacity::io {

namespace {

constexpr std::string_view kMonthSuffix = ".json";
constexpr std::string_view kReportSuffix = ".report.json";

struct DirCloser {
  void operator()(DIR* d) const { ::closedir(d); }
};

// d_type is unknown on some file systems: lstat says then. A link to a
// regular file counts as that file; a link to a folder is not followed.
unsigned char typeOf(const std::string& path, const dirent& entry) {
  unsigned char type = entry.d_type;
  struct stat st {};
  // If lstat also fails, the entry stays DT_UNKNOWN and is neither descended into nor listed.
  if (type == DT_UNKNOWN && ::lstat(path.c_str(), &st) == 0) {
    type = S_ISDIR(st.st_mode)   ? DT_DIR
           : S_ISREG(st.st_mode) ? DT_REG
           : S_ISLNK(st.st_mode) ? DT_LNK
                                 : DT_UNKNOWN;
  }
  if (type != DT_LNK) return type;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
}

// Folders still to read are kept on an explicit list, so a deep tree costs
// memory for its names, not stack.
void walk(const std::string& root, bool (*wanted)(std::string_view), FileList& list) {
  std::vector<std::string> pending{""};
  while (!pending.empty()) {
    const std::string rel = std::move(pending.back());
    pending.pop_back();
    const std::string dirPath = rel.empty() ? root : root + "/" + rel;
    std::unique_ptr<DIR, DirCloser> dir(::opendir(dirPath.c_str()));
    if (!dir) {
      // A folder that cannot be opened, the root included, adds "path: reason" to errors, and the
      // walk goes on with the rest.
      list.errors.push_back(dirPath + ": " + std::strerror(errno));
      continue;
    }
    while (const dirent* entry = ::readdir(dir.get())) {
      const std::string_view name = entry->d_name;
      if (name == "." || name == "..") continue;
      // Paths stay relative to root; for example, may.json inside the subfolder 2024 is kept as
      // "2024/may.json".
      const std::string childRel = rel.empty() ? std::string(name) : rel + "/" + std::string(name);
      const unsigned char type = typeOf(root + "/" + childRel, *entry);
      if (type == DT_DIR) {
        pending.push_back(childRel);
      } else if (type == DT_REG && wanted(name)) {
        list.paths.push_back(childRel);
      }
    }
  }
}

}  // namespace

// A bare ".json" or a hidden name such as ".x.json" is not a month, and report names are excluded,
// so "may.report.json" counts only as a report.
bool isMonthName(std::string_view name) {
  return name.size() > kMonthSuffix.size() && name.ends_with(kMonthSuffix) &&
         !name.ends_with(kReportSuffix) && name[0] != '.';
}

bool isReportName(std::string_view name) {
  return name.size() > kReportSuffix.size() && name.ends_with(kReportSuffix) && name[0] != '.';
}

std::string reportPathFor(const std::string& monthPath) {
  // Expects a path ending in ".json", as isMonthName ensures: "2024/may.json" becomes
  // "2024/may.report.json".
  return monthPath.substr(0, monthPath.size() - kMonthSuffix.size()) + std::string(kReportSuffix);
}

FileList listMonths(const std::string& folder) {
  FileList list;
  walk(folder, isMonthName, list);
  // readdir gives no fixed order, so sorting makes the list repeatable across file systems.
  std::sort(list.paths.begin(), list.paths.end());
  return list;
}

FileList listMonthsAndReports(const std::string& folder) {
  FileList list;
  walk(folder, [](std::string_view name) { return isMonthName(name) || isReportName(name); }, list);
  std::sort(list.paths.begin(), list.paths.end());
  return list;
}

}  // namespace capacity::io

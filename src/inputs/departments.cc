// src/inputs: what capacity_view reads (reports, months checked) and its departments.

#include "inputs/departments.h"

#include <sys/stat.h>

#include <unordered_map>

#include "io/month_files.h"

namespace capacity::view {

namespace {

// A path that stat fails on, such as a missing one, counts as no folder. gatherInputs then groups
// it by its folder rather than walking it.
bool isDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string withoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The folder part of a path as written: "a/b/x.json" -> "a/b", "x.json" -> ".".
std::string folderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  // A file at the root, "/x.json", belongs to "/", not to an empty name.
  if (slash == 0) return "/";
  return withoutTrailingSlashes(path.substr(0, slash));
}

// indexOf maps a department name to its place in gathered.departments. Lookups go by name while
// the vector keeps the order in which names were first seen.
struct Grouping {
  GatheredInputs gathered;
  std::unordered_map<std::string, size_t> indexOf;

  void add(const std::string& department, std::string path) {
    // try_emplace stores the index the push_back below is about to fill, but only for a new name.
    // A repeated name reuses the stored index and only appends its path. standardInput is set from
    // the first path alone.
    auto [at, added] = indexOf.try_emplace(department, gathered.departments.size());
    if (added) gathered.departments.push_back({department, {}, path == "-"});
    gathered.departments[at->second].paths.push_back(std::move(path));
  }
};

}  // namespace

GatheredInputs gatherInputs(const std::vector<std::string>& operands) {
  Grouping g;
  // One folder alone names its departments relative to itself.
  const bool relativeNames = operands.size() == 1 && operands[0] != "-" && isDirectory(operands[0]);
  for (const std::string& operand : operands) {
    if (operand == "-") {
      g.add("standard input", operand);
      continue;
    }
    if (!isDirectory(operand)) {
      g.add(folderOf(operand), operand);
      continue;
    }
    g.gathered.anyFolder = true;
    const std::string root = withoutTrailingSlashes(operand);
    io::FileList list = io::listMonthsAndReports(root);
    // Only the first given folder with neither inputs nor read errors is recorded; later empty
    // ones are not.
    if (list.paths.empty() && list.errors.empty() && g.gathered.emptyFolder.empty()) {
      g.gathered.emptyFolder = operand;
    }
    for (std::string& error : list.errors) g.gathered.folderErrors.push_back(std::move(error));
    // With root "/", joining adds no second slash: "/" plus "a/x.json" gives "/a/x.json".
    const std::string base = root == "/" ? root : root + "/";
    for (const std::string& rel : list.paths) {
      const size_t slash = rel.find_last_of('/');
      std::string department;
      if (slash == std::string::npos) {
        // Files directly in the folder take its name as written without trailing slashes:
        // "reports/" gives "reports".
        department = root;
      } else if (relativeNames) {
        department = rel.substr(0, slash);
      } else {
        department = base + rel.substr(0, slash);
      }
      g.add(department, base + rel);
    }
  }
  if (operands.empty()) g.add("standard input", "-");
  return std::move(g.gathered);
}

}  // namespace capacity::view

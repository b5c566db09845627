// src/inputs: what capacity_view reads (reports, months checked) and its departments.

#include "inputs/departments.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace capacity::view {
namespace {

namespace fs = std::filesystem;

using Groups = std::vector<std::pair<std::string, std::vector<std::string>>>;

// Drops standardInput, so a case compares only the names and paths, in their order.
Groups groupsOf(const GatheredInputs& g) {
  Groups out;
  for (const DepartmentInputs& d : g.departments) out.emplace_back(d.name, d.paths);
  return out;
}

TEST(Departments, FoldersAreDepartmentsNamedAsTheCallerGaveThem) {
  const std::string root = testing::TempDir() + "/departments-tree";
  // Clears anything left in the same temporary folder by an earlier run before the tree is built.
  fs::remove_all(root);
  // "empty/notes.txt" is no month or report. The listing skips it, so it appears in no group, and
  // the empty folder checked at the end still holds no input.
  for (const char* file : {"ward/2024-01.json", "ward/2024-01.report.json", "bakery/x/2024-02.json",
                           "top.json", "empty/notes.txt"}) {
    fs::create_directories(fs::path(root + "/" + file).parent_path());
    std::ofstream(root + "/" + file) << "{}";
  }
  struct Case {
    const char* what;
    std::vector<std::string> operands;
    Groups groups;
    bool anyFolder;
  };
  // Given root with a trailing slash, groups follow the byte order of relative paths: "bakery/x/…"
  // < "top.json" < "ward/…". Root's own file takes root's name without the slash.
  const Case cases[] = {
      {"one folder: names relative to it, its own files under its name",
       {root + "/"},
       {{"bakery/x", {root + "/bakery/x/2024-02.json"}},
        {root, {root + "/top.json"}},
        {"ward", {root + "/ward/2024-01.json", root + "/ward/2024-01.report.json"}}},
       true},
      {"two folders: names as written",
       {root + "/ward", root + "/bakery"},
       {{root + "/ward", {root + "/ward/2024-01.json", root + "/ward/2024-01.report.json"}},
        {root + "/bakery/x", {root + "/bakery/x/2024-02.json"}}},
       true},
      {"files by name group by their folders, in the order first given",
       {root + "/ward/2024-01.json", root + "/top.json", root + "/ward/2024-01.report.json"},
       {{root + "/ward", {root + "/ward/2024-01.json", root + "/ward/2024-01.report.json"}},
        {root, {root + "/top.json"}}},
       false},
      {"a bare file name and standard input",
       {"x.json", "-"},
       {{".", {"x.json"}}, {"standard input", {"-"}}},
       false},
      {"no operand: standard input", {}, {{"standard input", {"-"}}}, false},
  };
  for (const Case& c : cases) {
    const GatheredInputs g = gatherInputs(c.operands);
    EXPECT_EQ(groupsOf(g), c.groups) << c.what;
    EXPECT_EQ(g.anyFolder, c.anyFolder) << c.what;
    // In every case each folder given holds inputs. "empty" lies under root in the first case and
    // is never given alone, so nothing is recorded.
    EXPECT_EQ(g.emptyFolder, "") << c.what;
  }
  // Only given alone does "empty" become the recorded folder, named exactly as it was passed.
  EXPECT_EQ(gatherInputs({root + "/empty"}).emptyFolder, root + "/empty");
  fs::remove_all(root);
}

}  // namespace
}  // namespace capacity::view

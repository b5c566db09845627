/*
 * Checks the month and report name rules row by row, then builds a small tree under the test temp
 * folder and walks it with both listers. It compares the relative paths in byte order, and the
 * error lines for an unreadable sub-folder and for a missing root. The tree test removes its
 * folder first and last, so a run left half done does not change the next one.
 */
#include "io/month_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace capacity::io {
namespace {

namespace fs = std::filesystem;

TEST(MonthFiles, NamesOfMonthsAndReports) {
  struct Case {
    const char* what;
    const char* name;
    bool month;
    bool report;
  };
  // Each row gives the expected answer of both predicates, so a name that is neither, such as a
  // bare ".json", checks that both reject it.
  const Case cases[] = {
      {"a month", "2024-03.json", true, false},
      {"a report", "2024-03.report.json", false, true},
      {"a hidden month", ".2024-03.json", false, false},
      {"a hidden report", ".x.report.json", false, false},
      {"no name before the suffix", ".json", false, false},
      {"a report suffix alone", ".report.json", false, false},
      {"another suffix", "2024-03.json.part.12.0", false, false},
      {"not JSON", "notes.txt", false, false},
  };
  for (const Case& c : cases) {
    // The row's label is streamed after each expectation, so a failing row names itself.
    EXPECT_EQ(isMonthName(c.name), c.month) << c.what;
    EXPECT_EQ(isReportName(c.name), c.report) << c.what;
  }
  EXPECT_EQ(reportPathFor("ward/2024-03.json"), "ward/2024-03.report.json");
}

// One tree, walked for the batch (months) and for capacity_view (both):
// sub-folders, hidden files, other files, a link to a file and to a folder.
TEST(MonthFiles, ATreeGivesItsMonthsAndReportsInByteOrder) {
  const fs::path root = fs::path(testing::TempDir()) / "month-files-tree";
  fs::remove_all(root);
  fs::create_directories(root / "ward" / "deep");
  fs::create_directories(root / "bakery");
  for (const char* file : {"ward/2024-01.json", "ward/2024-01.report.json", "ward/deep/x.json",
                           "bakery/2024-01.report.json", "bakery/.hidden.json", "bakery/notes.txt",
                           "top.json"}) {
    std::ofstream(root / file) << "{}";
  }
  // The file link must be listed as bakery/linked.json even though top.json is listed too. The
  // folder link to ward must not be walked, or ward's files would appear a second time under
  // bakery/loop.
  fs::create_symlink(root / "top.json", root / "bakery" / "linked.json");
  fs::create_directory_symlink(root / "ward", root / "bakery" / "loop");

  const FileList months = listMonths(root.string());
  // Byte order puts "bakery/..." before "top.json" before "ward/...". The reports, .hidden.json
  // and notes.txt are absent.
  EXPECT_EQ(months.paths, (std::vector<std::string>{"bakery/linked.json", "top.json",
                                                    "ward/2024-01.json", "ward/deep/x.json"}));
  EXPECT_TRUE(months.errors.empty());
  const FileList inputs = listMonthsAndReports(root.string());
  EXPECT_EQ(inputs.paths,
            (std::vector<std::string>{"bakery/2024-01.report.json", "bakery/linked.json", "top.json",
                                      "ward/2024-01.json", "ward/2024-01.report.json",
                                      "ward/deep/x.json"}));

  // A folder that cannot be read is named with the reason, the rest still listed.
  if (::geteuid() != 0) {
    ::chmod((root / "ward" / "deep").c_str(), 0);
    // Root can read a folder of mode 0, hence the euid check above. The mode is restored
    // afterwards so that remove_all at the end can delete the folder.
    const FileList some = listMonthsAndReports(root.string());
    ASSERT_EQ(some.errors.size(), 1u);
    // The error names the folder by its full path, not by a path relative to the root.
    EXPECT_EQ(some.errors[0], (root / "ward" / "deep").string() + ": Permission denied");
    ::chmod((root / "ward" / "deep").c_str(), 0755);
  }
  // A root that does not exist gives no paths and one error line, not an exception.
  const FileList missing = listMonths((root / "nothing").string());
  EXPECT_TRUE(missing.paths.empty());
  EXPECT_EQ(missing.errors, (std::vector<std::string>{(root / "nothing").string() +
                                                      ": No such file or directory"}));
  fs::remove_all(root);
}

}  // namespace
}  // namespace capacity::io

/*
 * Exercises the workbook through its public functions only. `text` builds string cells that escape
 * what a terminal or cell cannot hold and cut long text to kCellCharacters bytes. `shownWidth`
 * measures the columns a cell's formatted value takes. `open`, `addTable`, `addSheet`, `appendRow`
 * and `close` write a file, refuse to start, or leave nothing behind. The file tests each make
 * their own folder under /tmp with mkdtemp and delete only the files they expect to find there.
 */
#include "workbook/workbook.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "common/file_testing.h"

namespace capacity::workbook {
namespace {

// Cell texts are compared byte for byte. A leading '=' gets no apostrophe. A tab, and a byte that
// is not valid UTF-8, become \x escapes with two lowercase hex digits. Valid UTF-8 passes through
// unchanged.
TEST(WorkbookText, TextCellsAreEscapedAndCutToWhatACellHolds) {
  struct Case {
    const char* what;
    std::string value;
    std::string cell;
  };
  // kCellCharacters + 10 = 32777 bytes of 'x'. The expected cell keeps kCellCharacters - 3 = 32764
  // of them plus the three bytes of the ellipsis, 32767 bytes in all, so the limit is checked in
  // bytes.
  const std::string longText(kCellCharacters + 10, 'x');
  // A long text of two-byte characters is cut between characters.
  std::string umlauts;
  // 2 × 32767 = 65534 bytes of two-byte characters. A cut that ends on an odd byte count would
  // split a character, which the checks below catch.
  for (size_t i = 0; i < kCellCharacters; ++i) umlauts += "\xC3\xBC";
  const Case cases[] = {
      {"plain text stays", "ward 7", "ward 7"},
      {"a formula stays text, without an apostrophe", "=1+2", "=1+2"},
      {"a tab is escaped as on a terminal", "a\tb", "a\\x09b"},
      {"invalid UTF-8 is escaped", "K\xFC" "che", "K\\xfcche"},
      {"UTF-8 stays", "K\xC3\xBC" "che", "K\xC3\xBC" "che"},
      {"a text longer than a cell ends with an ellipsis",
       longText, std::string(kCellCharacters - 3, 'x') + "\xE2\x80\xA6"},
  };
  for (const Case& c : cases) {
    const Cell cell = text(c.value);
    EXPECT_EQ(cell.shape, Shape::Text) << c.what;
    EXPECT_EQ(cell.text, c.cell) << c.what;
  }
  // The cut must fit in kCellCharacters bytes. Dropping the three ellipsis bytes leaves `kept`;
  // its even length, and its match with the input's prefix, show the cut fell between whole
  // characters.
  const Cell cut = text(umlauts);
  ASSERT_LE(cut.text.size(), kCellCharacters);
  const std::string kept = cut.text.substr(0, cut.text.size() - 3);
  EXPECT_EQ(kept.size() % 2, 0U) << "cut inside a character";
  EXPECT_EQ(kept, umlauts.substr(0, kept.size()));
}

// Widths count the screen columns of the formatted value, not bytes or stored digits. The two-byte
// character counts one column, giving 6 for 7 bytes. Hours show one decimal, so 254.25 takes 5
// ("254.3") and -0.33 takes 4 ("-0.3"). A group comma makes 1371.5 take 7. A blank cell takes 0.
TEST(WorkbookWidth, ColumnsFitWhatTheCellsShow) {
  struct Case {
    const char* what;
    Cell cell;
    size_t width;
  };
  const Case cases[] = {
      {"nothing takes no room", Cell{}, 0},
      {"text by its columns on screen", text("Stra\xC3\x9F" "e"), 6},
      {"hours with a group comma and one decimal: 1,371.5", number(Shape::Hours, 1371.5), 7},
      {"hours below a thousand: 254.3", number(Shape::Hours, 254.25), 5},
      {"negative hours: -0.3", number(Shape::Hours, -0.33), 4},
      {"a count: 12", number(Shape::Count, 12), 2},
      {"a percentage: at most 100%", number(Shape::Percent, 0.87), 4},
      {"a score: 0.82", number(Shape::Score, 0.82), 4},
      {"a month: 2024-03", date(Shape::Month, {2024, 3, 1}, "2024-03"), 7},
      {"a day: 2024-02-26", date(Shape::Day, {2024, 2, 26}, "2024-02-26"), 10},
      {"a flag: FALSE", flag(false), 5},
  };
  for (const Case& c : cases) EXPECT_EQ(shownWidth(c.cell), c.width) << c.what;
}

// mkdtemp fills the XXXXXX of the writable local array in place and returns it, or null on
// failure. The empty string is what each caller asserts against before using the folder.
std::string temporaryFolder() {
  char pattern[] = "/tmp/workbook_test.XXXXXX";
  const char* made = ::mkdtemp(pattern);
  return made != nullptr ? made : "";
}

// open refuses at once when the target folder does not exist: it returns no workbook, and `error`
// holds the system's text for the failure and nothing more.
TEST(WorkbookFile, AFolderThatCannotBeWrittenIsNamedWithItsReason) {
  std::string error;
  const BookPtr book = open("/nonexistent-folder/book.xlsx", error);
  EXPECT_EQ(book, nullptr);
  EXPECT_EQ(error, "No such file or directory");
}

// The zip signature at the start shows close wrote a complete .xlsx, which is a zip archive. The
// second block lets its BookPtr leave scope without close, so only BookDeleter runs, and stat must
// then find no file. Only written.xlsx is unlinked before rmdir, because abandoned.xlsx must not
// exist.
TEST(WorkbookFile, AClosedWorkbookIsAZipFileAndAnAbandonedOneIsRemoved) {
  const std::string folder = temporaryFolder();
  ASSERT_FALSE(folder.empty());
  std::string error;
  {
    BookPtr book = open(folder + "/written.xlsx", error);
    ASSERT_NE(book, nullptr) << error;
    const size_t sheet = addTable(*book, "Roles", {"Role", "Required shortfall (h)"});
    EXPECT_TRUE(appendRow(*book, sheet, {number(Shape::Count, 1), number(Shape::Hours, 254.25, true)}));
    EXPECT_EQ(close(std::move(book)), "");
  }
  EXPECT_EQ(readSourceFile(folder + "/written.xlsx").substr(0, 4), "PK\x03\x04")
      << "not a zip archive";
  {
    BookPtr book = open(folder + "/abandoned.xlsx", error);
    ASSERT_NE(book, nullptr) << error;
    addSheet(*book, "Summary");
  }
  struct stat st;
  EXPECT_NE(::stat((folder + "/abandoned.xlsx").c_str(), &st), 0) << "an abandoned workbook stays";
  ::unlink((folder + "/written.xlsx").c_str());
  ::rmdir(folder.c_str());
}

// Sheet names that differ only in letter case collide. addTable still returns an index, but the
// workbook has failed: the next appendRow returns false, close returns a non-empty reason, and no
// file is left at the path. rmdir alone cleans up, since the folder should be empty.
TEST(WorkbookFile, TwoSheetsOfOneNameFailTheWorkbook) {
  const std::string folder = temporaryFolder();
  ASSERT_FALSE(folder.empty());
  std::string error;
  BookPtr book = open(folder + "/twice.xlsx", error);
  ASSERT_NE(book, nullptr) << error;
  addSheet(*book, "Roles");
  const size_t second = addTable(*book, "roles", {"Role"});
  EXPECT_FALSE(appendRow(*book, second, {number(Shape::Count, 1)}));
  EXPECT_NE(close(std::move(book)), "");
  struct stat st;
  EXPECT_NE(::stat((folder + "/twice.xlsx").c_str(), &st), 0) << "a failed workbook stays";
  ::rmdir(folder.c_str());
}

}  // namespace
}  // namespace capacity::workbook

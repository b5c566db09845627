// src/month_view: one month shown: its figures, verdict, findings, page and summary.

#include "month_view/text_layout.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>

#include "month_view/figures.h"
#include "month_view/text_summary.h"

namespace capacity::view {
namespace {

// records::AssessResponse texts reach the terminal through appendWrapped, which escapes them
// with the common escaper: what could steer the terminal is shown as an
// escape, in plain ASCII.
TEST(TextLayout, NothingThatSteersATerminalGetsThrough) {
  // Tests of the terminal layout. appendWrapped must show every control character, bidirectional
  // override and bad byte as a plain ASCII escape. wrapText must break at spaces, cut long words
  // and count wide characters as two columns, and fitWidth must cut to a width with an ellipsis.
  // One test feeds writeSummary a report of extreme values and checks that every line stays within
  // 80 columns and holds no control characters.
  const struct {
    const char* what;
    std::string text;
    std::string shown;
  } cases[] = {
      {"plain text stays", "Ward 7 (night)", "Ward 7 (night)"},
      {"an escape sequence", "a\x1b[2Jb", "a\\x1b[2Jb"},
      {"a line feed and a tab", "a\nb\tc", "a\\x0ab\\x09c"},
      {"a carriage return", "new\rold", "new\\x0dold"},
      {"a C1 control", "a\xC2\x9B" "b", "a\\u009bb"},
      {"a right-to-left override", "a\xE2\x80\xAE" "b", "a\\u202eb"},
      {"a byte that is not UTF-8", "a\xFF" "b", "a\\xffb"},
      {"letters and symbols of any script", "\xE7\x97\x85\xE6\xA3\x9F \xE2\x86\x92",
       "\xE7\x97\x85\xE6\xA3\x9F \xE2\x86\x92"},
  };
  for (const auto& c : cases) {
    std::string out;
    appendWrapped(out, c.text, "", "");
    EXPECT_EQ(out, c.shown + "\n") << c.what;
  }
}

TEST(TextLayout, WrapsAtSpacesAndCutsWordsLongerThanALine) {
  const struct {
    const char* what;
    const char* text;
    size_t width;
    std::vector<std::string> lines;
  } cases[] = {
      {"fits", "aaa bbb", 7, {"aaa bbb"}},
      {"breaks at the space", "aaa bbb ccc", 7, {"aaa bbb", "  ccc"}},
      {"runs of spaces collapse", "aaa    bbb", 20, {"aaa bbb"}},
      {"a long word is cut", "abcdefghij", 4, {"abcd", "  ef", "  gh", "  ij"}},
      {"wide characters count twice", "\xE7\x97\x85\xE6\xA3\x9F\xE7\x97\x85", 4,
       {"\xE7\x97\x85\xE6\xA3\x9F", "  \xE7\x97\x85"}},
      {"empty text keeps its line", "", 10, {""}},
  };
  // Every case wraps with no first indent and two spaces before later lines, which is why the
  // continuation lines start with two spaces.
  for (const auto& c : cases) EXPECT_EQ(wrapText(c.text, c.width, "", "  "), c.lines) << c.what;
}

// Every line of a summary, whatever the report holds.
void expectNarrow(const std::string& summary, const char* what) {
  std::istringstream lines(summary);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_LE(displayWidth(line), kTerminalColumns) << what << ": " << line;
    // c >= 0 leaves out bytes of 0x80 and above where char is signed, so UTF-8 bytes aren't taken
    // for controls. The line feeds themselves are removed by getline.
    for (char c : line) EXPECT_FALSE(c >= 0 && c < 0x20) << what << ": control in " << line;
  }
}

TEST(Summary, StaysWithin80ColumnsOnAnyReport) {
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  records::AssessResponse r;
  // The run id mixes a 300-column run, an escape sequence and 50 lone bytes that are not UTF-8.
  r.RunId = std::string(300, 'x') + "\x1b[31m" + std::string(50, '\xE7') + " run";
  r.CreatedAtISO = "2026-12-15T04:18:32Z";
  r.Window = {"10000-01-01T00:00:00+01:00", "10000-01-31T23:59:59+01:00"};
  r.ReserveTargetPct = 1e300;
  r.Overall = {-1, 1e300, 0.5, 2};
  r.Roles = {{kMin, kMax, kMax, kMin, kMax, kMax, 1e300, -0.5, 3}, {7, 60, 0, 0, 60, 0, 1, 0, 1}};
  r.Weeks = {{"bad", kMax, kMax, kMin}, {"9999-12-27T00:00:00+01:00", 1, 2, 3}};
  r.Assumptions = {"fixed", "DATA ISSUES:"};
  r.DataIssues.distinct = {std::string(500, 'y'), "tab\there and \xE7\x97\x85\xE6\xA3\x9F"};
  // The order lists text 1 twice, so that text stands for two shifts.
  r.DataIssues.order = {0, 1, 1};
  const Figures f = computeFigures(r);
  const std::string summary = writeSummary(f);
  expectNarrow(summary, "extreme values");
  // Values such as the smallest int64_t make the roles table wider than 80 columns. The summary
  // must then fall back to one block per role, headed "Role" and the id.
  EXPECT_NE(summary.find("Role -9223372036854775808\n"), std::string::npos)
      << "a table too wide turns into one block per role:\n" << summary;
}

TEST(TextLayout, FitWidthCutsAtColumnsWithAnEllipsis) {
  struct Case {
    const char* what;
    std::string_view text;
    size_t width;
    std::string_view fitted;
  };
  // "Küchenabteilung" at width 5 keeps K, ü, c and h (four columns, ü taking one) and adds the
  // ellipsis as the fifth column.
  const Case cases[] = {
      {"short enough", "ward", 8, "ward"},
      {"exactly the width", "abcdefgh", 8, "abcdefgh"},
      {"cut, the ellipsis in the last column", "Intensivstation", 8, "Intensi\xE2\x80\xA6"},
      {"a wide character that would straddle the end is left out",
       "ab\xE7\x97\x85\xE6\xA3\x9F", 4, "ab\xE2\x80\xA6"},
      {"umlauts count one column each", "K\xC3\xBC" "chenabteilung", 5, "K\xC3\xBC" "ch\xE2\x80\xA6"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fitWidth(c.text, c.width), c.fitted) << c.what;
    // Whatever the case, the result never takes more columns than the width, the ellipsis
    // included.
    EXPECT_LE(displayWidth(fitWidth(c.text, c.width)), c.width) << c.what;
  }
}

}  // namespace
}  // namespace capacity::view

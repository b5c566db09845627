// capacity_view as its callers see it: a report or a month in (a file or
// standard input), the summary or the page out; bad input gets one line on
// standard error and status 2, a month the tool rejects the checker's lines.
// The summary of every shipped example is compared with
// examples/NAME.summary.txt byte for byte, that of each month in tests/view
// with tests/view/NAME.summary.txt; the pages are checked in a real browser
// (tests/browser).
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <sstream>

#include "process.h"
#include "view_process.h"

namespace capacity::e2e {
namespace {

namespace fs = std::filesystem;

std::string exampleReport(const std::string& name) {
  return readFile(kExamplesDir + "/" + name + ".report.json");
}

const std::string kMonthsDir = std::string(CAPACITY_SOURCE_DIR) + "/tests/view";

// A month's summary carries the instant it was made: the "Created" line must
// hold a UTC time, which is then masked so the rest compares byte for byte.
std::string maskCreatedLine(const std::string& summary) {
  static const std::regex created("\nCreated  [0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z\n");
  return std::regex_replace(summary, created, "\nCreated  <masked>\n",
                            std::regex_constants::format_first_only);
}

std::vector<std::string> testMonths() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(kMonthsDir)) {
    const std::string file = entry.path().filename().string();
    if (file.ends_with(".json")) names.push_back(file.substr(0, file.size() - 5));
  }
  std::sort(names.begin(), names.end());
  return names;
}


std::string testName(const testing::TestParamInfo<std::string>& info) {
  std::string name = info.param;
  std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
  return name;
}

// --- Every example ---------------------------------------------------------

class ViewExamples : public testing::TestWithParam<std::string> {};

TEST_P(ViewExamples, SummaryMatchesTheShippedOne) {
  const RunResult r = runTool(viewRun({"-text"}, exampleReport(GetParam())));
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, readFile(kExamplesDir + "/" + GetParam() + ".summary.txt"));
}

// The same page from the file and from standard input, and it is the page
// of this report: the verdict of its summary, its month, its roles in report
// order and the creation time it carries.
TEST_P(ViewExamples, ReportFileAndStandardInputGiveTheSamePage) {
  const std::string path = kExamplesDir + "/" + GetParam() + ".report.json";
  const RunResult fromFile = runTool(viewRun({path}));
  const RunResult fromStdin = runTool(viewRun({"-"}, exampleReport(GetParam())));
  EXPECT_EQ(fromFile.status, 0);
  EXPECT_EQ(fromFile.err, "");
  EXPECT_EQ(fromStdin.status, 0);
  EXPECT_EQ(fromStdin.err, "");
  // The two differ only in the input named at the foot of each printed
  // sheet: the file's name, or standard input.
  const std::string fromFileFooter = "@bottom-left{content:\"" + GetParam() + ".report.json \xC2\xB7 ";
  std::string fileAsStdin = fromFile.out;
  const size_t footer = fileAsStdin.find(fromFileFooter);
  ASSERT_NE(footer, std::string::npos) << "no printed footer naming the file";
  fileAsStdin.replace(footer, fromFileFooter.size(), "@bottom-left{content:\"standard input \xC2\xB7 ");
  EXPECT_EQ(fileAsStdin, fromStdin.out);

  const std::string& page = fromFile.out;
  const std::string summary = readFile(kExamplesDir + "/" + GetParam() + ".summary.txt");
  std::string verdict = summary.substr(0, summary.find("\n\n"));
  std::replace(verdict.begin(), verdict.end(), '\n', ' ');
  EXPECT_NE(page.find("<h1 id=\"verdict\">" + verdict + "</h1>"), std::string::npos) << verdict;
  const std::string report = exampleReport(GetParam());
  const std::smatch created = [&] {
    std::smatch m;
    std::regex_search(report, m, std::regex("\"createdAtISO\":\"([^\"]*)\""));
    return m;
  }();
  ASSERT_FALSE(created.empty());
  EXPECT_NE(page.find("<time datetime=\"" + created[1].str() + "\">"), std::string::npos);
  std::string reportRoles;
  const std::regex roleId("\"roleId\":(-?[0-9]+)");
  for (auto it = std::sregex_iterator(report.begin(), report.end(), roleId);
       it != std::sregex_iterator(); ++it) {
    reportRoles += (*it)[1].str() + " ";
  }
  std::string pageRoles;
  const std::regex roleRow("<tr class=\"role\" data-role=\"(-?[0-9]+)\">");
  for (auto it = std::sregex_iterator(page.begin(), page.end(), roleRow);
       it != std::sregex_iterator(); ++it) {
    pageRoles += (*it)[1].str() + " ";
  }
  EXPECT_EQ(pageRoles, reportRoles);
}

// The month itself gives the figures of its report: the summary from
// "Overall" on is the same, whichever of the two was read.
TEST_P(ViewExamples, TheMonthGivesTheFiguresOfItsReport) {
  const RunResult fromMonth = runTool(viewRun({"-text", kExamplesDir + "/" + GetParam() + ".json"}));
  EXPECT_EQ(fromMonth.status, 0);
  EXPECT_EQ(fromMonth.err, "");
  EXPECT_EQ(figuresPart(fromMonth.out),
            figuresPart(readFile(kExamplesDir + "/" + GetParam() + ".summary.txt")));
}

INSTANTIATE_TEST_SUITE_P(Shipped, ViewExamples, testing::ValuesIn(exampleNames()), testName);

// --- Bad input -------------------------------------------------------------

struct BadInput {
  const char* what;
  std::vector<std::string> args;
  std::string input;
  std::string err;
};

TEST(ViewBadInput, OneLineOnStandardErrorStatus2NothingOnStandardOutput) {
  const std::string ward = exampleReport("ward-march-2024");
  const std::string noWeeks = [&] {
    std::string text = ward;
    text.replace(text.find("\"weeks\":"), 8, "\"wekes\":");
    return text;
  }();
  const BadInput cases[] = {
      {"empty standard input", {}, "",
       "capacity_view: standard input: the input is empty; expected a report of "
       "capacity_analysis\n"},
      {"an object that is neither a report nor a month", {"-text"}, "{\"name\":\"March\"}",
       "capacity_view: standard input: not a report: the top-level object has no \"runId\"\n"},
      {"a report without weeks", {}, noWeeks,
       "capacity_view: standard input: not a report: the top-level object has no \"weeks\"\n"},
      {"a report cut short", {"-"}, ward.substr(0, 200),
       "capacity_view: standard input: not JSON at line 1, column 201: syntax error while "
       "parsing object separator - unexpected end of input; expected ':'\n"},
      {"a page instead of a report", {"-text"}, "<!DOCTYPE html>",
       "capacity_view: standard input: not JSON at line 1, column 1: syntax error while parsing "
       "value - invalid literal; last read: '<'\n"},
      {"a file that does not exist", {"/nonexistent/march.report.json"}, ward,
       "capacity_view: /nonexistent/march.report.json: cannot open: No such file or directory\n"},
      {"a tree without a report or month in it", {"-text", std::string(CAPACITY_SOURCE_DIR) + "/src"},
       ward,
       "capacity_view: " + std::string(CAPACITY_SOURCE_DIR) +
           "/src: holds no NAME.json file, neither a report nor a month\n"},
      {"a file name with a line feed is quoted", {"no\nsuch"}, ward,
       "capacity_view: \"no\\nsuch\": cannot open: No such file or directory\n"},
  };
  for (const BadInput& c : cases) {
    const RunResult r = runTool(viewRun(c.args, c.input));
    EXPECT_EQ(r.signal, 0) << c.what;
    EXPECT_EQ(r.status, 2) << c.what;
    EXPECT_EQ(r.out, "") << c.what;
    EXPECT_EQ(r.err, c.err) << c.what;
  }
}

// --- Options ---------------------------------------------------------------

const std::string kUsage =
    "Usage of capacity_view:\n"
    "  -changed-month string\n"
    "    \twith -what-if: write the changed month's JSON into this file\n"
    "  -close-gaps\n"
    "    \tfor each role short of demand, the fewest full-time people of only that role who "
    "close it (with -what-if: in the changed month)\n"
    "  -csv string\n"
    "    \twrite the figures as CSV files for a spreadsheet into this folder\n"
    "  -month\n"
    "    \tread the input as a department month, whatever its keys\n"
    "  -o string\n"
    "    \twrite the overview (index.html) and one page per month into this folder\n"
    "  -reserve-pct float\n"
    "    \ttarget extra buffer of the report made from a month (0.10 = 10%) (default 0.1)\n"
    "  -run-id string\n"
    "    \trun id of the report made from a month (default \"capacity\")\n"
    "  -text\n"
    "    \twrite a plain-text summary for an 80-column terminal instead of the page\n"
    "  -what-if string\n"
    "    \tshow the month with these changes, joined by ';', beside the original "
    "(add:ROLE:N[:HOURS], hours:USER:HOURS, ...; see capacity_view(1))\n"
    "  -what-if-choices\n"
    "    \twrite what -what-if can change in the month as JSON: its users, templates and roles "
    "(see capacity_view(1))\n"
    "  -xlsx string\n"
    "    \twrite the figures as a workbook for a spreadsheet into this file (.xlsx)\n"
    "  INPUT\n"
    "    \ta report of capacity_analysis or a department month (default: standard input, also "
    "for -); several, or a folder of them, give the overview of their months, and of every "
    "department when their folders differ\n";

struct OptionCase {
  const char* what;
  std::vector<std::string> args;
  int status;
  std::string err;
};

TEST(ViewOptions, HelpAndErrorsFollowTheToolSetsStyle) {
  const OptionCase cases[] = {
      {"help", {"-h"}, 0, kUsage},
      {"help with two hyphens", {"--help"}, 0, kUsage},
      {"an unknown option", {"-html"}, 2, "flag provided but not defined: -html\n" + kUsage},
      {"a switch value that is no truth value", {"-text=yes"}, 2,
       "invalid boolean value \"yes\" for -text: parse error\n" + kUsage},
      {"pages into a folder and text", {"-o", "pages", "-text", "a.json"}, 2,
       "-o writes pages into a folder; -text cannot go with it\n" + kUsage},
      {"bad syntax", {"---text"}, 2, "bad flag syntax: ---text\n" + kUsage},
  };
  for (const OptionCase& c : cases) {
    RunOptions options = viewRun(c.args);
    options.keepStdinOpen = true;  // standard input is never read
    const RunResult r = runTool(options);
    EXPECT_EQ(r.signal, 0) << c.what;
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_EQ(r.out, "") << c.what;
    EXPECT_EQ(r.err, c.err) << c.what;
  }
}

TEST(ViewOptions, TheSwitchCanBeTurnedOffAgainAndOptionsEndAtTheReport) {
  const std::string report = exampleReport("february-2021");
  const RunResult page = runTool(viewRun({"-text", "-text=false"}, report));
  EXPECT_EQ(page.status, 0);
  EXPECT_TRUE(page.out.starts_with("<!DOCTYPE html>")) << page.out.substr(0, 80);
  const RunResult text = runTool(viewRun({"--text", "--", "-"}, report));
  EXPECT_EQ(text.status, 0);
  EXPECT_TRUE(text.out.starts_with("Required demand is covered in total")) << text.out;
}

// --- Texts from the report ---------------------------------------------------

// Texts of a report reach the terminal through the one escaper for untrusted
// text: a colour code, a C1 control and a right-to-left override in the run
// id and in a data issue come out as escapes, nothing that steers the
// terminal gets through.
TEST(ViewTexts, NothingInAReportSteersTheTerminal) {
  std::string report = exampleReport("data-issues-may-2024");
  const std::string hostile = R"(red\u001b[31m csi\u009b2J rtl\u202egpj.exe)";
  const size_t runId = report.find(R"("runId":")");
  ASSERT_NE(runId, std::string::npos);
  report.insert(runId + 9, hostile);
  const size_t heading = report.find(R"("DATA ISSUES:",)");
  ASSERT_NE(heading, std::string::npos);
  report.insert(heading + 15, "\"issue " + hostile + "\",");
  const RunResult r = runTool(viewRun({"-text"}, report));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("red\\x1b[31m csi\\u009b2J rtl\\u202egpj.exe"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("issue red\\x1b[31m"), std::string::npos) << r.out;
  for (const char c : r.out) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << int(c);
  EXPECT_EQ(r.out.find("\xC2\x9B"), std::string::npos) << "a C1 control";
  EXPECT_EQ(r.out.find("\xE2\x80\xAE"), std::string::npos) << "a right-to-left override";
}

// --- Months ----------------------------------------------------------------

class ViewMonths : public testing::TestWithParam<std::string> {};

// Each month of tests/view as a planner's terminal shows it: findings with
// their excerpts, a verdict that says what was left out, the figures; or,
// for a month the tool rejects, nothing on standard output, status 2 and
// the lines capacity_check prints for it on standard error.
TEST_P(ViewMonths, SummaryOrRejectionMatchesTheExpectedOne) {
  const std::string path = kMonthsDir + "/" + GetParam() + ".json";
  const RunResult r = runTool(viewRun({"-text", path}));
  EXPECT_EQ(r.signal, 0);
  if (const auto rejection = readFileIfExists(kMonthsDir + "/" + GetParam() + ".stderr.txt")) {
    // The expected lines name the file as "NAME.json"; it was given with
    // its folder.
    std::string expected;
    for (size_t at = 0; at < rejection->size();) {
      const size_t end = rejection->find('\n', at);
      expected += kMonthsDir + "/" + rejection->substr(at, end - at + 1);
      at = end == std::string::npos ? rejection->size() : end + 1;
    }
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, expected);
    RunOptions check;
    check.program = CAPACITY_CHECK_BINARY;
    check.argv0 = "capacity_check";
    check.args = {path};
    EXPECT_EQ(r.err, withoutExcerpts(runTool(check).out))
        << "the lines capacity_check prints, without the excerpts under them";
    return;
  }
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(maskCreatedLine(r.out), readFile(kMonthsDir + "/" + GetParam() + ".summary.txt"));
}

INSTANTIATE_TEST_SUITE_P(TestMonths, ViewMonths, testing::ValuesIn(testMonths()), testName);

// The excerpt lines of a text output, each with the caret line under it.
std::vector<std::string> excerptsOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::vector<std::string> out;
  for (size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].starts_with("    ") && lines[i].find_first_not_of(' ') == lines[i].size() - 1 &&
        lines[i].back() == '^') {
      out.push_back(lines[i - 1]);
      out.push_back(lines[i]);
    }
  }
  return out;
}

// A planner who reads the summary and a colleague who runs capacity_check
// see the same excerpt under each finding: the same window of the line, the
// caret in the same column.
TEST(ViewFindings, ExcerptsAreThoseOfCapacityCheck) {
  const std::vector<std::string> months = {
      kMonthsDir + "/december-2024-mistakes.json",
      kMonthsDir + "/december-2024-misspelt-templates.json",
      kExamplesDir + "/ward-march-2024.json",
      kExamplesDir + "/data-issues-may-2024.json",
  };
  for (const std::string& path : months) {
    const RunResult summary = runTool(viewRun({"-text", path}));
    RunOptions check;
    check.program = CAPACITY_CHECK_BINARY;
    check.argv0 = "capacity_check";
    check.args = {path};
    const std::vector<std::string> checked = excerptsOf(runTool(check).out);
    EXPECT_FALSE(checked.empty()) << path << ": a month with findings";
    EXPECT_EQ(excerptsOf(summary.out), checked) << path;
  }
}

// The month without {"payload": ...} around it: the tool assesses an empty
// current month, and the verdict says so first instead of "Nothing to cover".
// (The month shown depends on the clock, hence its own folder.)
TEST(ViewMonth, AMonthWithoutItsEnvelopeIsSaidToBeSo) {
  const RunResult r = runTool(viewRun({"-text", kMonthsDir + "/clock/december-2024-no-envelope.json"}));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  std::smatch month;
  ASSERT_TRUE(std::regex_search(r.out, month, std::regex("\nMonth    ([A-Z][a-z]+ [0-9]{4})\n")))
      << r.out;
  std::string verdict = r.out.substr(0, r.out.find("\n\n"));
  std::replace(verdict.begin(), verdict.end(), '\n', ' ');
  EXPECT_EQ(verdict,
            "The month was read without its envelope: the document has no \"payload\", so the "
            "figures below are for an empty " + month[1].str() + ", with no demand. 6 keys that "
            "the tool does not know were ignored with their values (\"department_id\", \"year\", "
            "\"month\" and 3 more): the figures below do not include them.");
}

// Keys written in a kind of record that does not read them (a user's hours
// in the payload, a role count's count in a user): the verdict says the
// figures lack them, apart from keys the tool does not know at all.
TEST(ViewMonth, KeysInTheWrongKindOfRecordAreSaidToBeLeftOut) {
  const std::string month =
      R"({"payload":{"year":2024,"month":3,"required_hours_per_week":40,"users":[{"roles":[1],)"
      R"("required_hours_per_week":20,"count":2}],"shift_templates":[{"zst_id":1,)"
      R"("zst_start_time":"08:00","zst_end_time":"16:00","zst_day_mask":31,"zst_min_workers":1,)"
      R"("zst_must_have_roles":[{"role_id":1,"count":1}]}]}})";
  const RunResult r = runTool(viewRun({"-month", "-text", "-"}, month));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  std::string verdict = r.out.substr(0, r.out.find("\n\n"));
  std::replace(verdict.begin(), verdict.end(), '\n', ' ');
  EXPECT_EQ(verdict,
            "2 keys stand in a kind of record that does not read them and were ignored with "
            "their values (\"required_hours_per_week\" and \"count\"): the figures below do not "
            "include them; the findings say where they belong. Of what was read: required "
            "demand is 63% covered: 1 role short by 57.5 hours in total.");
}

TEST(ViewMonth, ARejectedMonthOnStandardInputIsNamedAsCapacityCheckNamesIt) {
  const std::string month = readFile(kMonthsDir + "/december-2024-rejected.json");
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"-text"}, {"-month", "-"}}) {
    const RunResult r = runTool(viewRun(args, month));
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "<stdin>:6:14: error: /payload/month: 12.0 is not a whole number; integer fields "
              "take digits only, without fraction or exponent\n");
  }
}

TEST(ViewMonth, TheOptionReadsAMonthWhateverItsKeysAndTheRunOptionsReachTheReport) {
  // No key of either kind: a report would be expected, -month reads the
  // all-zero month and says so.
  const RunResult r = runTool(viewRun({"-month", "-text", "-run-id=ward 7", "-reserve-pct=0.25"},
                                      "{\"name\":\"December\"}"));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(r.out.starts_with("The month was read without its envelope: the document has no "
                                "\"payload\"")) << r.out;
  EXPECT_NE(r.out.find("\nRun id   ward 7\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Reserve target: 25% of all demand"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Nothing to cover"), std::string::npos) << r.out;
}

// A month is told from a report by the reader's own key matching: a key
// the tool reads as "payload" (escaped, in capitals) makes a month, and the
// tool's report of the same bytes gives the same figures.
TEST(ViewMonth, AMonthIsRecognisedByTheKeysTheToolReads) {
  const struct {
    const char* what;
    std::string doc;
    std::string shows;  // a line of the summary
  } cases[] = {
      {"an escape in the envelope's key", R"({"payl\u006fad":{"year":2024,"month":5}})",
       "\nMonth    May 2024\n"},
      {"the envelope's key in capitals", R"({"PAYLOAD":{"year":2024,"month":5}})",
       "\nMonth    May 2024\n"},
      {"a payload key escaped, without the envelope", R"({"notes":1,"ye\u0061r":2024,"month":5})",
       "The month was read without its envelope"},
  };
  for (const auto& c : cases) {
    const RunResult r = runTool(viewRun({"-text"}, c.doc));
    EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
    EXPECT_EQ(r.err, "") << c.what;
    EXPECT_NE(r.out.find(c.shows), std::string::npos) << c.what << ": " << r.out;
  }
}

// --- The year at a glance ----------------------------------------------------

const std::string kYearDir = kMonthsDir + "/year-2024";

std::vector<std::string> yearFiles() {
  std::vector<std::string> files;
  for (int m = 1; m <= 12; ++m) {
    files.push_back(kYearDir + "/" + (m < 10 ? "0" : "") + std::to_string(m) + ".json");
  }
  return files;
}

TEST(ViewOverview, TwelveMonthsAsTextFromTheFolderOrTheFilesInAnyOrder) {
  const std::string expected = readFile(kMonthsDir + "/year-2024.overview.txt");
  std::vector<std::string> shuffled = yearFiles();
  std::reverse(shuffled.begin(), shuffled.end());
  std::swap(shuffled[2], shuffled[7]);
  shuffled.insert(shuffled.begin(), "-text");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-text", kYearDir}, shuffled}) {
    const RunResult r = runTool(viewRun(args));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, expected);
  }
  size_t at = 0;
  for (size_t end; (end = expected.find('\n', at)) != std::string::npos; at = end + 1) {
    EXPECT_LE(end - at, 80u) << expected.substr(at, end - at);
  }
}

TEST(ViewOverview, AnInputThatGivesNoReportIsNamedAndTheOthersAreStillShown) {
  const std::string rejected = kMonthsDir + "/december-2024-rejected.json";
  const RunResult r = runTool(viewRun(
      {"-text", kYearDir + "/03.json", "/nonexistent/april.json", rejected, kYearDir + "/01.json"}));
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "capacity_view: /nonexistent/april.json: cannot open: No such file or directory\n" +
                       rejected + ":6:14: error: /payload/month: 12.0 is not a whole number; integer "
                       "fields take digits only, without fraction or exponent\n");
  EXPECT_TRUE(r.out.starts_with("2 months could not be read and are missing below. ")) << r.out;
  EXPECT_NE(r.out.find("\nMonths   January 2024 to March 2024, 2 months\n"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\nNot read\n--------\ncapacity_view: /nonexistent/april.json: cannot "
                       "open: No such file or directory\n"),
            std::string::npos)
      << r.out;
}

TEST(ViewOverview, PagesIntoAFolderLinkedBothWays) {
  const std::string folder = testing::TempDir() + "/view-overview-pages";
  fs::remove_all(folder);
  const RunResult r = runTool(viewRun({"-o", folder, kYearDir}));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "");
  const std::string index = readFile(folder + "/index.html");
  for (int m = 1; m <= 12; ++m) {
    const std::string page = std::string("2024-") + (m < 10 ? "0" : "") + std::to_string(m) + ".html";
    EXPECT_NE(index.find("<a href=\"" + page + "\">"), std::string::npos) << page;
    const std::string month = readFile(folder + "/" + page);
    EXPECT_NE(month.find("<a id=\"to-overview\" href=\"index.html\">"), std::string::npos) << page;
  }
  // A folder that cannot be made.
  const RunResult blocked = runTool(viewRun({"-o", folder + "/index.html/x", kYearDir}));
  EXPECT_EQ(blocked.status, 1);
  EXPECT_EQ(blocked.err, "capacity_view: " + folder +
                             "/index.html/x: cannot make the folder: Not a directory\n");
  fs::remove_all(folder);
}

// --- The process -----------------------------------------------------------

TEST(ViewProcess, StopsReadingOnceTheReportIsComplete) {
  RunOptions options = viewRun({"-text"}, exampleReport("february-2021") + "trailing bytes");
  options.keepStdinOpen = true;  // a writer that never closes its end
  const RunResult r = runTool(options);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, readFile(kExamplesDir + "/february-2021.summary.txt"));
}

TEST(ViewProcess, UnwritableStdoutIsReportedWithStatus1) {
  struct Case {
    StdoutMode mode;
    std::vector<std::string> args;
    const char* err;
  } cases[] = {
      {StdoutMode::DevFull, {}, "capacity_view: cannot write page: No space left on device\n"},
      {StdoutMode::Closed, {}, "capacity_view: cannot write page: Bad file descriptor\n"},
      {StdoutMode::DevFull, {"-text"},
       "capacity_view: cannot write summary: No space left on device\n"},
  };
  for (const Case& c : cases) {
    RunOptions options = viewRun(c.args, exampleReport("ward-march-2024"));
    options.stdoutMode = c.mode;
    const RunResult r = runTool(options);
    EXPECT_EQ(r.status, 1) << c.err;
    EXPECT_EQ(r.err, c.err);
  }
}

TEST(ViewProcess, ReaderThatHasGoneEndsTheProcessBySigpipe) {
  RunOptions options = viewRun({}, exampleReport("ward-march-2024"));
  options.stdoutMode = StdoutMode::PipeReaderGone;
  const RunResult r = runTool(options);
  EXPECT_EQ(r.signal, SIGPIPE);
  EXPECT_EQ(r.err, "");
}

TEST(ViewProcess, ANonBlockingStandardInputIsWaitedFor) {
  RunOptions options = viewRun({"-text"}, exampleReport("february-2021"));
  options.stdinNonBlocking = true;
  options.inputDelayMs = 300;
  const RunResult r = runTool(options);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, readFile(kExamplesDir + "/february-2021.summary.txt"));
}

// -xlsx writes its workbook whole or not at all: a file that cannot be made
// is named with the reason, status 1, and nothing is left behind; a written
// one is a zip archive, and nothing goes to standard output.
TEST(ViewWorkbook, WrittenWholeOrNotAtAll) {
  const std::string ward = kExamplesDir + "/ward-march-2024.json";
  const RunResult missing = runTool(viewRun({"-xlsx", "/nonexistent-folder/book.xlsx", ward}));
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err,
            "capacity_view: /nonexistent-folder/book.xlsx: cannot write: No such file or directory\n");

  char folder[] = "/tmp/view_workbook.XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::string book = std::string(folder) + "/ward.xlsx";
  const RunResult written = runTool(viewRun({"-xlsx", book, ward}));
  EXPECT_EQ(written.status, 0) << written.err;
  EXPECT_EQ(written.out, "");
  EXPECT_EQ(written.err, "");
  EXPECT_EQ(readFile(book).substr(0, 4), std::string("PK\x03\x04", 4));
  ::unlink(book.c_str());
  ::rmdir(folder);
}

}  // namespace
}  // namespace capacity::e2e

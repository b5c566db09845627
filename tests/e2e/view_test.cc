// capacity_view as its callers see it: a report in (a file or standard
// input), the summary or the page out; bad input gets one line on standard
// error and status 2. The summary of every shipped example is compared with
// examples/NAME.summary.txt byte for byte; the pages are checked in a real
// browser (tests/browser).
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>

#include "process.h"

namespace capacity::e2e {
namespace {

namespace fs = std::filesystem;


RunOptions viewRun(std::vector<std::string> args, std::string input = {}) {
  RunOptions options;
  options.program = CAPACITY_VIEW_BINARY;
  options.argv0 = "capacity_view";
  options.args = std::move(args);
  options.input = std::move(input);
  return options;
}

std::string exampleReport(const std::string& name) {
  return readFile(kExamplesDir + "/" + name + ".report.json");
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

TEST_P(ViewExamples, ReportFileAndStandardInputGiveTheSamePage) {
  const std::string path = kExamplesDir + "/" + GetParam() + ".report.json";
  const RunResult fromFile = runTool(viewRun({path}));
  const RunResult fromStdin = runTool(viewRun({"-"}, exampleReport(GetParam())));
  EXPECT_EQ(fromFile.status, 0);
  EXPECT_EQ(fromFile.err, "");
  EXPECT_EQ(fromStdin.status, 0);
  EXPECT_TRUE(fromFile.out.starts_with("<!DOCTYPE html>\n")) << fromFile.out.substr(0, 100);
  EXPECT_EQ(fromFile.out, fromStdin.out);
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
      {"the month instead of its report", {"-text"}, readFile(kExamplesDir + "/february-2021.json"),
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
      {"a directory", {"-text", std::string(CAPACITY_SOURCE_DIR)}, ward,
       "capacity_view: " + std::string(CAPACITY_SOURCE_DIR) + ": cannot read: Is a directory\n"},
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
    "  -text\n"
    "    \twrite a plain-text summary for an 80-column terminal instead of the page\n"
    "  REPORT\n"
    "    \ta report of capacity_analysis (default: standard input, also for -)\n";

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
      {"two reports", {"a.json", "b.json"}, 2,
       "only one report can be read; also given: b.json\n" + kUsage},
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

}  // namespace
}  // namespace capacity::e2e

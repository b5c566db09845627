// The tool as its callers see it: each case under tests/e2e/cases is NAME.in
// (stdin), optional NAME.args (one argument per line), and the expected
// NAME.out, NAME.err and NAME.status. The report's createdAtISO is masked.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <regex>
#include <sstream>

#include "process.h"

namespace capacity::e2e {
namespace {

namespace fs = std::filesystem;

const std::string kCasesDir = std::string(CAPACITY_SOURCE_DIR) + "/tests/e2e/cases";

std::vector<std::string> caseNames() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(kCasesDir)) {
    if (entry.path().extension() == ".in") names.push_back(entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class CaseFiles : public testing::TestWithParam<std::string> {};

TEST_P(CaseFiles, StdoutStderrAndStatusMatchExactly) {
  const std::string base = kCasesDir + "/" + GetParam();
  RunOptions options;
  options.input = readFile(base + ".in");
  if (const auto args = readFileIfExists(base + ".args")) options.args = splitLines(*args);
  const RunResult r = runTool(options);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(std::to_string(r.status) + "\n", readFile(base + ".status"));
  EXPECT_EQ(maskCreatedAt(r.out), maskCreatedAt(readFile(base + ".out")));
  EXPECT_EQ(r.err, readFile(base + ".err"));
}

INSTANTIATE_TEST_SUITE_P(Cases, CaseFiles, testing::ValuesIn(caseNames()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param;
                           std::replace_if(name.begin(), name.end(),
                                           [](char c) { return !std::isalnum(c); }, '_');
                           return name;
                         });


// Without the uninstantiated-suite allowance, an examples folder that lists
// no example fails the run (GoogleTestVerification) instead of passing empty.
class Examples : public testing::TestWithParam<std::string> {};

TEST_P(Examples, ReportMatchesTheShippedOne) {
  RunOptions options;
  options.input = readFile(kExamplesDir + "/" + GetParam() + ".json");
  const RunResult r = runTool(options);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(maskCreatedAt(r.out),
            maskCreatedAt(readFile(kExamplesDir + "/" + GetParam() + ".report.json")));
}

INSTANTIATE_TEST_SUITE_P(Shipped, Examples, testing::ValuesIn(exampleNames()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param;
                           std::replace_if(name.begin(), name.end(),
                                           [](char c) { return !std::isalnum(c); }, '_');
                           return name;
                         });

// --- Behaviour that needs more than bytes in and bytes out ---------------

TEST(Process, StopsReadingOnceTheFirstValueIsComplete) {
  for (const char* doc : {"{}", "null", "{\"payload\":{\"year\":2024,\"month\":5}} trailing"}) {
    RunOptions options;
    options.input = doc;
    options.keepStdinOpen = true;  // a writer that never closes its end
    const RunResult r = runTool(options);
    EXPECT_EQ(r.signal, 0) << doc;
    EXPECT_EQ(r.status, 0) << doc;
    EXPECT_NE(r.out.find("\"roles\":[]"), std::string::npos) << doc;
  }
}

TEST(Process, HelpAndOptionErrorsDoNotReadStandardInput) {
  // Standard input stays open: a tool that read it would hang and be killed.
  RunOptions help;
  help.args = {"-h"};
  help.keepStdinOpen = true;
  const RunResult usage = runTool(help);
  ASSERT_EQ(usage.status, 0);
  ASSERT_TRUE(usage.err.starts_with("Usage of capacity_analysis:\n")) << usage.err;
  const struct {
    std::vector<std::string> args;
    int status;
    std::string firstLine;  // before the usage listing
  } cases[] = {
      {{"-h"}, 0, ""},
      {{"--help"}, 0, ""},
      {{"-x"}, 2, "flag provided but not defined: -x\n"},
      {{"-reserve-pct", "abc"}, 2, "invalid value \"abc\" for flag -reserve-pct: parse error\n"},
  };
  for (const auto& c : cases) {
    RunOptions options;
    options.args = c.args;
    options.keepStdinOpen = true;
    const RunResult r = runTool(options);
    EXPECT_EQ(r.signal, 0) << c.args[0];
    EXPECT_EQ(r.status, c.status) << c.args[0];
    EXPECT_EQ(r.out, "") << c.args[0];
    EXPECT_EQ(r.err, c.firstLine + usage.err) << c.args[0];
  }
}

TEST(Process, EmptyInputCoversTheCurrentMonthInBerlin) {
  const RunResult r = runTool({});
  ASSERT_EQ(r.status, 0);
  // The month of the Berlin clock, read by the C library for comparison.
  const std::time_t now = std::time(nullptr);
  setenv("TZ", "Europe/Berlin", 1);
  tzset();
  std::tm local{};
  localtime_r(&now, &local);
  char expected[32];
  std::strftime(expected, sizeof expected, "\"startISO\":\"%Y-%m-01T00:00:00", &local);
  const std::string report = r.out;
  // The clock may turn to a new month between the two readings; then retry once.
  if (report.find(expected) == std::string::npos) {
    const RunResult again = runTool({});
    EXPECT_NE(again.out.find(expected), std::string::npos) << again.out;
  }
  const std::regex shape(
      "\\{\"runId\":\"capacity\",\"createdAtISO\":\"\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ\","
      "\"window\":\\{\"startISO\":\"[^\"]+\",\"endISO\":\"[^\"]+T23:59:59[+]0[12]:00\"\\},"
      "\"reserveTargetPct\":0.1,\"overall\":\\{\"requiredCoveragePct\":1,\"niceCoveragePct\":1,"
      "\"reserveCoveragePct\":1,\"progressScore\":1\\},\"roles\":\\[\\],\"weeks\":\\[\\],"
      "\"assumptions\":\\[(\"[^\"]+\",){6}\"[^\"]+\"\\]\\}\n");
  EXPECT_TRUE(std::regex_match(report, shape)) << report;
}

}  // namespace
}  // namespace capacity::e2e

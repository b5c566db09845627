// The C entry point (capacity.h) as an integrator's C program uses it:
// tests/engine/assess_stdin.c, compiled as C against libcapacity.a, must
// write for every month exactly what capacity_analysis writes.
#include <gtest/gtest.h>

#include <filesystem>

#include "process.h"

namespace capacity::e2e {
namespace {

namespace fs = std::filesystem;

// Pairs a document with a name, which is printed beside any failed expectation.
struct Month {
  std::string name;
  std::string input;
};

// Every shipped example and every end-to-end case that runs without options.
std::vector<Month> months() {
  // Shipped examples come first, followed by the end-to-end cases in directory order.
  std::vector<Month> all;
  for (const std::string& name : exampleNames()) {
    all.push_back({name, readFile(kExamplesDir + "/" + name + ".json")});
  }
  const std::string cases = std::string(CAPACITY_SOURCE_DIR) + "/tests/e2e/cases";
  for (const auto& entry : fs::directory_iterator(cases)) {
    const fs::path& in = entry.path();
    if (in.extension() != ".in") continue;
    // replace_extension changes the path in place, so it works on a copy and leaves `in` intact
    // for the stem and the read below.
    fs::path args = in;
    // Cases with an .args file are skipped because their expected output depends on options that
    // runC is not given here.
    if (fs::exists(args.replace_extension(".args"))) continue;
    all.push_back({in.stem().string(), readFile(in.string())});
  }
  return all;
}

// Runs the C example program, which takes options as positional arguments: OptionsReachTheReport
// passes the run id first and the reserve fraction second.
RunResult runC(const std::string& input, std::vector<std::string> args = {}) {
  RunOptions options;
  options.program = CAPACITY_C_EXAMPLE_BINARY;
  options.argv0 = "assess_stdin";
  options.input = input;
  options.args = std::move(args);
  return runTool(options);
}

TEST(EngineFromC, EveryMonthGivesTheToolsReport) {
  const std::vector<Month> all = months();
  // Without this floor, a wrong directory would leave the loop with nothing to check, and the test
  // would pass.
  ASSERT_GE(all.size(), 10u) << "the examples and cases were not found";
  for (const Month& m : all) {
    RunOptions tool;
    tool.input = m.input;
    const RunResult expected = runTool(tool);
    const RunResult got = runC(m.input);
    // Only the status and the masked stdout are compared; stderr from the two programs may differ.
    EXPECT_EQ(got.status, expected.status) << m.name;
    EXPECT_EQ(maskCreatedAt(got.out), maskCreatedAt(expected.out)) << m.name;
  }
}

TEST(EngineFromC, OptionsReachTheReport) {
  const std::string input = readFile(kExamplesDir + "/ward-march-2024.json");
  RunOptions tool;
  tool.input = input;
  tool.args = {"-run-id", "ward-7", "-reserve-pct", "0.15"};
  const RunResult expected = runTool(tool);
  const RunResult got = runC(input, {"ward-7", "0.15"});
  EXPECT_EQ(got.status, 0);
  EXPECT_NE(got.out.find("\"runId\":\"ward-7\""), std::string::npos);
  EXPECT_EQ(maskCreatedAt(got.out), maskCreatedAt(expected.out));
}

TEST(EngineFromC, RejectionsAndUnwritableReports) {
  struct Row {
    const char* what;
    std::string input;
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  // Byte offsets count from 0: "  []" fails at the '[' (offset 2), the cut document fails at its
  // length of 12, and the year fails where 2.0 begins (offset 19).
  const Row rows[] = {
      {"a top-level array is rejected at its first byte", "  []", {}, 2, "rejected at byte 2\n"},
      {"a document cut short is rejected at its end", "{\"payload\":{", {}, 2,
       "rejected at byte 12\n"},
      {"a year with a fraction is rejected at the number", "{\"payload\":{\"year\":2.0}}", {}, 2,
       "rejected at byte 19\n"},
      {"a reserve that is not finite gives no report", "{}", {"r", "nan"}, 3, ""},
  };
  for (const Row& row : rows) {
    const RunResult got = runC(row.input, row.args);
    EXPECT_EQ(got.status, row.status) << row.what;
    EXPECT_EQ(got.out, "") << row.what;
    EXPECT_EQ(got.err, row.err) << row.what;
  }
}

}  // namespace
}  // namespace capacity::e2e

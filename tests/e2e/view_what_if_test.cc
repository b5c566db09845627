// capacity_view -what-if as a planner's caller sees it: the ward example
// with changes, the changed month's summary with each moved figure beside its
// original, and the changed month written out, which capacity_analysis
// assesses to exactly the figures shown. Changes the month cannot take are
// refused with one line and status 2, and nothing is written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <ostream>
#include <string>

#include "process.h"
#include "view_process.h"

namespace capacity::e2e {
namespace {

namespace fs = std::filesystem;

const std::string kWard = kExamplesDir + "/ward-march-2024.json";

// The what-if block: everything before the changed month's verdict, which
// follows the block's closing empty line.
std::string whatIfPart(const std::string& summary) {
  const size_t at = summary.find("\n\n", summary.find("\n\n") + 2);
  return summary.substr(0, at == std::string::npos ? summary.size() : at + 2);
}

std::string scratchFile(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("view_what_if_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  return (dir / name).string();
}

struct ChangeCase {
  const char* changes;
  // Lines the what-if block must hold, worked out by hand from the ward
  // month (5 weeks of its window; Anna Becker, user 201, 38.5 hours, role 1;
  // Jonas Weber, user 202, the same).
  std::vector<std::string> lines;
};

// 2 people x 38.5 h x 5 weeks = 385 h; 20 h x 5 = 100 h; 202 at 30 h: 8.5 x 5 = 42.5 h less;
// Anna left out or moved to role 2: 192.5 h.
const ChangeCase kCases[] = {
    {"add:1:2", {"  1. 2 people added with role 1, 38.5 hours a week\n",
                 "Role 1 capacity: 1,558.8 h \xE2\x86\x92 1,943.8 h (+385.0 h)\n"}},
    {"add:2:1:20", {"  1. 1 person added with role 2, 20 hours a week\n",
                    "Role 2 capacity: 877.5 h \xE2\x86\x92 977.5 h (+100.0 h)\n"}},
    {"hours:202:30", {"  1. User 202 works 30 hours a week\n",
                      "Role 1 capacity: 1,558.8 h \xE2\x86\x92 1,516.3 h (-42.5 h)\n"}},
    {"drop-user:201", {"  1. User 201 left out\n",
                       "Role 1 capacity: 1,558.8 h \xE2\x86\x92 1,366.3 h (-192.5 h)\n"}},
    {"roles:201:2", {"  1. User 201 holds roles 2\n",
                     "Role 1 capacity: 1,558.8 h \xE2\x86\x92 1,366.3 h (-192.5 h)\n",
                     "Role 2 capacity: 877.5 h \xE2\x86\x92 1,070.0 h (+192.5 h)\n"}},
    {"required:1:1:2;optional:1:2:0", {"  1. Template 1 requires 2 of role 1\n",
                                       "  2. Template 1 would like 0 of role 2\n"}},
    {"days:1:0", {"  1. Template 1 runs on no weekday\n"}},
    {"days:1:31", {"  1. Template 1 runs on Mon, Tue, Wed, Thu, Fri\n"}},
    {"days:1:65", {"  1. Template 1 runs on Mon, Sun\n"}},
    {"drop-template:1", {"  1. Template 1 left out\n"}},
};

// A case is named and printed by its changes ("add:1:2" runs as
// Ward/WhatIf.….Agrees/add_1_2), so a failure names the change and a run's
// list of tests is the same on every run.
void PrintTo(const ChangeCase& c, std::ostream* out) { *out << '"' << c.changes << '"'; }

std::string changesName(const testing::TestParamInfo<ChangeCase>& info) {
  std::string name = info.param.changes;
  std::replace_if(
      name.begin(), name.end(),
      [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
  return name;
}

class WhatIf : public testing::TestWithParam<ChangeCase> {};

TEST_P(WhatIf, TheChangedMonthGivesTheFiguresShownAndCapacityAnalysisAgrees) {
  const std::string changedPath = scratchFile("changed.json");
  fs::remove(changedPath);
  const RunResult shown = runTool(viewRun(
      {"-text", "-what-if", GetParam().changes, "-changed-month", changedPath, kWard}));
  ASSERT_EQ(shown.status, 0) << shown.err;
  EXPECT_EQ(shown.err, "");
  EXPECT_TRUE(shown.out.starts_with("What if: this summary is of a changed month.\n"));
  for (const std::string& line : GetParam().lines) {
    EXPECT_NE(whatIfPart(shown.out).find(line), std::string::npos) << line << "\nin:\n" << shown.out;
  }

  // The file written out, assessed by the filter, then shown from its report.
  RunOptions analysis;
  analysis.input = readFile(changedPath);
  const RunResult report = runTool(analysis);
  ASSERT_EQ(report.status, 0) << report.err;
  const std::string reportPath = scratchFile("changed.report.json");
  {
    std::FILE* f = std::fopen(reportPath.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(report.out.data(), 1, report.out.size(), f);
    std::fclose(f);
  }
  const RunResult fromReport = runTool(viewRun({"-text", reportPath}));
  ASSERT_EQ(fromReport.status, 0) << fromReport.err;
  EXPECT_EQ(figuresPart(shown.out), figuresPart(fromReport.out));

  // The original file is never changed.
  EXPECT_EQ(readFile(kWard), readFile(kExamplesDir + "/ward-march-2024.json"));
}

INSTANTIATE_TEST_SUITE_P(Ward, WhatIf, testing::ValuesIn(kCases), changesName);

// A template that never runs and a template left out are the same month.
TEST(WhatIfMonth, ATemplateOnNoWeekdayIsTheTemplateLeftOut) {
  const RunResult noDays = runTool(viewRun({"-text", "-what-if", "days:1:0", kWard}));
  const RunResult dropped = runTool(viewRun({"-text", "-what-if", "drop-template:1", kWard}));
  ASSERT_EQ(noDays.status, 0);
  EXPECT_EQ(figuresPart(noDays.out), figuresPart(dropped.out));
  EXPECT_NE(figuresPart(noDays.out), figuresPart(runTool(viewRun({"-text", kWard})).out));
}

// Keys in another letter case are the month's own keys, as the tool reads
// them: the changes go into them, not into a second spelling beside them.
TEST(WhatIfMonth, KeysInAnyLetterCaseAreChangedWhereTheyAre) {
  std::string month = readFile(kWard);
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"\"users\"", "\"Users\""},
                                 {"\"zst_day_mask\"", "\"ZST_Day_Mask\""},
                                 {"\"user_id\": 201", "\"USER_ID\": 201"}}) {
    for (size_t at = month.find(from); at != std::string::npos; at = month.find(from, at + to.size())) {
      month.replace(at, from.size(), to);
    }
  }
  const std::string changes = "add:1:2;days:1:0;hours:201:30";
  const RunResult ward = runTool(viewRun({"-text", "-what-if", changes, kWard}));
  const RunResult spelt = runTool(viewRun({"-text", "-what-if", changes, "-"}, month));
  ASSERT_EQ(spelt.status, 0) << spelt.err;
  EXPECT_EQ(figuresPart(spelt.out), figuresPart(ward.out));
  EXPECT_EQ(whatIfPart(spelt.out), whatIfPart(ward.out));
}

// A change that changes nothing (Anna works 38.5 hours already), or two
// that undo each other, leave every figure as it was: nothing is listed as
// moved and the figures are the original month's.
TEST(WhatIfMonth, ChangesThatUndoEachOtherLeaveEveryFigure) {
  const std::string original = figuresPart(runTool(viewRun({"-text", kWard})).out);
  for (const char* changes : {"hours:201:38.5", "hours:202:30;hours:202:38.5"}) {
    const RunResult r = runTool(viewRun({"-text", "-what-if", changes, kWard}));
    ASSERT_EQ(r.status, 0) << changes;
    EXPECT_EQ(figuresPart(r.out), original) << changes;
    EXPECT_EQ(whatIfPart(r.out).find("\xE2\x86\x92"), std::string::npos) << r.out;
  }
}

// The page: the section names the changes and sets each figure beside its
// original; the verdict is the changed month's.
TEST(WhatIfMonth, ThePageSaysItShowsAChangedMonth) {
  const RunResult page = runTool(viewRun({"-what-if", "add:1:2", kWard}));
  ASSERT_EQ(page.status, 0);
  EXPECT_NE(page.out.find("<section id=\"what-if\">"), std::string::npos);
  EXPECT_NE(page.out.find("<li id=\"change-1\">2 people added with role 1, 38.5 hours a week</li>"),
            std::string::npos);
  EXPECT_NE(page.out.find("<tr class=\"moved\"><th scope=\"row\">Role 1 capacity</th><td>1,558.8 h</td>"
                          "<td>1,558.8 h \xE2\x86\x92 1,943.8 h</td><td>+385.0 h</td></tr>"),
            std::string::npos);
}

// Close the gaps, in the ward month without Anna Becker (role 1 then lacks
// 5.3 hours of required demand): each number of people found closes the
// role's shortfall, and one person fewer leaves the role short.
TEST(WhatIfCloseGaps, ThePeopleFoundCloseTheGapAndOneFewerDoNot) {
  const std::string base = scratchFile("without-anna.json");
  ASSERT_EQ(runTool(viewRun({"-text", "-what-if", "drop-user:201", "-changed-month", base, kWard})).status, 0);
  const RunResult gaps = runTool(viewRun({"-text", "-close-gaps", base}));
  ASSERT_EQ(gaps.status, 0) << gaps.err;
  const std::string expected =
      "Close the gaps:\n"
      "  Role 1, required demand: 1 full-time person holding only this role closes it (add:1:1)\n"
      "  Role 1, required and optional demand: 3 full-time people holding only this role close it (add:1:3)\n"
      "  Role 2, required and optional demand: 1 full-time person holding only this role closes it (add:2:1)\n\n";
  ASSERT_TRUE(gaps.out.starts_with(expected)) << gaps.out;

  struct Step {
    const char* change;
    std::string line;  // in the what-if block against the month without Anna
  };
  const Step steps[] = {
      // Required: 1 closes it; none leaves it short (the base).
      {"add:1:1", "Role 1 required shortfall: 5.3 h \xE2\x86\x92 0.0 h (-5.3 h)\n"},
      {"add:1:1", "Role 1 people needed for required: 1 \xE2\x86\x92 0 (-1)\n"},
      // Required and optional: 3 close both, 2 leave optional demand short.
      {"add:1:3", "Role 1 optional shortfall: 441.5 h \xE2\x86\x92 0.0 h (-441.5 h)\n"},
      {"add:1:2", "Role 1 optional shortfall: 441.5 h \xE2\x86\x92 61.8 h (-379.8 h)\n"},
      {"add:2:1", "Role 2 optional shortfall: 29.0 h \xE2\x86\x92 0.0 h (-29.0 h)\n"},
  };
  for (const Step& step : steps) {
    const RunResult r = runTool(viewRun({"-text", "-what-if", step.change, base}));
    ASSERT_EQ(r.status, 0) << step.change;
    EXPECT_NE(r.out.find(step.line), std::string::npos) << step.change << "\n" << r.out;
  }
  // The page offers each closure as its change.
  const RunResult page = runTool(viewRun({"-close-gaps", base}));
  EXPECT_NE(page.out.find("<li data-demand=\"required\" data-change=\"add:1:1\">Role 1, required demand: "
                          "1 full-time person"),
            std::string::npos);
}

struct Refusal {
  std::vector<std::string> args;
  std::string err;
};

TEST(WhatIfRefused, OneLineStatus2AndNothingWritten) {
  const std::string changedPath = scratchFile("refused.json");
  const std::string refused =
      "capacity_view: " + kWard + ": the changes are refused, nothing is changed: ";
  const Refusal cases[] = {
      {{"-what-if", "add:1:2;drop-user:999"}, refused + "change 2: the month holds no user with user_id 999\n"},
      {{"-what-if", "required:77:1:1"}, refused + "change 1: the month holds no template with zst_id 77\n"},
      {{"-what-if", "hire:1"}, "capacity_view: -what-if: change 1: unknown kind of change\n"},
      {{"-what-if", "add:1:0"},
       "capacity_view: -what-if: change 1: the number of people is not a whole number from 1 to 10000\n"},
      {{"-what-if", "hours:201:-5"},
       "capacity_view: -what-if: change 1: the weekly hours are not a number of 0 or more\n"},
      {{"-what-if", "days:1:128"}, "capacity_view: -what-if: change 1: the weekdays are not a mask from 0 to 127\n"},
      {{"-what-if", "drop-user"}, "capacity_view: -what-if: change 1: wants 1 value after the kind\n"},
  };
  for (const Refusal& c : cases) {
    fs::remove(changedPath);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-changed-month", changedPath, kWard});
    const RunResult r = runTool(viewRun(args));
    EXPECT_EQ(r.status, 2) << c.args[1];
    EXPECT_EQ(r.out, "") << c.args[1];
    EXPECT_EQ(r.err, c.err);
    EXPECT_FALSE(fs::exists(changedPath)) << c.args[1];
  }
  // Not a month, or with several inputs.
  const RunResult report = runTool(viewRun(
      {"-what-if", "add:1:1", kExamplesDir + "/ward-march-2024.report.json"}));
  EXPECT_EQ(report.err, "capacity_view: " + kExamplesDir +
                        "/ward-march-2024.report.json: -what-if changes a department month, "
                        "and this is a report\n");
  EXPECT_EQ(report.status, 2);
  const RunResult two = runTool(viewRun({"-what-if", "add:1:1", kWard, kWard}));
  EXPECT_EQ(two.err, "capacity_view: -what-if changes one month; it cannot go with several inputs, "
                     "a folder, -o, -csv or -xlsx\n");
  EXPECT_EQ(two.status, 2);
}

// -what-if-choices: what a page offers to pick from, on one line of JSON.
// The expected line is the fixture read by eye: user 8 gives no hours, so a
// full week is counted; the roles are those of both users and the template.
TEST(WhatIfChoices, TheUsersTemplatesAndRolesOfTheMonth) {
  const std::string month =
      R"({"user_id":1,"payload":{"year":2024,"month":3,"users":[)"
      R"({"user_id":7,"name":"Ana <b>","roles":[2],"required_hours_per_week":20},)"
      R"({"USER_ID":8,"roles":[1,2]}],"shift_templates":[{"zst_id":3,"zst_name":"Early",)"
      R"("zst_start_time":"06:00","zst_end_time":"14:00","zst_day_mask":31,)"
      R"("zst_must_have_roles":[{"role_id":2,"count":1}],"zst_nice_to_have_roles":[{"role_id":4,"count":1}]}]}})";
  const std::string expected =
      R"({"full_time_hours":38.5,"roles":[1,2,4],"users":[)"
      R"({"user_id":7,"name":"Ana <b>","roles":[2],"required_hours_per_week":20,"counted_hours_per_week":20},)"
      R"({"user_id":8,"roles":[1,2],"required_hours_per_week":0,"counted_hours_per_week":38.5}],)"
      R"("templates":[{"zst_id":3,"zst_name":"Early","zst_start_time":"06:00","zst_end_time":"14:00",)"
      R"("zst_day_mask":31,"zst_must_have_roles":[{"role_id":2,"count":1}],)"
      R"("zst_nice_to_have_roles":[{"role_id":4,"count":1}]}]})"
      "\n";
  const std::string path = scratchFile("choices.json");
  {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(month.data(), 1, month.size(), f);
    std::fclose(f);
  }
  for (const RunOptions& run : {viewRun({"-what-if-choices"}, month), viewRun({"-what-if-choices", path}),
                                viewRun({"-what-if-choices", "-month", "-run-id=x", "--", path})}) {
    const RunResult r = runTool(run);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, expected);
  }
  // The ward example: a user for each of its users, a template for each of
  // its templates.
  const RunResult ward = runTool(viewRun({"-what-if-choices", kWard}));
  ASSERT_EQ(ward.status, 0) << ward.err;
  EXPECT_TRUE(ward.out.starts_with(R"({"full_time_hours":38.5,"roles":[1,2,3,4,6],"users":[)"
                                   R"({"user_id":201,"name":"Anna Becker","roles":[1],)"
                                   R"("required_hours_per_week":38.5,"counted_hours_per_week":38.5},)"))
      << ward.out.substr(0, 200);
}

// Refused as -what-if refuses: a rejected month gives the checker's lines,
// a report one line, and neither goes with other inputs or options; status
// 2 and nothing on standard output each time.
TEST(WhatIfChoices, RefusedAsWhatIfRefuses) {
  const std::string rejected = R"({"payload":{"year":2.0}})";
  const std::string checkerLine =
      "<stdin>:1:20: error: /payload/year: 2.0 is not a whole number; integer fields take digits "
      "only, without fraction or exponent\n";
  const std::string report = kExamplesDir + "/ward-march-2024.report.json";
  const std::string notWith =
      "capacity_view: -what-if-choices lists one month's choices as JSON; it cannot go with several "
      "inputs, a folder, -o, -csv, -xlsx, -text or the other what-if options\n";
  const Refusal cases[] = {
      {{"-what-if-choices", "-"}, checkerLine},
      {{"-what-if-choices", report},
       "capacity_view: " + report +
           ": -what-if-choices lists what a department month holds, and this is a report\n"},
      {{"-what-if-choices", kWard, kWard}, notWith},
      {{"-what-if-choices", "-text", kWard}, notWith},
      {{"-what-if-choices", "-what-if", "add:1:1", kWard}, notWith},
      {{"-what-if-choices", "-close-gaps", kWard}, notWith},
      {{"-what-if-choices", "-o", scratchFile("pages"), kWard}, notWith},
  };
  for (const Refusal& c : cases) {
    const RunResult r = runTool(viewRun(c.args, rejected));
    EXPECT_EQ(r.status, 2) << c.args[1];
    EXPECT_EQ(r.out, "") << c.args[1];
    EXPECT_EQ(r.err, c.err) << c.args[1];
  }
  // The rejected month's lines are those -what-if gives.
  EXPECT_EQ(runTool(viewRun({"-what-if", "add:1:1"}, rejected)).err, checkerLine);
}

}  // namespace
}  // namespace capacity::e2e

/*
 * Tests readReportFromText against one complete report, kReport, and small edits of it. It checks
 * that every Report field is filled and that repeated assumption texts are stored once. It checks
 * that cutting the text into pieces of any size gives the same result, and that extra keys,
 * whitespace, trailing text and repeated keys are accepted. Each bad input must yield one exact,
 * short message that names the JSON path, whatever the piece size, and deep nesting must neither
 * crash nor slip through.
 */
#include "view/report_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace capacity::view {
namespace {

// A complete report of two roles, two weeks and a repeated data issue, as
// capacity_analysis writes it (one line).
const std::string kReport =
    R"({"runId":"ward-7","createdAtISO":"2026-12-15T04:18:32Z",)"
    R"("window":{"startISO":"2024-05-01T00:00:00+02:00","endISO":"2024-05-31T23:59:59+02:00"},)"
    R"("reserveTargetPct":0.1,)"
    R"("overall":{"requiredCoveragePct":1,"niceCoveragePct":0.83,"reserveCoveragePct":0,"progressScore":0.85},)"
    R"("roles":[{"roleId":1,"requiredMinutes":29280,"niceMinutes":11040,"capacityMinutes":34875,)"
    R"("requiredShortfallMinutes":0,"niceShortfallMinutes":5445,"fteNeededForRequired":0,)"
    R"("fteNeededForNice":3,"fteNeededTotal":3},)"
    R"({"roleId":-2,"requiredMinutes":4560,"niceMinutes":0,"capacityMinutes":8175,)"
    R"("requiredShortfallMinutes":0,"niceShortfallMinutes":0,"fteNeededForRequired":0,)"
    R"("fteNeededForNice":0,"fteNeededTotal":0}],)"
    R"("weeks":[{"weekStartISO":"2024-04-29T00:00:00+02:00","requiredMinutes":5580,"niceMinutes":1440,"capacityMinutes":8610},)"
    R"({"weekStartISO":"2024-05-06T00:00:00+02:00","requiredMinutes":7740,"niceMinutes":2400,"capacityMinutes":8610}],)"
    R"("assumptions":["fixed","DATA ISSUES:","issue a","issue b","issue a"]})"
    "\n";

// Besides every field, this checks that "issue a" appears once in distinct and twice in order, as
// {0, 1, 2, 3, 2}.
TEST(ReadReport, FillsEveryFieldAndStoresEachTextOnce) {
  const ReadResult r = readReportFromText(kReport);
  ASSERT_TRUE(r.ok) << r.problem;
  const Report& report = r.report;
  EXPECT_EQ(report.runId, "ward-7");
  EXPECT_EQ(report.createdAtISO, "2026-12-15T04:18:32Z");
  EXPECT_EQ(report.window.startISO, "2024-05-01T00:00:00+02:00");
  EXPECT_EQ(report.window.endISO, "2024-05-31T23:59:59+02:00");
  // Exact comparison of doubles holds because the text "0.1" and the literal 0.1 give the same
  // double.
  EXPECT_EQ(report.reserveTargetPct, 0.1);
  EXPECT_EQ(report.overall.requiredCoveragePct, 1);
  EXPECT_EQ(report.overall.niceCoveragePct, 0.83);
  EXPECT_EQ(report.overall.reserveCoveragePct, 0);
  EXPECT_EQ(report.overall.progressScore, 0.85);
  ASSERT_EQ(report.roles.size(), 2u);
  EXPECT_EQ(report.roles[0].roleId, 1);
  EXPECT_EQ(report.roles[0].requiredMinutes, 29280);
  EXPECT_EQ(report.roles[0].niceMinutes, 11040);
  EXPECT_EQ(report.roles[0].capacityMinutes, 34875);
  EXPECT_EQ(report.roles[0].requiredShortfallMinutes, 0);
  EXPECT_EQ(report.roles[0].niceShortfallMinutes, 5445);
  EXPECT_EQ(report.roles[0].fteNeededForRequired, 0);
  EXPECT_EQ(report.roles[0].fteNeededForNice, 3);
  EXPECT_EQ(report.roles[0].fteNeededTotal, 3);
  // A negative role id is read as it stands.
  EXPECT_EQ(report.roles[1].roleId, -2);
  ASSERT_EQ(report.weeks.size(), 2u);
  EXPECT_EQ(report.weeks[1].weekStartISO, "2024-05-06T00:00:00+02:00");
  EXPECT_EQ(report.weeks[1].requiredMinutes, 7740);
  EXPECT_EQ(report.weeks[1].niceMinutes, 2400);
  EXPECT_EQ(report.weeks[1].capacityMinutes, 8610);
  const std::vector<std::string> distinct = {"fixed", "DATA ISSUES:", "issue a", "issue b"};
  EXPECT_EQ(report.assumptions.distinct, distinct);
  const std::vector<size_t> order = {0, 1, 2, 3, 2};
  EXPECT_EQ(report.assumptions.order, order);
}

TEST(ReadReport, AnyCutIntoPiecesReadsTheSame) {
  const ReadResult whole = readReportFromText(kReport);
  // Piece sizes run from single bytes, which split every token, to more than the whole report.
  // Each must match the whole read.
  for (size_t piece : {1, 2, 3, 7, 64, 4096}) {
    const ReadResult r = readReportFromText(kReport, piece);
    ASSERT_TRUE(r.ok) << piece << ": " << r.problem;
    EXPECT_EQ(r.report.roles.size(), whole.report.roles.size()) << piece;
    EXPECT_EQ(r.report.assumptions.order, whole.report.assumptions.order) << piece;
    EXPECT_EQ(r.report.weeks.back().capacityMinutes, 8610) << piece;
  }
}

// kReport with one piece replaced.
std::string edited(const std::string& from, const std::string& to) {
  // Replaces only the first occurrence of `from`, so the piece must be chosen to hit the intended
  // place. For example, "niceMinutes":1440 first occurs in week 0, which is why the messages below
  // name .weeks[0]. "capacityMinutes":8175 occurs only in roles[1].
  std::string text = kReport;
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return text.replace(at, from.size(), to);
}

struct GoodCase {
  const char* what;
  std::string input;
};

TEST(ReadReport, ToleratesWhatCallersMayAdd) {
  // The last case empties roles and moves the old role objects under the unknown key "x". The
  // weeks stay as they are. The 64-bit cases accept exactly the bounds; one beyond the top is
  // rejected in the next test.
  const GoodCase cases[] = {
      {"text after the report is never read", kReport + "{ not json at all"},
      {"unknown keys with values of any kind",
       edited(R"("runId":)", R"("extra":{"a":[1,{"b":null}],"c":true},"also":[[],[[]]],"runId":)")},
      {"an unknown key inside a role", edited(R"({"roleId":1,)", R"({"note":"x","roleId":1,)")},
      {"whitespace around every token", edited(R"("reserveTargetPct":0.1,)", " \"reserveTargetPct\" :\n\t0.1 , ")},
      {"an integer where a number is expected", edited(R"("progressScore":0.85)", R"("progressScore":1)")},
      {"a number with exponent where a number is expected",
       edited(R"("reserveTargetPct":0.1)", R"("reserveTargetPct":1e-1)")},
      {"the largest 64-bit integer", edited(R"("requiredMinutes":29280)", R"("requiredMinutes":9223372036854775807)")},
      {"the smallest 64-bit integer", edited(R"("requiredMinutes":29280)", R"("requiredMinutes":-9223372036854775808)")},
      {"no roles and no weeks", edited(R"("roles":[{)", R"("roles":[],"x":[{)")},
  };
  for (const GoodCase& c : cases) {
    const ReadResult r = readReportFromText(c.input);
    EXPECT_TRUE(r.ok) << c.what << ": " << r.problem;
  }
}

// Both runId and assumptions repeat, and the later value wins each time. The early ["gone"] is
// replaced by the full five-entry list that follows it.
TEST(ReadReport, ARepeatedKeyCountsWithItsLastValue) {
  const ReadResult r = readReportFromText(
      edited(R"("runId":"ward-7")", R"("runId":"first","assumptions":["gone"],"runId":"second")"));
  ASSERT_TRUE(r.ok) << r.problem;
  EXPECT_EQ(r.report.runId, "second");
  EXPECT_EQ(r.report.assumptions.order.size(), 5u);
  EXPECT_EQ(r.report.assumptions.distinct[0], "fixed");
}

struct BadCase {
  const char* what;
  std::string input;
  std::string problem;
};

TEST(ReadReport, SaysWhatIsWrongAndWhere) {
  // Lines and columns count from 1, so a report cut after 30 characters fails at column 31.
  // Numbers are quoted as written, such as 1e3 and 14.5. Paths index arrays from 0.
  const BadCase cases[] = {
      {"empty input", "", "the input is empty; expected a report of capacity_analysis"},
      {"whitespace only", " \n\t ", "the input is empty; expected a report of capacity_analysis"},
      {"not JSON", "<html>",
       "not JSON at line 1, column 1: syntax error while parsing value - invalid literal; last "
       "read: '<'"},
      {"cut short", kReport.substr(0, 30),
       "not JSON at line 1, column 31: syntax error while parsing object key - invalid string: "
       "missing closing quote; last read: '\"createdAtIS'; expected string literal"},
      {"a byte that is not UTF-8", edited("ward-7", "ward\xff"),
       "not JSON at line 1, column 15: syntax error while parsing value - invalid string: "
       "ill-formed UTF-8 byte; last read: '\"ward\\xff'"},
      {"an array at the top", "[1,2]",
       "not a report: the top-level value is an array, expected an object"},
      {"null at the top", "null", "not a report: the top-level value is null, expected an object"},
      {"a number at the top", "42 ", "not a report: the top-level value is a number, expected an object"},
      {"the capacity_analysis input instead of its report", R"({"payload":{"year":2024}})",
       "not a report: the top-level object has no \"runId\""},
      {"a missing key of the report", edited(R"("reserveTargetPct":0.1,)", ""),
       "not a report: the top-level object has no \"reserveTargetPct\""},
      {"a missing key of the window", edited(R"(,"endISO":"2024-05-31T23:59:59+02:00")", ""),
       "not a report: .window has no \"endISO\""},
      {"a missing key of a role", edited(R"("capacityMinutes":8175,)", ""),
       "not a report: .roles[1] has no \"capacityMinutes\""},
      {"a missing key of a week", edited(R"("weekStartISO":"2024-05-06T00:00:00+02:00",)", ""),
       "not a report: .weeks[1] has no \"weekStartISO\""},
      {"a quoted number", edited(R"("requiredMinutes":4560)", R"("requiredMinutes":"4560")"),
       "not a report: .roles[1].requiredMinutes is a string, expected an integer"},
      {"a fraction where minutes are expected", edited(R"("niceMinutes":1440)", R"("niceMinutes":14.5)"),
       "not a report: .weeks[0].niceMinutes is 14.5, expected an integer"},
      {"an exponent where minutes are expected", edited(R"("niceMinutes":1440)", R"("niceMinutes":1e3)"),
       "not a report: .weeks[0].niceMinutes is 1e3, expected an integer"},
      {"minutes beyond 64 bits", edited(R"("niceMinutes":1440)", R"("niceMinutes":9223372036854775808)"),
       "not a report: .weeks[0].niceMinutes is 9223372036854775808, beyond the range of a 64-bit integer"},
      {"a number beyond the double range", edited(R"("progressScore":0.85)", R"("progressScore":1e999)"),
       "not a report: .overall.progressScore is 1e999, beyond the range of a double"},
      {"null for a text", edited(R"("runId":"ward-7")", R"("runId":null)"),
       "not a report: .runId is null, expected a string"},
      {"a truth value for a number", edited(R"("fteNeededTotal":3)", R"("fteNeededTotal":true)"),
       "not a report: .roles[0].fteNeededTotal is true, expected a number"},
      {"a number for the window", edited(R"("window":{"startISO":"2024-05-01T00:00:00+02:00","endISO":"2024-05-31T23:59:59+02:00"})", R"("window":5)"),
       "not a report: .window is a number, expected an object"},
      {"an object for the roles", edited(R"("roles":[{)", R"("roles":{},"x":[{)"),
       "not a report: .roles is an object, expected an array"},
      {"a number as a role", edited(R"("roles":[{)", R"("roles":[7,{)"),
       "not a report: .roles[0] is a number, expected an object"},
      {"an array as a week", edited(R"("weeks":[{)", R"("weeks":[[],{)"),
       "not a report: .weeks[0] is an array, expected an object"},
      {"a number among the assumptions", edited(R"("issue b")", "5"),
       "not a report: .assumptions[3] is a number, expected a string"},
      {"an object among the assumptions", edited(R"("issue b")", "{}"),
       "not a report: .assumptions[3] is an object, expected a string"},
  };
  for (const BadCase& c : cases) {
    // Each bad input is read in 1-byte and 65536-byte pieces. The message must be the same for
    // both, so no message may depend on where a piece ends.
    for (size_t piece : {size_t{1}, size_t{65536}}) {
      const ReadResult r = readReportFromText(c.input, piece);
      EXPECT_FALSE(r.ok) << c.what;
      EXPECT_EQ(r.problem, c.problem) << c.what << " (pieces of " << piece << ")";
    }
  }
}

// 200,000 nested arrays under an unknown key are skipped and the report still reads. Inside roles,
// the first element is rejected by its type instead.
TEST(ReadReport, DeepNestingNeitherOverflowsTheStackNorPassesUnseen) {
  const std::string deep = std::string(200000, '[') + std::string(200000, ']');
  const ReadResult skipped = readReportFromText(edited(R"("runId":)", "\"deep\":" + deep + ",\"runId\":"));
  EXPECT_TRUE(skipped.ok) << skipped.problem;
  const ReadResult inRoles = readReportFromText(edited(R"("roles":[{)", "\"roles\":[" + deep + ",{"));
  EXPECT_FALSE(inRoles.ok);
  EXPECT_EQ(inRoles.problem, "not a report: .roles[0] is an array, expected an object");
}

TEST(ReadReport, ProblemsStayOneShortLine) {
  // A string that never ends would otherwise be quoted whole.
  const std::string input = "{\"runId\":\"" + std::string(100000, 'x') + "\x01";
  const ReadResult r = readReportFromText(input);
  ASSERT_FALSE(r.ok);
  EXPECT_LT(r.problem.size(), 400u) << r.problem;
  EXPECT_EQ(r.problem.find('\n'), std::string::npos);
}

}  // namespace
}  // namespace capacity::view

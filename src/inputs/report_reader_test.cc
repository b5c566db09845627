// src/inputs: what capacity_view reads (reports, months checked) and its departments.

#include "inputs/report_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/file_testing.h"
#include "records/json_writer.h"
#include "records/report_fields.h"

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

// Reads the one-line kReport in a single piece and checks each field against its text, including
// role id -2, which shows that negative ids are kept. The assumptions list is split at the "DATA
// ISSUES:" heading, and the heading itself stays with the report's own assumptions.
TEST(ReadReport, FillsEveryFieldAndStoresEachTextOnce) {
  const ReadResult r = readReportFromText(kReport);
  ASSERT_TRUE(r.ok) << r.problem;
  const records::AssessResponse& report = r.report;
  EXPECT_EQ(report.RunId, "ward-7");
  EXPECT_EQ(report.CreatedAtISO, "2026-12-15T04:18:32Z");
  EXPECT_EQ(report.Window.StartISO, "2024-05-01T00:00:00+02:00");
  EXPECT_EQ(report.Window.EndISO, "2024-05-31T23:59:59+02:00");
  EXPECT_EQ(report.ReserveTargetPct, 0.1);
  EXPECT_EQ(report.Overall.RequiredCoveragePct, 1);
  EXPECT_EQ(report.Overall.NiceCoveragePct, 0.83);
  EXPECT_EQ(report.Overall.ReserveCoveragePct, 0);
  EXPECT_EQ(report.Overall.ProgressScore, 0.85);
  ASSERT_EQ(report.Roles.size(), 2u);
  EXPECT_EQ(report.Roles[0].RoleId, 1);
  EXPECT_EQ(report.Roles[0].RequiredMinutes, 29280);
  EXPECT_EQ(report.Roles[0].NiceMinutes, 11040);
  EXPECT_EQ(report.Roles[0].CapacityMinutes, 34875);
  EXPECT_EQ(report.Roles[0].RequiredShortfallMinutes, 0);
  EXPECT_EQ(report.Roles[0].NiceShortfallMinutes, 5445);
  EXPECT_EQ(report.Roles[0].FTENeededForRequired, 0);
  EXPECT_EQ(report.Roles[0].FTENeededForNice, 3);
  EXPECT_EQ(report.Roles[0].FTENeededTotal, 3);
  EXPECT_EQ(report.Roles[1].RoleId, -2);
  ASSERT_EQ(report.Weeks.size(), 2u);
  EXPECT_EQ(report.Weeks[1].WeekStartISO, "2024-05-06T00:00:00+02:00");
  EXPECT_EQ(report.Weeks[1].RequiredMinutes, 7740);
  EXPECT_EQ(report.Weeks[1].NiceMinutes, 2400);
  EXPECT_EQ(report.Weeks[1].CapacityMinutes, 8610);
  // The texts up to the heading are the report's own, the rest data issues.
  const std::vector<std::string> assumptions = {"fixed", "DATA ISSUES:"};
  EXPECT_EQ(report.Assumptions, assumptions);
  // The three data issue texts become two distinct strings, kept in the order first seen. order
  // holds one index into distinct for each issue as written, so "issue a", "issue b", "issue a"
  // gives {0, 1, 0}.
  const std::vector<std::string> distinct = {"issue a", "issue b"};
  EXPECT_EQ(report.DataIssues.distinct, distinct);
  const std::vector<uint32_t> order = {0, 1, 0};
  EXPECT_EQ(report.DataIssues.order, order);
}

// Piece sizes from one byte upward cut the text inside keys, strings and numbers as well as
// between tokens. Each cut must give the same roles, assumptions, issue order and last week as
// reading the whole text with the default piece size.
TEST(ReadReport, AnyCutIntoPiecesReadsTheSame) {
  const ReadResult whole = readReportFromText(kReport);
  for (size_t piece : {1, 2, 3, 7, 64, 4096}) {
    const ReadResult r = readReportFromText(kReport, piece);
    ASSERT_TRUE(r.ok) << piece << ": " << r.problem;
    EXPECT_EQ(r.report.Roles.size(), whole.report.Roles.size()) << piece;
    EXPECT_EQ(r.report.Assumptions, whole.report.Assumptions) << piece;
    EXPECT_EQ(r.report.DataIssues.order, whole.report.DataIssues.order) << piece;
    EXPECT_EQ(r.report.Weeks.back().CapacityMinutes, 8610) << piece;
  }
}

// kReport with one piece replaced.
std::string edited(const std::string& from, const std::string& to) {
  // Only the first occurrence of `from` is replaced. The expectation turns a `from` that is absent
  // from kReport into a test failure that names it.
  std::string text = kReport;
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return text.replace(at, from.size(), to);
}

// An input the reader must accept; `what` labels the case in failure messages.
struct GoodCase {
  const char* what;
  std::string input;
};

// Each case is a variation of kReport that must still read: trailing garbage after the first
// value, and unknown keys holding nested objects, arrays and null. It also covers whitespace
// around tokens, integers and exponents where doubles are expected, and both ends of the int64
// range. In the last case roles is empty and the former role objects sit under the unknown key
// "x".
TEST(ReadReport, ToleratesWhatCallersMayAdd) {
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

// The inserted pair comes before the report's own "assumptions", so that later value replaces
// ["gone"]. The result keeps "fixed" and "DATA ISSUES:" with three issue entries, and runId takes
// "second".
TEST(ReadReport, ARepeatedKeyCountsWithItsLastValue) {
  const ReadResult r = readReportFromText(
      edited(R"("runId":"ward-7")", R"("runId":"first","assumptions":["gone"],"runId":"second")"));
  ASSERT_TRUE(r.ok) << r.problem;
  EXPECT_EQ(r.report.RunId, "second");
  EXPECT_EQ(r.report.Assumptions, (std::vector<std::string>{"fixed", "DATA ISSUES:"}));
  EXPECT_EQ(r.report.DataIssues.order.size(), 3u);
}

// An input the reader must reject, with the exact one-line English problem it must give.
struct BadCase {
  const char* what;
  std::string input;
  std::string problem;
};

// Columns count characters from 1. kReport cut after 30 characters ends inside the key
// "createdAtIS", so the fault is at column 31, one past the last byte. In the UTF-8 case the \xff
// after "ward" is the fifteenth character. An object with none of the report's keys fails on
// "runId".
TEST(ReadReport, SaysWhatIsWrongAndWhere) {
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
    // Each case is read both byte by byte and in one piece. The message, including its line and
    // column, must therefore not depend on where the input was cut.
    for (size_t piece : {size_t{1}, size_t{65536}}) {
      const ReadResult r = readReportFromText(c.input, piece);
      EXPECT_FALSE(r.ok) << c.what;
      EXPECT_EQ(r.problem, c.problem) << c.what << " (pieces of " << piece << ")";
    }
  }
}

// Each kind of problem in German: the message and the kinds of value in
// German words, the places, values and the JSON library's own words as they
// are; `problem` stays the English.
TEST(ReadReport, SaysWhatIsWrongInGermanToo) {
  const BadCase cases[] = {
      {"empty input", "", "die Eingabe ist leer; erwartet wird ein Bericht von capacity_analysis"},
      {"not JSON", "<html>",
       "kein JSON in Zeile 1, Spalte 1: syntax error while parsing value - invalid literal; last "
       "read: '<'"},
      {"an array at the top", "[1,2]",
       "kein Bericht: der oberste Wert ist ein Array, erwartet wird ein Objekt"},
      {"the capacity_analysis input instead of its report", R"({"payload":{"year":2024}})",
       "kein Bericht: das oberste Objekt hat kein \"runId\""},
      {"a missing key of the window", edited(R"(,"endISO":"2024-05-31T23:59:59+02:00")", ""),
       "kein Bericht: .window hat kein \"endISO\""},
      {"a quoted number", edited(R"("requiredMinutes":4560)", R"("requiredMinutes":"4560")"),
       "kein Bericht: .roles[1].requiredMinutes ist ein Text, erwartet wird eine ganze Zahl"},
      {"a fraction where minutes are expected", edited(R"("niceMinutes":1440)", R"("niceMinutes":14.5)"),
       "kein Bericht: .weeks[0].niceMinutes ist 14.5, erwartet wird eine ganze Zahl"},
      {"minutes beyond 64 bits", edited(R"("niceMinutes":1440)", R"("niceMinutes":9223372036854775808)"),
       "kein Bericht: .weeks[0].niceMinutes ist 9223372036854775808, au\xC3\x9F" "erhalb des "
       "Bereichs einer 64-Bit-Ganzzahl"},
      {"a number beyond the double range", edited(R"("progressScore":0.85)", R"("progressScore":1e999)"),
       "kein Bericht: .overall.progressScore ist 1e999, au\xC3\x9F" "erhalb des Bereichs einer "
       "Gleitkommazahl (double)"},
      {"a truth value for a number", edited(R"("fteNeededTotal":3)", R"("fteNeededTotal":true)"),
       "kein Bericht: .roles[0].fteNeededTotal ist true, erwartet wird eine Zahl"},
  };
  for (const BadCase& c : cases) {
    const ReadResult r = readReportFromText(c.input);
    ASSERT_FALSE(r.ok) << c.what;
    // problemText rebuilds the message from r.why. In English it must give back r.problem exactly,
    // so the stored line and the catalogue wording cannot drift apart.
    EXPECT_EQ(problemText(r.why, i18n::Language::German), c.problem) << c.what;
    EXPECT_EQ(problemText(r.why, i18n::Language::English), r.problem) << c.what;
  }
}

// Two hundred thousand nested brackets are placed first under an unknown key, where they must be
// skipped while the report still reads. They are then placed as the first element of roles, where
// the problem must name .roles[0] as an array.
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
  // The input is an unterminated string of 100000 'x' followed by a control byte. The problem must
  // stay under 400 characters and hold no line feed, whatever the library quotes of that string.
  const ReadResult r = readReportFromText(input);
  ASSERT_FALSE(r.ok);
  EXPECT_LT(r.problem.size(), 400u) << r.problem;
  EXPECT_EQ(r.problem.find('\n'), std::string::npos);
}

// The writer and the reader share their keys (records/report_fields.h): a
// report of the tool read back and written again is the same bytes, data
// issues stored once each included.
TEST(ReadReport, AReportReadBackIsWrittenAgainByteForByte) {
  // Every *.report.json in the shipped examples folder, plus kReport, must read and then encode
  // back through records::encodeReport to exactly the bytes read. That includes kReport's trailing
  // line feed and the issues repeated from the distinct list.
  std::vector<std::filesystem::path> reports;
  for (const auto& entry : std::filesystem::directory_iterator(CAPACITY_SOURCE_DIR "/examples")) {
    if (entry.path().string().ends_with(".report.json")) reports.push_back(entry.path());
  }
  // With no example reports, the loop would pass on kReport alone.
  ASSERT_FALSE(reports.empty()) << "the shipped examples hold reports";
  std::vector<std::pair<std::string, std::string>> texts = {{"the two-role report", kReport}};
  for (const auto& path : reports) texts.emplace_back(path.filename().string(), readSourceFile(path));
  for (const auto& [what, text] : texts) {
    const ReadResult r = readReportFromText(text);
    ASSERT_TRUE(r.ok) << what << ": " << r.problem;
    EXPECT_EQ(records::encodeReport(r.report), std::optional<std::string>(text)) << what;
  }
  // The round trip alone cannot show that repeated issues are stored once, so the distinct count
  // is checked separately: "issue a" appears twice in kReport.
  const ReadResult issues = readReportFromText(kReport);
  EXPECT_EQ(issues.report.DataIssues.distinct.size(), 2u) << "\"issue a\" twice, stored once";
}

template <class Record>
std::vector<std::string> tableKeys() {
  // Collects a record type's keys in the order forEachReportField visits its rows, for comparison
  // with the schema's "required" list.
  std::vector<std::string> keys;
  records::forEachReportField<Record>([&](const auto& row, size_t) {
    keys.emplace_back(row.key);
    return true;
  });
  return keys;
}

// The member at `path` in the schema, or null when there is none.
nlohmann::json schemaPart(const nlohmann::json& schema, std::initializer_list<const char*> path) {
  // Walks the path one key at a time through objects. A step that is not an object or lacks the
  // key gives a null json; otherwise the member found is returned by value. For example, {"$defs",
  // "role"} gives the schema's role definition.
  const nlohmann::json* at = &schema;
  for (const char* key : path) {
    if (!at->is_object() || !at->contains(key)) return nullptr;
    at = &(*at)[key];
  }
  return *at;
}

// The third place that lists the keys, the documented schema, names the
// rows' keys, requires each, and allows no other.
TEST(ReportKeys, TheSchemaRequiresEachKeyOfTheTablesInTheirOrder) {
  // Parsing with no callback and with exceptions off yields a discarded value on bad JSON, which
  // the assertion reports instead of a thrown exception.
  const nlohmann::json schema =
      nlohmann::json::parse(readSourceFile(CAPACITY_SOURCE_DIR "/docs/schema/report.schema.json"),
                            nullptr, false);
  ASSERT_FALSE(schema.is_discarded());
  // Each row pairs a schema object with the keys its record table declares: the report itself at
  // the top, window and overall under properties, and role and week under $defs.
  const struct {
    const char* what;
    nlohmann::json object;
    std::vector<std::string> keys;
  } rows[] = {
      {"the report", schema, tableKeys<records::AssessResponse>()},
      {"the window", schemaPart(schema, {"properties", "window"}), tableKeys<records::Window>()},
      {"overall", schemaPart(schema, {"properties", "overall"}), tableKeys<records::Overall>()},
      {"a role", schemaPart(schema, {"$defs", "role"}), tableKeys<records::RoleAssessment>()},
      {"a week", schemaPart(schema, {"$defs", "week"}), tableKeys<records::WeekRollup>()},
  };
  for (const auto& row : rows) {
    const nlohmann::json required = schemaPart(row.object, {"required"});
    ASSERT_TRUE(required.is_array()) << row.what;
    // The required array must equal the table's keys in the same order, not just the same set.
    EXPECT_EQ(required.get<std::vector<std::string>>(), row.keys) << row.what;
    // nlohmann's objects list their keys sorted.
    std::vector<std::string> named;
    const nlohmann::json properties = schemaPart(row.object, {"properties"});
    // The is_object test in the loop condition leaves named empty when properties is missing or
    // not an object, and the comparison below then fails with the row's name.
    for (auto it = properties.begin(); properties.is_object() && it != properties.end(); ++it) {
      named.push_back(it.key());
    }
    // Sorting the table's keys makes them comparable with the property names, whatever order the
    // table lists them in.
    std::vector<std::string> sorted = row.keys;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(named, sorted) << row.what;
    // A missing additionalProperties comes back as null, which does not equal false, so the schema
    // must state it.
    EXPECT_EQ(schemaPart(row.object, {"additionalProperties"}), false) << row.what;
  }
}

}  // namespace
}  // namespace capacity::view

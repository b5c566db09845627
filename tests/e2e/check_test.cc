// capacity_check as its callers see it, always beside capacity_analysis:
// an error exactly when the tool exits 2 on the same bytes, and each warning
// with the effect it announces shown on the tool's own report.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "process.h"

namespace capacity::e2e {
namespace {

namespace fs = std::filesystem;

RunResult check(const std::string& input, std::vector<std::string> args = {}) {
  RunOptions o;
  o.program = CAPACITY_CHECK_BINARY;
  o.input = input;
  o.args = std::move(args);
  return runTool(o);
}

RunResult tool(const std::string& input) {
  RunOptions o;
  o.input = input;
  return runTool(o);
}

TEST(CapacityCheck, RejectedDocumentsGetOneErrorLineWithPlacePointerAndWords) {
  struct Case {
    const char* what;
    std::string doc;
    std::string line;  // the expected output
  } cases[] = {
      {"a year with a fraction", R"({"payload":{"year":2.0}})",
       "<stdin>:1:20: error: /payload/year: 2.0 is not a whole number; integer fields take "
       "digits only, without fraction or exponent\n"},
      {"a year with an exponent, on the third line", "{\n \"payload\": {\n  \"year\": 2e3}}",
       "<stdin>:3:11: error: /payload/year: 2e3 is not a whole number; integer fields take "
       "digits only, without fraction or exponent\n"},
      {"a quoted year in capitals", R"({"payload":{"Year":"2024"}})",
       "<stdin>:1:20: error: /payload/Year: found a string; expected an integer (digits without "
       "quotes, fraction or exponent); quoted numbers are not accepted\n"},
      {"a repeated key whose first value has the wrong type",
       R"({"payload":{"month":"3","month":3}})",
       "<stdin>:1:21: error: /payload/month: found a string; expected an integer (digits without "
       "quotes, fraction or exponent); quoted numbers are not accepted\n"},
      {"a payload in capitals that is an array", R"({"PAYLOAD":[1]})",
       "<stdin>:1:12: error: /PAYLOAD: found an array; expected an object (or null)\n"},
      {"hours beyond the double range",
       R"({"payload":{"users":[{"roles":[1],"required_hours_per_week":1e400}]}})",
       "<stdin>:1:61: error: /payload/users/0/required_hours_per_week: 1e400 lies beyond the "
       "range of a double (magnitudes up to about 1.8e308)\n"},
      {"an integer beyond 64 bits", R"({"payload":{"month":9223372036854775808}})",
       "<stdin>:1:21: error: /payload/month: 9223372036854775808 lies outside the signed 64-bit "
       "range (-9223372036854775808 to 9223372036854775807)\n"},
      {"a role given as text", R"({"payload":{"users":[{"roles":[1,"2"]}]}})",
       "<stdin>:1:34: error: /payload/users/0/roles/1: found a string; expected an integer "
       "(digits without quotes, fraction or exponent); quoted numbers are not accepted\n"},
      {"a holiday mode given as a number",
       R"({"payload":{"shift_templates":[{"zst_holiday_mode":1}]}})",
       "<stdin>:1:52: error: /payload/shift_templates/0/zst_holiday_mode: found a number; "
       "expected true or false\n"},
      {"a document cut short names the bracket still open",
       "{\"payload\":{\n\"users\":[{\"roles\":[1]}",
       "<stdin>:2:22: error: /payload/users: the document ends early: the array opened at 2:9 "
       "is not closed (3 are still open)\n"},
      {"a string cut short", R"({"payload":{"shift_templates":[{"zst_name":"Ni)",
       "<stdin>:1:46: error: /payload/shift_templates/0/zst_name: the document ends early: the "
       "object opened at 1:32 is not closed (4 are still open)\n"},
      {"a byte-order mark", "\xEF\xBB\xBF{}",
       "<stdin>:1:1: error: a byte-order mark (EF BB BF) stands before the document; only "
       "spaces, tabs, line feeds and carriage returns may precede it\n"},
      {"other bytes before the document", "x{}",
       "<stdin>:1:1: error: unexpected 'x' before the document; it must start with '{' (or be "
       "null), after spaces, tabs, line feeds and carriage returns only\n"},
      {"an array at the top", "  [1]",
       "<stdin>:1:3: error: the document is an array; it must be an object (or null)\n"},
      {"a missing comma", "{\"payload\":{\"year\":2024\n \"month\":3}}",
       "<stdin>:2:2: error: /payload: unexpected '\"'; a comma or '}' belongs after a member\n"},
      {"a trailing comma in an array", R"({"payload":{"users":[{},]}})",
       "<stdin>:1:25: error: /payload/users/1: unexpected ']'; a member starts with its key in "
       "double quotes\n"},
      {"a misspelt literal inside an unknown key", R"({"extra":[tru]})",
       "<stdin>:1:14: error: /extra: unexpected ']' in a literal; the literals are true, false "
       "and null, in lowercase\n"},
      {"a bad escape", R"({"payload":{"users":[{"name":"a\x"}]}})",
       "<stdin>:1:33: error: /payload/users/0/name: unexpected 'x' in an escape; the escapes are "
       "\\\" \\\\ \\/ \\b \\f \\n \\r \\t and \\u with four hex digits\n"},
      {"a raw tab in a string", "{\"x\":\"a\tb\"}",
       "<stdin>:1:8: error: /x: control character byte 0x09 inside a string; write it as an "
       "escape (\\n, \\t or \\u00XX)\n"},
      {"nesting past the limit", "{\"x\":" + std::string(10000, '[') + std::string(10000, ']') + "}",
       "<stdin>:1:10005: error: /x: more than 10000 arrays and objects are open here; the tool "
       "accepts at most 10000 levels\n"},
  };
  for (const Case& c : cases) {
    const RunResult r = check(c.doc);
    EXPECT_EQ(r.out, c.line) << c.what;
    EXPECT_EQ(r.err, "") << c.what;
    EXPECT_EQ(r.status, 2) << c.what;
    EXPECT_EQ(tool(c.doc).status, 2) << c.what << ": the tool rejects it too";
  }
}

// A month whose report is easy to compare: one day shift of role 1, one user.
std::string month(const std::string& templateExtra = "", const std::string& userExtra = "",
                  const std::string& payloadExtra = "") {
  return R"({"payload":{"year":2024,"month":3,)" + payloadExtra +
         R"("users":[{"roles":[1],"required_hours_per_week":20)" + userExtra + R"(}],)"
         R"("shift_templates":[{"zst_id":1,"zst_name":"Day","zst_start_time":"08:00",)"
         R"("zst_end_time":"16:00","zst_day_mask":31,"zst_min_workers":1,)"
         R"("zst_must_have_roles":[{"role_id":1,"count":1}])" +
         templateExtra + "}]}}";
}

TEST(CapacityCheck, EachWarningSaysWhatTheToolWillDoAndTheToolDoesIt) {
  struct Case {
    const char* what;
    std::string doc;
    std::string lines;   // the expected output
    std::string sameAs;  // a document the tool reports on exactly as on doc
  } cases[] = {
      {"an unknown key with a close field name",
       R"({"payload":{"yaer":2023,"year":2024,"month":3}})",
       "<stdin>:1:13: warning: /payload/yaer: unknown key \"yaer\" in the payload is skipped "
       "with its value; did you mean \"year\"?\n",
       R"({"payload":{"year":2024,"month":3}})"},
      {"a payload key outside the payload",
       R"({"payload":{"year":2024,"month":3},"users":[{"roles":[1]}]})",
       "<stdin>:1:37: warning: /users: unknown key \"users\" in the document is skipped with its "
       "value; it belongs inside \"payload\"\n",
       R"({"payload":{"year":2024,"month":3}})"},
      {"a field given twice in two letter cases",
       R"({"payload":{"year":2024,"month":3,"MONTH":4}})",
       "<stdin>:1:35: warning: /payload/MONTH: \"MONTH\" gives \"month\" again (\"month\" at 1:26); "
       "the later value counts\n",
       R"({"payload":{"year":2024,"month":4}})"},
      {"no payload: a bare payload without its envelope", R"({"year":2024,"month":3})",
       "<stdin>:1:1: warning: no \"payload\": the tool assesses an empty current month with no "
       "demand\n"
       "<stdin>:1:2: warning: /year: unknown key \"year\" in the document is skipped with its "
       "value; it belongs inside \"payload\"\n"
       "<stdin>:1:15: warning: /month: unknown key \"month\" in the document is skipped with its "
       "value; it belongs inside \"payload\"\n",
       "{}"},
      {"a payload without year and month", R"({"payload":{"shift_templates":[]}})",
       "<stdin>:1:12: warning: /payload: year 0 and month 0 name no month: the tool assesses the "
       "current month\n"
       "<stdin>:1:12: warning: /payload: no shift templates: the report will show no demand and "
       "every coverage at 1\n",
       "{}"},
      {"an unreadable clock text", month(R"(,"zst_start_time":"7:30")"),
       "<stdin>:1:314: warning: /payload/shift_templates/0/zst_start_time: \"zst_start_time\" "
       "\"7:30\" is no clock time HH:MM from 00:00 to 23:59: the template counts on no day\n",
       R"({"payload":{"year":2024,"month":3,"users":[{"roles":[1],"required_hours_per_week":20}]}})"},
      {"must-have counts above the minimum staffing",
       month(R"(,"zst_min_workers":0)"),
       "<stdin>:1:258: warning: /payload/shift_templates/0/zst_must_have_roles: must-have "
       "counts add up to 1, above zst_min_workers 0: the report lists a data issue for each of "
       "its 21 shifts\n",
       ""},
  };
  for (const Case& c : cases) {
    const RunResult r = check(c.doc);
    EXPECT_EQ(r.out, c.lines) << c.what;
    EXPECT_EQ(r.status, 0) << c.what;
    const RunResult strict = check(c.doc, {"-strict"});
    EXPECT_EQ(strict.status, 1) << c.what << ": -strict";
    if (!c.sameAs.empty()) {
      EXPECT_EQ(maskCreatedAt(tool(c.doc).out), maskCreatedAt(tool(c.sameAs).out))
          << c.what << ": the tool's report";
    }
  }
}

}  // namespace
}  // namespace capacity::e2e

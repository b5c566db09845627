// capacity_check as its callers see it, always beside capacity_analysis:
// an error exactly when the tool exits 2 on the same bytes, and each warning
// with the effect it announces shown on the tool's own report.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <cstdio>
#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>

#include "process.h"

namespace capacity::e2e {
namespace {

namespace fs = std::filesystem;

// Runs the checker binary on the given standard input and arguments. argv0 is set so that usage
// and flag errors name "capacity_check"; OptionsAreReadAsCapacityAnalysisReadsThem compares that
// text exactly. Callers that name files pass an empty input.
RunResult check(const std::string& input, std::vector<std::string> args = {}) {
  RunOptions o;
  o.program = CAPACITY_CHECK_BINARY;
  o.argv0 = "capacity_check";
  o.input = input;
  o.args = std::move(args);
  return runTool(o);
}

// Runs RunOptions' default program with only the input set: no program, argv0 or arguments of its
// own. The tests call it the tool, and its exit status and report are what each checker finding is
// measured against.
RunResult tool(const std::string& input) {
  RunOptions o;
  o.input = input;
  return runTool(o);
}

// Each expected line is compared after withoutExcerpts strips the excerpt, so place, pointer and
// wording must match exactly. Places are the 1-based line and column of the offending byte: in
// {"payload":{"year":2.0}} the '2' is byte 20. The repeated month fails at column 21, its first
// value, so a later well-typed value does not rescue it. In the nesting case the 10000th '['
// stands at column 5 + 10000 = 10005 and opens the 10001st level, counting the outer object.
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
       "<stdin>:2:23: error: /payload/users: the document ends early: the array opened at 2:9 "
       "is not closed (3 are still open)\n"},
      {"a string cut short", R"({"payload":{"shift_templates":[{"zst_name":"Ni)",
       "<stdin>:1:47: error: /payload/shift_templates/0/zst_name: the document ends early: the "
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
       "<stdin>:1:25: error: /payload/users/1: unexpected ']'; a value (object, array, string, "
       "number, true, false or null) belongs here\n"},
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
  // Per case the checker must print one error line and an excerpt, write nothing to standard
  // error, and exit 2. The tool must also exit 2 on the same bytes. This proves one direction:
  // what the checker rejects, the tool rejects. AcceptsExactlyWhatTheToolAcceptsForEveryTestInput
  // checks both directions on the stored inputs.
  for (const Case& c : cases) {
    const RunResult r = check(c.doc);
    EXPECT_EQ(withoutExcerpts(r.out), c.line) << c.what;
    // The raw output must differ from its stripped form, which is how the test knows an excerpt
    // and caret were printed at all.
    EXPECT_NE(r.out, withoutExcerpts(r.out)) << c.what << ": the excerpt and its caret";
    EXPECT_EQ(r.err, "") << c.what;
    EXPECT_EQ(r.status, 2) << c.what;
    EXPECT_EQ(tool(c.doc).status, 2) << c.what << ": the tool rejects it too";
  }
}

// A March 2024 whose report is easy to compare: the given templates (by
// default one day shift of role 1 on weekdays) and users (by default one).
const std::string kDay =
    R"({"zst_id":1,"zst_name":"Day","zst_start_time":"08:00","zst_end_time":"16:00",)"
    R"("zst_day_mask":31,"zst_min_workers":1,"zst_must_have_roles":[{"role_id":1,"count":1}]})";
// One user holding role 1 with 20 weekly hours. The plain march() with this user prints nothing,
// as the good file in FilesInTurnJsonLinesAndExitStatuses shows.
const std::string kUser = R"({"roles":[1],"required_hours_per_week":20})";

// This layout fixes every expected column in the cases. "month" starts at byte 25 and the "users"
// key at 35, which gives the texts "after \"month\" at 1:25" and "first at 1:35". The users list
// opens at 43, kUser fills 44 to 85, and "shift_templates" starts at 88. `more` is spliced inside
// the payload after the templates list, so it must begin with a comma; the cases use it to add
// holidays or to repeat a key.
std::string march(const std::string& templates = kDay, const std::string& users = kUser,
                  const std::string& more = "") {
  return R"({"payload":{"year":2024,"month":3,"users":[)" + users + R"(],"shift_templates":[)" +
         templates + "]" + more + "}}";
}

// The object `t` with one top-level member replaced or added.
std::string withMember(const std::string& t, const std::string& key, const std::string& value) {
  // Finds the first "key": anywhere in t, inside nested objects too, so the key should occur once
  // in t. When it is absent, the member is appended before t's last character, which must be the
  // closing brace.
  const std::string member = "\"" + key + "\":";
  const size_t at = t.find(member);
  if (at == std::string::npos) return t.substr(0, t.size() - 1) + "," + member + value + "}";
  // The old value runs to the first ',' or '}' at depth 0. Each '[' or '{' raises the depth and
  // each ']' or '}' lowers it. In kDay, zst_must_have_roles' value ends at the '}' that closes
  // kDay, not at the comma inside its role count.
  size_t end = at + member.size();
  int depth = 0;
  while (end < t.size() && !(depth == 0 && (t[end] == ',' || t[end] == '}'))) {
    if (t[end] == '[' || t[end] == '{') ++depth;
    if (t[end] == ']' || t[end] == '}') --depth;
    ++end;
  }
  // The new value may carry further members, as "1,\"zst_parent_template_id\":null" does to give a
  // key twice.
  return t.substr(0, at) + member + value + t.substr(end);
}

// kDay with one member replaced or added.
std::string day(const std::string& key, const std::string& value) {
  // Each case built from kDay here differs from the plain month by the one member it names, plus
  // whatever that value string carries.
  return withMember(kDay, key, value);
}

// Counts occurrences, overlapping ones included, because each search resumes one byte after the
// last match. The report checks use it to demand an exact number, such as 21 data issues, one per
// weekday shift of March 2024.
size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// "startISO":"YYYY-MM-01T00:00:00 of the Berlin clock's month.
std::string currentMonthStart() {
  const std::time_t now = std::time(nullptr);
  // TZ is set for the whole test process. tzset is called because localtime_r need not reread TZ,
  // so without it the month could come from the previous zone.
  setenv("TZ", "Europe/Berlin", 1);
  tzset();
  std::tm local{};
  localtime_r(&now, &local);
  char text[40];
  // strftime fills in the year and month and writes 01T00:00:00 as literal text. The result stops
  // before a closing quote, so whatever the report writes after the time still matches. The "no
  // month" warning case looks for it exactly once in the tool's report.
  std::strftime(text, sizeof text, "\"startISO\":\"%Y-%m-01T00:00:00", &local);
  return text;
}

// Replaces only the first occurrence, and returns the text unchanged when `from` does not occur. A
// case whose `from` no longer matches therefore silently compares against an unmodified document.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Demand for roles 1 and 90000000000: ids too far apart for the checker's
// table of demanded roles by id, so each user's roles are searched for.
const std::string kFarApartRoles = replaced(
    day("zst_must_have_roles", R"([{"role_id":1,"count":1},{"role_id":90000000000,"count":1}])"),
    "\"zst_min_workers\":1", "\"zst_min_workers\":2");

// The codes of the findings in -json output, in order.
std::vector<std::string> codesOf(const std::string& jsonLines) {
  // Collects the value of each "code" member in order of appearance; a value runs to the next
  // double quote. The next search starts just past the previous key, so the list follows the -json
  // findings one by one, across file lines too.
  std::vector<std::string> codes;
  const std::string key = "\"code\":\"";
  for (size_t at = jsonLines.find(key); at != std::string::npos; at = jsonLines.find(key, at)) {
    at += key.size();
    codes.push_back(jsonLines.substr(at, jsonLines.find('"', at) - at));
  }
  return codes;
}

// A holiday variant of template 1 (kDay) for holiday 7: 10:00 to 14:00, needing three workers of
// role 1. With kHoliday7 in the payload it replaces kDay on Friday 8 March. When its holiday is
// unknown or its list empty, the cases compare the tool's report with the plain month.
const std::string kVariant =
    R"({"zst_id":2,"zst_name":"Holiday","zst_start_time":"10:00","zst_end_time":"14:00",)"
    R"("zst_holiday_mode":true,"zst_parent_template_id":1,"holiday_ids":[7],)"
    R"("zst_min_workers":3,"zst_must_have_roles":[{"role_id":1,"count":3}]})";
// Holiday 7 is Friday 8 March 2024, a day the day shift runs.
const std::string kHoliday7 = R"(,"holidays":[{"id":7,"month":3,"day":8}])";

// kVariant with one member replaced or added.
std::string variant(const std::string& key, const std::string& value) {
  // Like day, but starting from kVariant, so a variant case changes one member of a variant that
  // otherwise resolves.
  return withMember(kVariant, key, value);
}

// One warning case. `lines` is the text output without excerpts, one finding per line in place
// order; `codes` holds the -json codes in the same order. `sameAs` is a document the tool must
// report identically, which is how a case shows the announced effect: a skipped key leaves the
// unchanged month's report, for example. An empty `sameAs` skips that comparison, and then
// `reportHas`, when set, must occur exactly `times` times in the tool's report.
struct WarningCase {
  const char* what;
  std::string doc;
  std::vector<std::string> codes;  // the -json codes, in order
  std::string lines;               // the expected text output
  // The effect on the tool's report: the same report as for `sameAs`, or
  // `reportHas` found `times` times in it.
  std::string sameAs;
  std::string reportHas = "";
  size_t times = 0;
};

// Up to five runs per case: the checker's text, its -json codes and its -strict status, then the
// tool on the case and, when sameAs is set, on sameAs. Without -strict the status stays 0 even
// with warnings. -strict exits 1 exactly when some text line is a warning, so a case with notes
// only keeps 0. Both reports pass through maskCreatedAt before they are compared or searched.
void expectWarnings(const WarningCase& c) {
  const RunResult r = check(c.doc);
  EXPECT_EQ(withoutExcerpts(r.out), c.lines) << c.what;
  EXPECT_EQ(r.err, "") << c.what;
  EXPECT_EQ(r.status, 0) << c.what;
  EXPECT_EQ(codesOf(check(c.doc, {"-json"}).out), c.codes) << c.what << ", -json";
  // Notes tell of nothing that changes the figures: -strict fails on warnings only.
  EXPECT_EQ(check(c.doc, {"-strict"}).status, c.lines.find(": warning: ") == std::string::npos ? 0 : 1)
      << c.what << ", -strict";
  const std::string report = maskCreatedAt(tool(c.doc).out);
  if (!c.sameAs.empty()) {
    EXPECT_EQ(report, maskCreatedAt(tool(c.sameAs).out)) << c.what << ": the tool's report";
  }
  if (!c.reportHas.empty()) {
    // The whole report is added to the failure message, so a wrong count shows what the tool
    // wrote.
    EXPECT_EQ(count(report, c.reportHas), c.times) << c.what << ": the tool's report " << report;
  }
}

// Each case ties a checker message to the tool's behaviour, so a change of rule in either program
// fails here. Columns follow march()'s layout: a key that day adds to kDay lands at 270, as
// zst_dya_mask does. Findings are ordered by place, not by code. In the mixed-case suggestion
// case, for example, the user's findings at 44 and 45 come before the template's at 243, 269 and
// 287. Two findings at one place, like no-month and no-shift-templates at 1:12, keep a fixed
// order.
TEST(CapacityCheck, EachWarningSaysWhatTheToolWillDoAndTheToolDoesIt) {
  // kDay followed by kVariant: a weekday template and its holiday variant. The variant replaces
  // kDay only when the payload names holiday 7 on a date of the month, as kHoliday7 does.
  const std::string onHoliday7 = kDay + "," + kVariant;
  // When sameAs is empty and reportHas is set, the effect is counted in the tool's report instead.
  // Examples: 21 data issues, one per weekday of March 2024, for must-have counts above the
  // minimum; one line of role 2's minutes for a role nobody holds; the current month's start once
  // when the payload names no month. Cases with neither check only the checker's output, as for a
  // parent that is itself in holiday mode.
  const WarningCase cases[] = {
      {"an unknown key close to a field's key", march(day("zst_dya_mask", "127")), {"unknown-key"},
       "<stdin>:1:270: warning: /payload/shift_templates/0/zst_dya_mask: unknown key \"zst_dya_mask\" in a shift template is skipped with its value; did you mean \"zst_day_mask\"?\n",
       march()},
      {"an unknown key in camelCase", march(day("zstDayMask", "127")), {"unknown-key"},
       "<stdin>:1:270: warning: /payload/shift_templates/0/zstDayMask: unknown key \"zstDayMask\" in a shift template is skipped with its value; did you mean \"zst_day_mask\"?\n",
       march()},
      {"an unknown key with hyphens", march(kDay, R"({"roles":[1],"required-hours-per-week":20})"), {"default-hours", "unknown-key"},
       "<stdin>:1:44: warning: /payload/users/0: no weekly hours (missing, null or 0): the tool counts the user with 38.5 hours; write the user's hours in required_hours_per_week\n"
       "<stdin>:1:57: warning: /payload/users/0/required-hours-per-week: unknown key \"required-hours-per-week\" in a user is skipped with its value; did you mean \"required_hours_per_week\"?\n",
       march(kDay, R"({"roles":[1]})")},
      {"a payload key outside the payload",
       R"({"payload":{"year":2024,"month":3,"shift_templates":[)" + kDay + R"(]},"users":[)" + kUser + "]}",
       {"role-without-staff", "unknown-key"},
       "<stdin>:1:191: warning: /payload/shift_templates/0/zst_must_have_roles: role 1 has required demand but no user holds it: its whole demand is a shortfall\n"
       "<stdin>:1:220: warning: /users: unknown key \"users\" in the document is skipped with its value; it belongs inside \"payload\"\n",
       R"({"payload":{"year":2024,"month":3,"shift_templates":[)" + kDay + "]}}"},
      {"a field given twice in two letter cases", march(kDay, kUser, R"(,"MONTH":4)"), {"repeated-key"},
       "<stdin>:1:272: warning: /payload/MONTH: \"MONTH\" gives month again, after \"month\" at 1:25; the later value counts and the earlier one is dropped; write the key once\n",
       replaced(march(), "\"month\":3", "\"month\":4")},
      {"a list given twice", march(kDay, kUser, R"(,"users":[{"required_hours_per_week":10}])"), {"repeated-key"},
       "<stdin>:1:272: warning: /payload/users: \"users\" is given twice (first at 1:35); the later list sets the length and is decoded over the earlier one element by element; write the key once\n",
       march(kDay, R"({"roles":[1],"required_hours_per_week":10})")},
      {"a number given again as null", march(kDay, R"({"roles":[1],"required_hours_per_week":20,"required_hours_per_week":null})"), {"repeated-key"},
       "<stdin>:1:86: warning: /payload/users/0/required_hours_per_week: \"required_hours_per_week\" is given twice (first at 1:57); null leaves a value as it is, so the earlier value counts; write the key once\n", march()},
      {"a list given again as null", march(day("zst_must_have_roles", R"([{"role_id":1,"count":1}],"zst_must_have_roles":null)")), {"repeated-key"},
       "<stdin>:1:270: warning: /payload/shift_templates/0/zst_must_have_roles: \"zst_must_have_roles\" is given twice (first at 1:222); the later null empties the list: the earlier list is dropped; write the key once\n", march(day("zst_must_have_roles", "[]"))},
      {"a parent given again as null", march(kDay + "," + variant("zst_parent_template_id", "1,\"zst_parent_template_id\":null"), kUser, kHoliday7), {"holiday-mode-without-parent", "repeated-key"},
       "<stdin>:1:371: warning: /payload/shift_templates/1/zst_holiday_mode: holiday mode without a parent: it runs every day (holiday_ids and zst_day_mask unread); name its parent in zst_parent_template_id, or set zst_holiday_mode false\n"
       "<stdin>:1:403: warning: /payload/shift_templates/1/zst_parent_template_id: \"zst_parent_template_id\" is given twice (first at 1:376); the later null removes the earlier value; write the key once\n",
       march(kDay + "," + variant("zst_parent_template_id", "null"), kUser, kHoliday7)},
      {"the payload given again as null", march() .substr(0, march().size() - 1) + R"(,"payload":null})", {"repeated-key"},
       "<stdin>:1:273: warning: /payload: \"payload\" is given twice (first at 1:2); null leaves an object as it is, so the earlier object counts; write the key once\n", march()},
      {"a bare payload without its envelope", R"({"year":2024,"month":3,"shift_templates":[)" + kDay + "]}", {"no-payload", "unknown-key", "unknown-key", "unknown-key"},
       "<stdin>:1:1: warning: no \"payload\": the tool assesses an empty current month with no demand; put the month's fields inside {\"payload\": {...}}\n"
       "<stdin>:1:2: warning: /year: unknown key \"year\" in the document is skipped with its value; it belongs inside \"payload\"\n"
       "<stdin>:1:14: warning: /month: unknown key \"month\" in the document is skipped with its value; it belongs inside \"payload\"\n"
       "<stdin>:1:24: warning: /shift_templates: unknown key \"shift_templates\" in the document is skipped with its value; it belongs inside \"payload\"\n",
       "{}"},
      {"a payload without year and month, nor shift templates", R"({"payload":{"users":[)" + kUser + "]}}", {"no-month", "no-shift-templates"},
       "<stdin>:1:12: warning: /payload: year 0 and month 0 name no month: the tool assesses the current month; write a year from 1 and a month from 1 to 12\n"
       "<stdin>:1:12: warning: /payload: no shift templates: the report will show no demand and every coverage at 1\n",
       "{}", currentMonthStart(), 1},
      {"an unreadable clock text", march(day("zst_start_time", "\"7:30\"")), {"bad-clock-text"},
       "<stdin>:1:153: warning: /payload/shift_templates/0/zst_start_time: zst_start_time \"7:30\" is no clock time HH:MM from 00:00 to 23:59: the template counts on no day; write the time as two-digit hours and minutes, such as \"07:30\"\n", march(R"({"zst_id":1})")},
      {"a missing clock text", march(day("zst_end_time", "null")), {"bad-clock-text"},
       "<stdin>:1:176: warning: /payload/shift_templates/0/zst_end_time: no zst_end_time: the template counts on no day; write the time as two-digit hours and minutes, such as \"07:30\"\n", march(R"({"zst_id":1})")},
      {"a holiday variant with an unreadable clock text still replaces its parent",
       march(kDay + "," + variant("zst_start_time", "\"25:00\""), kUser, kHoliday7), {"bad-clock-text"},
       "<stdin>:1:321: warning: /payload/shift_templates/1/zst_start_time: zst_start_time \"25:00\" is no clock time HH:MM from 00:00 to 23:59: the template counts on no day, yet as a holiday variant it still replaces template 1 on its holidays, so neither counts there; write the time as two-digit hours and minutes, such as \"07:30\"\n",
       march(kDay + "," + variant("zst_must_have_roles", "[]"), kUser, kHoliday7)},
      {"must-have counts above the minimum staffing", march(day("zst_min_workers", "0")), {"must-have-above-min-workers"},
       "<stdin>:1:244: warning: /payload/shift_templates/0/zst_must_have_roles: must-have counts add up to 1, above zst_min_workers 0: the report lists a data issue for each of its 21 shifts (the demand is counted as written); raise zst_min_workers to 1 or lower the counts\n", "",
       "zst_id=1 name=Day has sum(must_have.count)=1 > min_workers=0", 21},
      {"a negative must-have count", march(day("zst_must_have_roles", R"([{"role_id":1,"count":1},{"role_id":2,"count":-3}])")), {"negative-count"},
       "<stdin>:1:290: warning: /payload/shift_templates/0/zst_must_have_roles/1/count: count -3 of role 2 is negative: the entry adds no demand; write the number of staff it needs\n", march()},
      {"a must-have list that is null", march(day("zst_must_have_roles", "null")), {"null-list"},
       "<stdin>:1:222: warning: /payload/shift_templates/0/zst_must_have_roles: \"zst_must_have_roles\" is null: the template has no must-have roles and adds no required demand; list the roles, or write [] when none is meant\n", march(day("zst_must_have_roles", "[]"))},
      {"a null entry in a role list", march(day("zst_nice_to_have_roles", R"([null])")), {"null-entry"},
       "<stdin>:1:296: warning: /payload/shift_templates/0/zst_nice_to_have_roles/0: a null entry is a role count without role and count: it adds no demand; remove it or write {\"role_id\": ..., \"count\": ...}\n", march()},
      {"an entry without count", march(day("zst_must_have_roles", R"([{"role_id":1,"count":1},{"role_id":2,"count":null}])")), {"count-missing"},
       "<stdin>:1:269: warning: /payload/shift_templates/0/zst_must_have_roles/1: the entry for role 2 has no count (missing or null): it adds no demand; write the number of staff it needs\n", march()},
      {"an entry without role_id", march(day("zst_must_have_roles", R"([{"role_id":null,"count":1}])"), R"({"roles":[0],"required_hours_per_week":20})"), {"role-id-missing"},
       "<stdin>:1:245: warning: /payload/shift_templates/0/zst_must_have_roles/0: the entry has no role_id (missing or null): its demand counts for role 0; write the id of the role it needs\n",
       march(day("zst_must_have_roles", R"([{"role_id":0,"count":1}])"), R"({"roles":[0],"required_hours_per_week":20})")},
      {"a negative minimum staffing", march(day("zst_min_workers", "-2")), {"negative-min-workers", "must-have-above-min-workers"},
       "<stdin>:1:220: warning: /payload/shift_templates/0/zst_min_workers: zst_min_workers -2 is negative: the tool counts it as 0; write 0 or the real minimum\n"
       "<stdin>:1:245: warning: /payload/shift_templates/0/zst_must_have_roles: must-have counts add up to 1, above zst_min_workers 0: the report lists a data issue for each of its 21 shifts (the demand is counted as written); raise zst_min_workers to 1 or lower the counts\n",
       march(day("zst_min_workers", "0"))},
      {"a day mask without weekdays", march(day("zst_day_mask", "128") + "," + kDay), {"day-mask-no-weekday"},
       "<stdin>:1:199: warning: /payload/shift_templates/0/zst_day_mask: zst_day_mask 128 selects no weekday: the template runs on no day; add the weekdays' bits (Monday=1, Tuesday=2, Wednesday=4, Thursday=8, Friday=16, Saturday=32, Sunday=64), such as 31 for Monday to Friday\n", march()},
      {"a day mask with bits above Sunday", march(day("zst_day_mask", "159")), {"day-mask-high-bits"},
       "<stdin>:1:199: warning: /payload/shift_templates/0/zst_day_mask: zst_day_mask 159 has bits above Sunday (64), which are not read: the template runs on Monday, Tuesday, Wednesday, Thursday and Friday; write 31\n", march()},
      {"holiday mode without a parent", march(day("zst_holiday_mode", "true")), {"holiday-mode-without-parent"},
       "<stdin>:1:289: warning: /payload/shift_templates/0/zst_holiday_mode: holiday mode without a parent: it runs every day (holiday_ids and zst_day_mask unread); name its parent in zst_parent_template_id, or set zst_holiday_mode false\n", march(day("zst_day_mask", "127"))},
      {"a parent id that names no template", march(kDay + "," + variant("zst_parent_template_id", "5"), kUser, kHoliday7), {"unknown-parent"},
       "<stdin>:1:401: warning: /payload/shift_templates/1/zst_parent_template_id: zst_parent_template_id 5 names no template: the variant runs on its holidays and replaces nothing; write the zst_id of the template it stands in for\n",
       march(kDay + "," + variant("zst_parent_template_id", "6"), kUser, kHoliday7)},
      {"a parent that is itself in holiday mode",
       march(day("zst_holiday_mode", "true") + "," + kVariant, kUser, kHoliday7), {"holiday-mode-without-parent", "parent-never-replaced"},
       "<stdin>:1:289: warning: /payload/shift_templates/0/zst_holiday_mode: holiday mode without a parent: it runs every day (holiday_ids and zst_day_mask unread); name its parent in zst_parent_template_id, or set zst_holiday_mode false\n"
       "<stdin>:1:425: warning: /payload/shift_templates/1/zst_parent_template_id: template 1 is itself in holiday mode, and such a template is never replaced: on the variant's holidays both count; name a template that is not in holiday mode\n",
       ""},
      {"a parent id outside holiday mode", march(day("zst_parent_template_id", "5")), {"unused-parent"},
       "<stdin>:1:295: warning: /payload/shift_templates/0/zst_parent_template_id: zst_parent_template_id 5 is not read: the template is not in holiday mode, so it runs by its day mask and replaces no template; set \"zst_holiday_mode\": true to make it a holiday variant, or remove the id\n", march()},
      {"holiday ids outside holiday mode", march(day("holiday_ids", "[7]"), kUser, kHoliday7), {"unused-holiday-ids"},
       "<stdin>:1:284: warning: /payload/shift_templates/0/holiday_ids: holiday_ids are not read: the template is not in holiday mode, so it runs by its day mask, holidays included; set \"zst_holiday_mode\": true and name its parent to run it on these holidays instead of the parent, or remove the ids\n", march(kDay, kUser, kHoliday7)},
      {"a holiday variant without holiday ids", march(kDay + "," + variant("holiday_ids", "[]")), {"variant-without-holidays"},
       "<stdin>:1:417: warning: /payload/shift_templates/1/holiday_ids: a holiday variant of template 1 without holiday_ids: it runs on no day and replaces its parent on none; list the ids of its holidays\n", march()},
      {"a holiday variant naming an unknown holiday", march(onHoliday7, kUser, R"(,"holidays":[{"id":8,"month":3,"day":8}])"), {"unknown-holiday-id"},
       "<stdin>:1:418: warning: /payload/shift_templates/1/holiday_ids/0: holiday id 7 names no holiday: it is not read; add the holiday to \"holidays\" or remove the id\n", march()},
      {"a fixed holiday on a day the month lacks", march(onHoliday7, kUser, R"(,"holidays":[{"id":7,"month":2,"day":30}])"), {"holiday-date-does-not-exist"},
       "<stdin>:1:527: warning: /payload/holidays/0/day: month 2 day 30 is no date in 2024: the tool moves the holiday to 1 March 2024; write a date that exists\n",
       march(onHoliday7, kUser, R"(,"holidays":[{"id":7,"month":3,"day":1}])")},
      {"29 February in a common year",
       replaced(march(onHoliday7, kUser, R"(,"holidays":[{"id":7,"month":2,"day":29}])"), "\"year\":2024,\"month\":3", "\"year\":2025,\"month\":2"), {"holiday-date-does-not-exist"},
       "<stdin>:1:527: warning: /payload/holidays/0/day: 29 February does not exist in 2025: the holiday falls on no day that year\n",
       replaced(march(), "\"year\":2024,\"month\":3", "\"year\":2025,\"month\":2")},
      {"a holiday whose id a later holiday repeats",
       march(onHoliday7, kUser, R"(,"holidays":[{"id":7,"calculation_type":"fixed","month":3,"day":5},{"id":7,"month":3,"day":6}])"), {"repeated-holiday-id"},
       "<stdin>:1:509: warning: /payload/holidays/0/id: holiday id 7 is given again at /payload/holidays/1: the tool reads only the last holiday of an id, so this one is not read; give each holiday its own id, or remove this one\n",
       march(onHoliday7, kUser, R"(,"holidays":[{"id":7,"month":3,"day":6}])")},
      {"an unknown calculation type",
       march(onHoliday7, kUser, R"(,"holidays":[{"id":7,"calculation_type":"Easter_Relative","easter_offset":1,"month":3,"day":5}])"), {"unknown-calculation-type"},
       "<stdin>:1:530: warning: /payload/holidays/0/calculation_type: calculation_type \"Easter_Relative\" is neither \"easter_relative\" nor \"fixed\" (compared exactly): the tool takes the holiday as a fixed date, month 3 day 5; write one of the two\n",
       march(onHoliday7, kUser, R"(,"holidays":[{"id":7,"month":3,"day":5}])")},
      {"a user without weekly hours", march(kDay, R"({"roles":[1]})"), {"default-hours"},
       "<stdin>:1:44: warning: /payload/users/0: no weekly hours (missing, null or 0): the tool counts the user with 38.5 hours; write the user's hours in required_hours_per_week\n", march(kDay, R"({"roles":[1],"required_hours_per_week":38.5})")},
      {"a user with weekly hours of 0", march(kDay, R"({"roles":[1],"required_hours_per_week":0})"), {"default-hours"},
       "<stdin>:1:83: warning: /payload/users/0/required_hours_per_week: no weekly hours (missing, null or 0): the tool counts the user with 38.5 hours; write the user's hours in required_hours_per_week\n", march(kDay, R"({"roles":[1],"required_hours_per_week":38.5})")},
      {"a user with negative weekly hours, its key in capitals", march(kDay, R"({"roles":[1],"REQUIRED_HOURS_PER_WEEK":-5})"), {"negative-hours"},
       "<stdin>:1:83: warning: /payload/users/0/REQUIRED_HOURS_PER_WEEK: REQUIRED_HOURS_PER_WEEK -5 is negative: the tool counts the user with 38.5 hours; write the user's weekly hours\n", march(kDay, R"({"roles":[1],"required_hours_per_week":38.5})")},
      {"a user with weekly hours under a minute", march(kDay, R"({"roles":[1],"required_hours_per_week":0.008})"), {"default-hours"},
       "<stdin>:1:83: warning: /payload/users/0/required_hours_per_week: required_hours_per_week 0.008 is less than half a minute a week: the tool counts the user with 38.5 hours; write the user's weekly hours\n", march(kDay, R"({"roles":[1],"required_hours_per_week":38.5})")},
      {"a user with weekly hours past 64 bits of minutes, shown as written", march(kDay, R"({"roles":[1],"required_hours_per_week":2.0E+17})"), {"hours-out-of-range"},
       "<stdin>:1:83: warning: /payload/users/0/required_hours_per_week: required_hours_per_week 2.0E+17 is too large to count in minutes: the tool counts the user with 38.5 hours; write the user's weekly hours\n", march(kDay, R"({"roles":[1],"required_hours_per_week":38.5})")},
      {"a user without a role that has demand", march(kDay, kUser + R"(,{"roles":[9],"required_hours_per_week":10})"), {"user-without-demanded-role"},
       "<stdin>:1:87: warning: /payload/users/1: the user holds no role that has demand (roles 9): the user adds no capacity\n", march()},
      {"a user without a role that has demand, the demanded ids far apart",
       march(kFarApartRoles, kUser + R"(,{"roles":[90000000000],"required_hours_per_week":10},{"roles":[-5,45000000000],"required_hours_per_week":10})"),
       {"user-without-demanded-role"},
       "<stdin>:1:140: warning: /payload/users/2: the user holds no role that has demand (roles -5, 45000000000): the user adds no capacity\n",
       march(kFarApartRoles, kUser + R"(,{"roles":[90000000000],"required_hours_per_week":10})")},
      {"a role with required demand that no user holds",
       march(replaced(day("zst_must_have_roles", R"([{"role_id":1,"count":1},{"role_id":2,"count":1}])"), "\"zst_min_workers\":1", "\"zst_min_workers\":2")), {"role-without-staff"},
       "<stdin>:1:244: warning: /payload/shift_templates/0/zst_must_have_roles: role 2 has required demand but no user holds it: its whole demand is a shortfall\n", "",
       R"("roleId":2,"requiredMinutes":9450,"niceMinutes":0,"capacityMinutes":0,"requiredShortfallMinutes":9450)", 1},
      {"a null inside a payload given twice keeps the earlier month", march().substr(0, march().size() - 1) + R"(,"payload":{"month":null}})", {"repeated-key", "null-keeps-earlier"},
       "<stdin>:1:273: warning: /payload: \"payload\" is given twice (first at 1:2); the later object is decoded over the earlier one, members it leaves out keep their earlier values; write the key once\n"
       "<stdin>:1:284: warning: /payload/month: \"month\" is null, and null leaves a value as it is: the payload given again over an earlier one keeps the earlier 3; write the value meant, or remove the earlier one\n",
       march()},
      {"a null clock text in a later template list keeps the earlier one", march(kDay, kUser, R"(,"shift_templates":[{"zst_end_time":null}])"), {"repeated-key", "null-keeps-earlier"},
       "<stdin>:1:272: warning: /payload/shift_templates: \"shift_templates\" is given twice (first at 1:88); the later list sets the length and is decoded over the earlier one element by element; write the key once\n"
       "<stdin>:1:292: warning: /payload/shift_templates/0/zst_end_time: \"zst_end_time\" is null, and null leaves a value as it is: a shift template given again over an earlier one keeps the earlier \"16:00\"; write the value meant, or remove the earlier one\n",
       march()},
      {"a null count in a later template list keeps the earlier count", march(kDay, kUser, R"(,"shift_templates":[{"zst_must_have_roles":[{"count":null}]}])"), {"repeated-key", "null-keeps-earlier"},
       "<stdin>:1:272: warning: /payload/shift_templates: \"shift_templates\" is given twice (first at 1:88); the later list sets the length and is decoded over the earlier one element by element; write the key once\n"
       "<stdin>:1:316: warning: /payload/shift_templates/0/zst_must_have_roles/0/count: \"count\" is null, and null leaves a value as it is: a role count given again over an earlier one keeps the earlier 1; write the value meant, or remove the earlier one\n",
       march()},
      {"null weekly hours in a later user list keep the earlier hours", march(kDay, kUser, R"(,"users":[{"required_hours_per_week":null}])"), {"repeated-key", "null-keeps-earlier"},
       "<stdin>:1:272: warning: /payload/users: \"users\" is given twice (first at 1:35); the later list sets the length and is decoded over the earlier one element by element; write the key once\n"
       "<stdin>:1:282: warning: /payload/users/0/required_hours_per_week: \"required_hours_per_week\" is null, and null leaves a value as it is: a user given again over an earlier one keeps the weekly hours an earlier list gave this user; write the value meant, or remove the earlier one\n",
       march()},
      {"a users list that is null", replaced(march(), "\"users\":[" + kUser + "]", "\"users\":null"), {"null-list", "role-without-staff"},
       "<stdin>:1:35: warning: /payload/users: \"users\" is null: the month has no staff, so every demand is a shortfall; list the users, or write [] when none is meant\n"
       "<stdin>:1:204: warning: /payload/shift_templates/0/zst_must_have_roles: role 1 has required demand but no user holds it: its whole demand is a shortfall\n",
       replaced(march(), "\"users\":[" + kUser + "]", "\"users\":[]")},
      {"a null role list that a later one in the same template replaces is not called null",
       march(day("zst_must_have_roles", R"(null,"zst_must_have_roles":[{"role_id":1,"count":1}])")), {"repeated-key"},
       "<stdin>:1:249: warning: /payload/shift_templates/0/zst_must_have_roles: \"zst_must_have_roles\" is given twice (first at 1:222); the later list sets the length and is decoded over the earlier one element by element; write the key once\n",
       march()},
      {"an Easter holiday without easter_offset falls on Easter Sunday",
       march(kDay + "," + variant("holiday_ids", "[9]"), kUser, R"(,"holidays":[{"id":9,"calculation_type":"easter_relative"}])"), {"easter-offset-missing"},
       "<stdin>:1:503: warning: /payload/holidays/0: no easter_offset: the tool takes 0, so the holiday falls on Easter Sunday (31 March 2024); write the days from Easter Sunday, such as -2 for Good Friday, or 0\n",
       march(kDay + "," + variant("holiday_ids", "[9]"), kUser, R"(,"holidays":[{"id":9,"calculation_type":"easter_relative","easter_offset":0}])")},
      {"a label on a holiday, near no key the tool reads, is a note",
       march(kDay, kUser, R"(,"holidays":[{"id":7,"month":3,"day":8,"name":"Women's Day"}])"), {"extra-key"},
       "<stdin>:1:310: note: /payload/holidays/0/name: unknown key \"name\" in a holiday is skipped with its value: it is near no key the tool reads, so nothing it would read is missing\n",
       march(kDay, kUser, R"(,"holidays":[{"id":7,"month":3,"day":8}])")},
      {"a short key one letter from a holiday's id: the holiday loses its id, and the variant naming it its holiday",
       march(onHoliday7, kUser, R"(,"holidays":[{"ids":7,"month":3,"day":8}])"), {"unknown-holiday-id", "unknown-key"},
       "<stdin>:1:418: warning: /payload/shift_templates/1/holiday_ids/0: holiday id 7 names no holiday: it is not read; add the holiday to \"holidays\" or remove the id\n"
       "<stdin>:1:504: warning: /payload/holidays/0/ids: unknown key \"ids\" in a holiday is skipped with its value; did you mean \"id\"? Without it the holiday has no id, so templates that name its id in holiday_ids lose this holiday; write \"id\" if that is meant\n",
       march(onHoliday7, kUser, R"(,"holidays":[{"month":3,"day":8}])")},
      {"a short key near a word of a role count's role_id: the entry's demand goes to role 0",
       march(replaced(kDay, R"({"role_id":1,"count":1})", R"({"rol":1,"count":1})")),
       {"user-without-demanded-role", "role-without-staff", "role-id-missing", "unknown-key"},
       "<stdin>:1:44: warning: /payload/users/0: the user holds no role that has demand (roles 1): the user adds no capacity\n"
       "<stdin>:1:244: warning: /payload/shift_templates/0/zst_must_have_roles: role 0 has required demand but no user holds it: its whole demand is a shortfall (role 0 is where entries without a role_id count)\n"
       "<stdin>:1:245: warning: /payload/shift_templates/0/zst_must_have_roles/0: the entry has no role_id (missing or null): its demand counts for role 0; write the id of the role it needs\n"
       "<stdin>:1:246: warning: /payload/shift_templates/0/zst_must_have_roles/0/rol: unknown key \"rol\" in a role count is skipped with its value; did you mean \"role_id\"? Without it the role count has no role_id; write \"role_id\" if that is meant\n",
       march(replaced(kDay, R"({"role_id":1,"count":1})", R"({"count":1})"))},
      {"a short key near a word of zst_day_mask: the template runs on no day",
       march(replaced(kDay, "\"zst_day_mask\":31", "\"dy\":31")), {"day-mask-no-weekday", "unknown-key"},
       "<stdin>:1:107: warning: /payload/shift_templates/0: no zst_day_mask: the template runs on no day; add the weekdays' bits (Monday=1, Tuesday=2, Wednesday=4, Thursday=8, Friday=16, Saturday=32, Sunday=64), such as 31 for Monday to Friday\n"
       "<stdin>:1:184: warning: /payload/shift_templates/0/dy: unknown key \"dy\" in a shift template is skipped with its value; did you mean \"zst_day_mask\"? Without it the shift template has no zst_day_mask; write \"zst_day_mask\" if that is meant\n",
       march(replaced(kDay, "\"zst_day_mask\":31,", ""))},
      {"a user's key written in the payload belongs in a user",
       march(kDay, kUser, R"(,"required_hours_per_week":40)"), {"misplaced-key"},
       "<stdin>:1:272: warning: /payload/required_hours_per_week: \"required_hours_per_week\" belongs in a user: skipped here with its value, since this record has no such field; move it where it is meant\n",
       march()},
      {"a role count's key written in a user belongs in a role count",
       march(kDay, R"({"roles":[1],"required_hours_per_week":20,"count":2})"), {"misplaced-key"},
       "<stdin>:1:86: warning: /payload/users/0/count: \"count\" belongs in a role count (an entry of zst_must_have_roles or zst_nice_to_have_roles): skipped here with its value, since this record has no such field; move it where it is meant\n",
       march()},
      {"holiday_ids in the earlier of two template lists are the variant's: it runs on its holiday",
       march(kDay + R"(,{"holiday_ids":[7]})", kUser, kHoliday7 + R"(,"shift_templates":[)" + kDay + "," + replaced(kVariant, R"("holiday_ids":[7],)", "") + "]"),
       {"repeated-key"},
       "<stdin>:1:332: warning: /payload/shift_templates: \"shift_templates\" is given twice (first at 1:88); the later list sets the length and is decoded over the earlier one element by element; write the key once\n",
       march(onHoliday7, kUser, kHoliday7)},
      {"a day mask in the earlier of two template lists is the template's: it runs on its weekdays",
       march(R"({"zst_day_mask":31})", kUser, R"(,"shift_templates":[)" + replaced(kDay, "\"zst_day_mask\":31,", "") + "]"),
       {"repeated-key"},
       "<stdin>:1:128: warning: /payload/shift_templates: \"shift_templates\" is given twice (first at 1:88); the later list sets the length and is decoded over the earlier one element by element; write the key once\n",
       march()},
      {"a null zst_min_workers in a later template list keeps the earlier minimum, and says so",
       march(kDay, kUser, R"(,"shift_templates":[{"zst_min_workers":null}])"), {"repeated-key", "null-keeps-earlier"},
       "<stdin>:1:272: warning: /payload/shift_templates: \"shift_templates\" is given twice (first at 1:88); the later list sets the length and is decoded over the earlier one element by element; write the key once\n"
       "<stdin>:1:292: warning: /payload/shift_templates/0/zst_min_workers: \"zst_min_workers\" is null, and null leaves a value as it is: a shift template given again over an earlier one keeps the earlier 1; write the value meant, or remove the earlier one\n",
       march()},
      {"a template with two unreadable clock texts and a negative minimum gets a finding for each",
       march(replaced(replaced(day("zst_start_time", "\"8:00\""), "\"16:00\"", "\"25:00\""), "\"zst_min_workers\":1", "\"zst_min_workers\":-1")),
       {"bad-clock-text", "bad-clock-text", "negative-min-workers"},
       "<stdin>:1:153: warning: /payload/shift_templates/0/zst_start_time: zst_start_time \"8:00\" is no clock time HH:MM from 00:00 to 23:59: the template counts on no day; write the time as two-digit hours and minutes, such as \"07:30\"\n"
       "<stdin>:1:175: warning: /payload/shift_templates/0/zst_end_time: zst_end_time \"25:00\" is no clock time HH:MM from 00:00 to 23:59: the template counts on no day; write the time as two-digit hours and minutes, such as \"07:30\"\n"
       "<stdin>:1:219: warning: /payload/shift_templates/0/zst_min_workers: zst_min_workers -1 is negative: the tool counts it as 0; write 0 or the real minimum\n",
       march(R"({"zst_id":1})")},
      {"a field of a list given again in another spelling is named under the spelling where it stands",
       march(day("zst_day_mask", "0"), kUser, R"(,"Shift_Templates":[{"zst_id":1}])"), {"day-mask-no-weekday", "repeated-key"},
       "<stdin>:1:199: warning: /payload/shift_templates/0/zst_day_mask: zst_day_mask 0 selects no weekday: the template runs on no day; add the weekdays' bits (Monday=1, Tuesday=2, Wednesday=4, Thursday=8, Friday=16, Saturday=32, Sunday=64), such as 31 for Monday to Friday\n"
       "<stdin>:1:271: warning: /payload/Shift_Templates: \"Shift_Templates\" gives shift_templates again, after \"shift_templates\" at 1:88; the later list sets the length and is decoded over the earlier one element by element; write the key once\n",
       march(R"({"zst_id":1})")},
      {"must-have counts after a misspelt minimum: the minimum is missing, not 0",
       march(replaced(kDay, "\"zst_min_workers\":1", "\"zst_min_wokers\":1")), {"unknown-key", "must-have-above-min-workers"},
       "<stdin>:1:202: warning: /payload/shift_templates/0/zst_min_wokers: unknown key \"zst_min_wokers\" in a shift template is skipped with its value; did you mean \"zst_min_workers\"?\n"
       "<stdin>:1:243: warning: /payload/shift_templates/0/zst_must_have_roles: must-have counts add up to 1, and zst_min_workers is missing, which the tool takes as 0: the report lists a data issue for each of its 21 shifts (the demand is counted as written); raise zst_min_workers to 1 or lower the counts\n",
       "", "zst_id=1 name=Day has sum(must_have.count)=1 > min_workers=0", 21},
      {"suggestions for a typo in mixed letter case and for a key without its zst_ prefix",
       march(day("ZST_dA_MasK", "127") .substr(0, day("ZST_dA_MasK", "127").size() - 1) + R"(,"minWorkers":1})", R"({"rOeS":[1],"required_hours_per_week":20})"),
       {"user-without-demanded-role", "unknown-key", "role-without-staff", "unknown-key", "unknown-key"},
       "<stdin>:1:44: warning: /payload/users/0: the user holds no role: the user adds no capacity\n"
       "<stdin>:1:45: warning: /payload/users/0/rOeS: unknown key \"rOeS\" in a user is skipped with its value; did you mean \"roles\"?\n"
       "<stdin>:1:243: warning: /payload/shift_templates/0/zst_must_have_roles: role 1 has required demand but no user holds it: its whole demand is a shortfall\n"
       "<stdin>:1:269: warning: /payload/shift_templates/0/ZST_dA_MasK: unknown key \"ZST_dA_MasK\" in a shift template is skipped with its value; did you mean \"zst_day_mask\"?\n"
       "<stdin>:1:287: warning: /payload/shift_templates/0/minWorkers: unknown key \"minWorkers\" in a shift template is skipped with its value; did you mean \"zst_min_workers\"?\n",
       march(kDay, R"({"required_hours_per_week":20})")},
      {"a long unknown key is cut in the message", march(day(std::string(150, 'q'), "1")), {"extra-key"},
       "<stdin>:1:270: note: /payload/shift_templates/0/" + std::string(150, 'q') + ": unknown key \"" + std::string(100, 'q') + "\"... in a shift template is skipped with its value: it is near no key the tool reads, so nothing it would read is missing\n",
       march()},
      {"a key with an invisible character is shown with it escaped and told so",
       march(day("zst\u200B_day_mask", "127")), {"unknown-key"},
       "<stdin>:1:270: warning: /payload/shift_templates/0/zst\\u200b_day_mask: unknown key \"zst\\u200b_day_mask\" in a shift template is skipped with its value; did you mean \"zst_day_mask\"? It contains an invisible U+200B\n",
       march()},
      {"text after the document", march() + "\n{\"payload\":{}}\n", {"text-after-document"},
       "<stdin>:2:1: warning: text after the document is not read (the tool reads the first value only)\n", march()},
  };
  // A failing expectation names its case by the `what` text, since all cases share one test.
  for (const WarningCase& c : cases) expectWarnings(c);
}

// Documents at the edge of a rule must raise nothing, not even a note. Weekly hours of 0.0084 are
// 0.504 minutes, which rounds to one minute; the warning case's 0.008 are 0.48 minutes, under half
// a minute. Must-have counts of 1 and 0 add to 1, equal to zst_min_workers 1. A key in capitals is
// read as its field.
TEST(CapacityCheck, ValidEdgeInputsGetNoWarning) {
  const struct {
    const char* what;
    std::string doc;
  } cases[] = {
      {"a Sunday-only template", march(day("zst_day_mask", "64"))},
      {"every weekday", march(day("zst_day_mask", "127"))},
      {"weekly hours that round to one minute", march(kDay, R"({"roles":[1],"required_hours_per_week":0.0084})")},
      {"must-have counts equal to the minimum staffing",
       march(day("zst_must_have_roles", R"([{"role_id":1,"count":1},{"role_id":1,"count":0}])"))},
      {"a holiday variant of a template on a holiday of the month", march(kDay + "," + kVariant, kUser, kHoliday7)},
      {"an Easter holiday without month and day",
       march(kDay + "," + variant("holiday_ids", "[9]"), kUser,
             R"(,"holidays":[{"id":9,"calculation_type":"easter_relative","easter_offset":1}])")},
      {"29 February in a leap year, written as a fixed date",
       march(kDay, kUser, R"(,"holidays":[{"id":7,"calculation_type":"fixed","month":2,"day":29}])")},
      {"no parent on a template outside holiday mode", march(day("zst_parent_template_id", "null"))},
      {"role 0 written out and held", march(day("zst_must_have_roles", R"([{"role_id":0,"count":1}])"), R"({"roles":[0],"required_hours_per_week":20})")},
      {"a key in capitals", march(replaced(kDay, "zst_min_workers", "ZST_MIN_WORKERS"))},
  };
  // Under -strict any warning gives status 1. Empty output together with status 0 therefore shows
  // that neither warnings nor notes were raised.
  for (const auto& c : cases) {
    const RunResult r = check(c.doc, {"-strict"});
    EXPECT_EQ(r.out, "") << c.what;
    EXPECT_EQ(r.status, 0) << c.what;
  }
}

// Each finding line is followed by an excerpt indented four spaces and a caret line under the
// place. A long line is windowed to 32 bytes before the place and 40 from it, each cut end marked
// with an ellipsis. Leading indentation is dropped. A wide character counts two columns for the
// caret. A raw tab shows as \x09 with the caret under the escape's first character. A key's escape
// sequence is escaped again in the message but shown as written in the excerpt.
TEST(CapacityCheck, ExcerptsShowTheLineWindowedEscapedAndMarked) {
  // Two hundred spaces on each side of the user put its findings far from both ends of the line,
  // so their excerpts are cut on both sides. The payload's finding near the start is cut on the
  // right only.
  const std::string longLine = "{\"payload\":{\"year\":2024,\"month\":3,\"users\":[" +
                               std::string(200, ' ') + "{\"roles\":[1],\"hourz\":1}" +
                               std::string(200, ' ') + "]}}";
  const struct {
    const char* what;
    std::string doc;
    std::string out;
  } cases[] = {
      {"a short line whole, the caret under the key", "{\"payload\":{\"yaer\":2024}}",
       "<stdin>:1:12: warning: /payload: year 0 and month 0 name no month: the tool assesses the current month; write a year from 1 and a month from 1 to 12\n"
       "    {\"payload\":{\"yaer\":2024}}\n"
       "               ^\n"
       "<stdin>:1:12: warning: /payload: no shift templates: the report will show no demand and every coverage at 1\n"
       "    {\"payload\":{\"yaer\":2024}}\n"
       "               ^\n"
       "<stdin>:1:13: warning: /payload/yaer: unknown key \"yaer\" in the payload is skipped with its value; did you mean \"year\"?\n"
       "    {\"payload\":{\"yaer\":2024}}\n"
       "                ^\n"},
      {"a long line cut on both sides, 32 bytes before the place and 40 from it", longLine,
       "<stdin>:1:12: warning: /payload: no shift templates: the report will show no demand and every coverage at 1\n"
       "    {\"payload\":{\"year\":2024,\"month\":3,\"users\":[        \u2026\n"
       "               ^\n"
       "<stdin>:1:244: warning: /payload/users/0: no weekly hours (missing, null or 0): the tool counts the user with 38.5 hours; write the user's hours in required_hours_per_week\n"
       "    \u2026                                {\"roles\":[1],\"hourz\":1}                 \u2026\n"
       "                                     ^\n"
       "<stdin>:1:257: note: /payload/users/0/hourz: unknown key \"hourz\" in a user is skipped with its value: it is near no key the tool reads, so nothing it would read is missing\n"
       "    \u2026                   {\"roles\":[1],\"hourz\":1}                              \u2026\n"
       "                                     ^\n"},
      {"an indented line without its indentation, a wide key counting two columns before the caret",
       "{\n  \"payload\": {\"year\": 2024, \"month\": 3, \"\u75c5\u68df\": 1, \"shift_templates\": []}\n}\n",
       "<stdin>:2:41: note: /payload/\u75c5\u68df: unknown key \"\u75c5\u68df\" in the payload is skipped with its value: it is near no key the tool reads, so nothing it would read is missing\n"
       "    \u2026ad\": {\"year\": 2024, \"month\": 3, \"\u75c5\u68df\": 1, \"shift_templates\": []}\n"
       "                                     ^\n"
       "<stdin>:2:73: warning: /payload/shift_templates: no shift templates: the report will show no demand and every coverage at 1\n"
       "    \u2026\"\u75c5\u68df\": 1, \"shift_templates\": []}\n"
       "                                   ^\n"},
      {"a raw tab escaped in the excerpt, the caret moved with it", "{\"a\tb\":1}",
       "<stdin>:1:4: error: control character byte 0x09 inside a string; write it as an escape (\\n, \\t or \\u00XX)\n"
       "    {\"a\\x09b\":1}\n"
       "       ^\n"},
      {"an escape sequence in a key escaped in the message and shown as written", R"({"a\u001b[31mb":1})",
       "<stdin>:1:1: warning: no \"payload\": the tool assesses an empty current month with no demand; put the month's fields inside {\"payload\": {...}}\n"
       "    {\"a\\u001b[31mb\":1}\n"
       "    ^\n"
       "<stdin>:1:2: note: /a\\x1b[31mb: unknown key \"a\\x1b[31mb\" in the document is skipped with its value: it is near no key the tool reads, so nothing it would read is missing\n"
       "    {\"a\\u001b[31mb\":1}\n"
       "     ^\n"},
  };
  // The whole output is compared byte for byte, excerpts and caret lines included.
  for (const auto& c : cases) EXPECT_EQ(check(c.doc).out, c.out) << c.what;
}

// Lists the files of one folder, not of its subfolders, whose extension matches. The list is
// sorted because directory_iterator gives no fixed order. A missing folder yields an empty list.
std::vector<fs::path> inputsIn(const fs::path& dir, const std::string& extension) {
  std::vector<fs::path> paths;
  if (!fs::is_directory(dir)) return paths;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() == extension) paths.push_back(entry.path());
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

// The text form shows the first 20 findings of a code and counts the rest;
// -json lists every one.
TEST(CapacityCheck, TextShowsTwentyFindingsOfACodeAndCountsTheRest) {
  // 23 users each carry the unknown key "team". It is near no field, so each gives a note with
  // code extra-key.
  std::string users;
  for (int i = 0; i < 23; ++i) {
    users += std::string(i ? "," : "") + R"({"roles":[1],"required_hours_per_week":20,"team":)" +
             std::to_string(i) + "}";
  }
  const std::string doc = march(kDay, users);
  const RunResult r = check(doc);
  // After the excerpts are stripped, exactly 20 note lines remain: users 0 to 19.
  EXPECT_EQ(count(withoutExcerpts(r.out), ": note: /payload/users/"), 20u);
  EXPECT_NE(r.out.find(": note: /payload/users/19/team: "), std::string::npos);
  // User 20 is the first beyond the limit; it must appear neither in a message nor in an excerpt.
  EXPECT_EQ(r.out.find("/payload/users/20/team"), std::string::npos);
  // The last line counts the 3 notes not shown and names their code.
  EXPECT_TRUE(r.out.ends_with("<stdin>: 3 more findings extra-key are not shown (-json lists every one)\n"))
      << r.out;
  EXPECT_EQ(r.status, 0);
  // Notes do not count as warnings, so even -strict exits 0.
  EXPECT_EQ(check(doc, {"-strict"}).status, 0) << "notes only";
  const std::vector<std::string> codes = codesOf(check(doc, {"-json"}).out);
  EXPECT_EQ(codes, std::vector<std::string>(23, "extra-key"));
}

// -json lists every finding in place order, also past the findings a check
// holds in memory (the rest wait on a temporary file).
TEST(CapacityCheck, JsonListsEveryFindingOfAMonthWithAFindingOnEachUser) {
  // 20000 users each give one note, more findings than the checker holds in memory.
  constexpr int kUsers = 20000;
  std::string users;
  for (int i = 0; i < kUsers; ++i) {
    users += std::string(i ? "," : "") + R"({"roles":[1],"required_hours_per_week":20,"team":1})";
  }
  const RunResult r = check(march(kDay, users), {"-json"});
  EXPECT_EQ(r.status, 0);
  size_t found = 0;
  size_t at = 0;
  // Each search starts where the previous user's pointer was found. Finding all 20000 in turn
  // therefore proves both that every finding is present and that they come in place order; the
  // count of codes rules out extras.
  for (int i = 0; i < kUsers; ++i) {
    at = r.out.find("\"pointer\":\"/payload/users/" + std::to_string(i) + "/team\"", at);
    if (at == std::string::npos) break;
    ++found;
  }
  EXPECT_EQ(found, static_cast<size_t>(kUsers)) << "every user's finding, in order";
  EXPECT_EQ(codesOf(r.out).size(), static_cast<size_t>(kUsers));
}

// -json writes DEL, C1 and bidi controls from the input as \u escapes, as
// the JSON writer does the C0 controls: a -json line is safe on a terminal.
TEST(CapacityCheck, JsonEscapesEveryControlATerminalActsOn) {
  const RunResult r = check(R"({"a\u009b\u202e\u007fb":1})", {"-json"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find(R"("pointer":"/a\u009b\u202e\u007fb")"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("\xC2\x9B"), std::string::npos);
  EXPECT_EQ(r.out.find("\xE2\x80\xAE"), std::string::npos);
  EXPECT_EQ(r.out.find('\x7F'), std::string::npos);
}

// Every stored input of the e2e cases and the shared conformance cases goes through one checker
// run with -json, which prints one line per file in argument order.
TEST(CapacityCheck, AcceptsExactlyWhatTheToolAcceptsForEveryTestInput) {
  // Each case's expected status decides where its input is the whole
  // story (no message on standard error); after an option error, the tool
  // is asked without options.
  const fs::path source = CAPACITY_SOURCE_DIR;
  std::vector<fs::path> cases = inputsIn(source / "tests/e2e/cases", ".in");
  const std::vector<fs::path> shared = inputsIn(source / "../shared/conformance/cases", ".in");
  cases.insert(cases.end(), shared.begin(), shared.end());
  // If both folders were missing or moved, inputsIn would return nothing and the loops below would
  // pass with nothing checked.
  ASSERT_GT(cases.size(), 60u);
  // One run over every file, a line each in turn: a process per case made
  // this test take minutes in the sanitizer build.
  std::vector<std::string> args{"-json"};
  for (const fs::path& in : cases) args.push_back(in.string());
  const RunResult all = check("", args);
  std::vector<std::string> lines;
  // Splits the output at each '\n'. Text after the last newline is not kept, so a cut-off final
  // line shows as a line count below the number of files.
  for (size_t at = 0, end; (end = all.out.find('\n', at)) != std::string::npos; at = end + 1) {
    lines.push_back(all.out.substr(at, end - at));
  }
  // Standard error is printed when the count is wrong, since a crash or an option error would
  // leave lines missing.
  ASSERT_EQ(lines.size(), cases.size()) << all.err;
  bool anyRejected = false;
  for (size_t i = 0; i < cases.size(); ++i) {
    const fs::path& in = cases[i];
    fs::path base = in;
    base.replace_extension();
    // Each case records the tool's expected result. An empty .err means the input alone decided
    // it, so a recorded status of "2\n" means the tool rejected it. Otherwise the tool failed on
    // its options, so it is run here again on the same bytes without them.
    const std::string err = readFile(base.string() + ".err");
    const std::string status = readFile(base.string() + ".status");
    const bool rejected =
        err.empty() ? status == "2\n" : tool(readFile(in.string())).status == 2;
    anyRejected = anyRejected || rejected;
    const std::string opening = "{\"file\":\"" + in.string() + "\",\"accepted\":" +
                                (rejected ? "false," : "true,");
    // Only each line's opening is compared: the file name and the accepted flag. The findings
    // themselves are not checked here.
    EXPECT_TRUE(lines[i].starts_with(opening)) << opening << "\n" << lines[i].substr(0, 200);
  }
  // The run exits 2 when any file is rejected and 0 otherwise; without -strict, warnings never
  // raise the status.
  EXPECT_EQ(all.status, anyRejected ? 2 : 0);
  // Every example document must be accepted, skipping the saved reports whose names contain
  // ".report.".
  for (const fs::path& example : inputsIn(source / "examples", ".json")) {
    if (example.string().find(".report.") != std::string::npos) continue;
    EXPECT_EQ(check(readFile(example.string())).status, 0) << example;
  }
}

TEST(CapacityCheck, FilesInTurnJsonLinesAndExitStatuses) {
  // A folder named by the process id keeps concurrent runs of this test apart. The files are
  // written in binary mode so their bytes match the strings exactly.
  const fs::path dir = fs::temp_directory_path() / ("capacity_check_test_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const auto write = [&](const std::string& name, const std::string& text) {
    const std::string path = (dir / name).string();
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    return path;
  };
  // good is the plain month; warned has a user without weekly hours; bad has a quoted month, which
  // the checker rejects; missing is a path never created.
  const std::string good = write("good.json", march());
  const std::string warned = write("warned.json", march(kDay, R"({"roles":[1]})"));
  const std::string bad = write("bad.json", "{\"payload\":{\"month\":\"3\"}}");
  const std::string missing = (dir / "missing.json").string();

  // Files are checked in argument order. Only warned prints, and its findings are prefixed with
  // its path instead of <stdin>.
  RunResult r = check("", {good, warned});
  EXPECT_EQ(withoutExcerpts(r.out), warned + ":1:44: warning: /payload/users/0: no weekly hours (missing, null or "
                            "0): the tool counts the user with 38.5 hours; write the user's hours "
                            "in required_hours_per_week\n");
  EXPECT_EQ(r.status, 0);
  // Warnings alone leave status 0. -strict makes it 1 when any file warns, and 0 for a file with
  // nothing to report.
  EXPECT_EQ(check("", {"-strict", good, warned}).status, 1);
  EXPECT_EQ(check("", {"-strict", good}).status, 0);

  // A rejected or unreadable file does not stop the ones after it.
  r = check(march(), {"-json", bad, missing, "-", dir.string(), good});
  EXPECT_EQ(r.out,
            "{\"file\":\"" + bad + "\",\"accepted\":false,\"findings\":[{\"severity\":\"error\","
            "\"line\":1,\"column\":21,\"pointer\":\"/payload/month\",\"code\":\"wrong-type\","
            "\"message\":\"found a string; expected an integer (digits without quotes, fraction "
            "or exponent); quoted numbers are not accepted\",\"affectsFigures\":true}]}\n"
            "{\"file\":\"" + missing + "\",\"accepted\":false,\"findings\":[{\"severity\":\"error\","
            "\"line\":1,\"column\":1,\"pointer\":\"\",\"code\":\"read-error\",\"message\":\"cannot "
            "open: No such file or directory\",\"affectsFigures\":true}]}\n"
            "{\"file\":\"<stdin>\",\"accepted\":true,\"findings\":[]}\n"
            "{\"file\":\"" + dir.string() + "\",\"accepted\":false,\"findings\":[{\"severity\":"
            "\"error\",\"line\":1,\"column\":1,\"pointer\":\"\",\"code\":\"read-error\",\"message\":"
            "\"cannot read: Is a directory\",\"affectsFigures\":true}]}\n"
            "{\"file\":\"" + good + "\",\"accepted\":true,\"findings\":[]}\n");
  // Any rejected or unreadable file makes the run exit 2. The errors go to the -json lines, not to
  // standard error.
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "");
  fs::remove_all(dir);
}

// -h prints usage to standard error and exits 0. An unknown flag, or a value that is not a
// boolean, prints its reason and then the usage there and exits 2. A double dash works like a
// single one.
TEST(CapacityCheck, OptionsAreReadAsCapacityAnalysisReadsThem) {
  const std::string usage =
      "Usage of capacity_check:\n"
      "  -json\n    \tprint one JSON object per file and line\n"
      "  -strict\n    \texit with status 1 when a file has warnings\n"
      "  FILE...\n    \tdepartment months, each checked in turn (default: standard input, also for -)\n";
  RunResult r = check("", {"-h"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, usage);
  EXPECT_EQ(r.out, "");
  r = check("", {"-jsn"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "flag provided but not defined: -jsn\n" + usage);
  r = check("", {"--json=maybe"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "invalid boolean value \"maybe\" for -json: parse error\n" + usage);
  // "--" ends the options; standard input when no file is named.
  r = check("x", {"--json", "--"});
  EXPECT_EQ(r.out,
            "{\"file\":\"<stdin>\",\"accepted\":false,\"findings\":[{\"severity\":\"error\","
            "\"line\":1,\"column\":1,\"pointer\":\"\",\"code\":\"bytes-before-document\","
            "\"message\":\"unexpected 'x' before the document; it must start with '{' (or be "
            "null), after spaces, tabs, line feeds and carriage returns only\",\"affectsFigures\":true}]}\n");
  EXPECT_EQ(r.status, 2);
}

}  // namespace
}  // namespace capacity::e2e

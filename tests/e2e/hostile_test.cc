// The tool under hostile input: deep nesting, hundreds of megabytes before
// the fields, numbers at the ends of their ranges and broken zone databases
// (outputs that refuse the report: stdout_test.cc). Whatever comes in, the
// tool answers with a report or exits 2, never crashes, never hangs and never
// holds the input in memory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "process.h"
#include "report_json.h"

namespace capacity::e2e {
namespace {

namespace fs = std::filesystem;

constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

// Peak memory the tool may use whatever the size of its input: a few
// megabytes in fact (about 16 MB under AddressSanitizer), far below the
// hundreds of megabytes that a tool keeping its input would need.
constexpr long kPeakRssBoundKb = 64 * 1024;

// Inputs this large are generated piece by piece while they are written.
// The optimised programs read a quarter of a gigabyte in seconds and show
// the bound; under the sanitizers, some ten times slower, a smaller input
// takes the reader through the same paths (many buffer refills, a value
// longer than any buffer) in a tenth of the time.
#ifdef CAPACITY_SANITIZED_PROGRAMS
constexpr size_t kHugeBytes = 32u << 20;
#else
constexpr size_t kHugeBytes = 256u << 20;
#endif

std::string repeat(const std::string& s, size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

// A generator that hands out `unit` over and over, `total` bytes in all
// (rounded down to whole units), in pieces of about a megabyte cut from one
// buffer: the test process allocates nothing per piece.
std::function<std::string_view()> repeated(const std::string& unit, size_t total) {
  const size_t perPiece = std::max<size_t>(1, (1u << 20) / unit.size());
  auto piece = std::make_shared<const std::string>(repeat(unit, perPiece));
  auto left = std::make_shared<size_t>(total / unit.size());
  return [piece, perPiece, unit, left]() -> std::string_view {
    const size_t units = std::min(*left, perPiece);
    *left -= units;
    return std::string_view(*piece).substr(0, units * unit.size());
  };
}

// Chains generators: each runs until it is exhausted, then the next.
std::function<std::string_view()> chain(std::vector<std::function<std::string_view()>> parts) {
  auto state = std::make_shared<std::pair<std::vector<std::function<std::string_view()>>, size_t>>(
      std::move(parts), 0);
  return [state]() -> std::string_view {
    auto& [gens, at] = *state;
    while (at < gens.size()) {
      const std::string_view piece = gens[at]();
      if (!piece.empty()) return piece;
      ++at;
    }
    return {};
  };
}

std::function<std::string_view()> text(const std::string& s) { return repeated(s, s.size()); }

// The report read back by the independent reader; fails the test when the
// output is not one JSON document.
JsonValue report(const RunResult& r) {
  auto v = parseJson(r.out);
  EXPECT_TRUE(v.has_value()) << r.out.substr(0, 400);
  return v.value_or(JsonValue{});
}

const JsonValue& at(const JsonValue& v, const char* key) {
  static const JsonValue missing;
  const JsonValue* m = v.member(key);
  EXPECT_NE(m, nullptr) << key;
  return m ? *m : missing;
}

int64_t integer(const JsonValue& v) { return std::strtoll(v.text.c_str(), nullptr, 10); }
double number(const JsonValue& v) { return std::strtod(v.text.c_str(), nullptr); }

// --- Nesting ---------------------------------------------------------------

std::string nestedArrays(size_t levels) {
  return repeat("[", levels) + repeat("]", levels);
}

std::string nestedObjects(size_t levels) {
  return repeat("{\"a\":", levels) + "0" + repeat("}", levels);
}

// Arrays and objects taking turns: [{"a":[{"a":...}]}]
std::string nestedMixed(size_t levels) {
  std::string open, close;
  for (size_t i = 0; i < levels; ++i) {
    open += i % 2 ? "{\"a\":" : "[";
    close = (i % 2 ? "}" : "]") + close;
  }
  return open + "0" + close;
}

TEST(Nesting, TenThousandLevelsAreAcceptedAndOneMoreFails) {
  // The top-level object is the first level, so a value under one of its
  // keys may hold 9999 more.
  struct Case {
    const char* what;
    std::string doc;
    int status;
  };
  const Case cases[] = {
      {"arrays under an unknown key, 10000", "{\"x\":" + nestedArrays(9999) + "}", 0},
      {"arrays under an unknown key, 10001", "{\"x\":" + nestedArrays(10000) + "}", 2},
      {"objects under an unknown key, 10000", "{\"x\":" + nestedObjects(9999) + "}", 0},
      {"objects under an unknown key, 10001", "{\"x\":" + nestedObjects(10000) + "}", 2},
      {"mixed under an unknown key, 10000", "{\"x\":" + nestedMixed(9999) + "}", 0},
      {"mixed under an unknown key, 10001", "{\"x\":" + nestedMixed(10000) + "}", 2},
      {"inside the payload, 10000", "{\"payload\":{\"x\":" + nestedArrays(9998) + "}}", 0},
      {"inside the payload, 10001", "{\"payload\":{\"x\":" + nestedArrays(9999) + "}}", 2},
      {"inside a template, 10000",
       "{\"payload\":{\"shift_templates\":[{\"x\":" + nestedArrays(9996) + "}]}}", 0},
      {"inside a template, 10001",
       "{\"payload\":{\"shift_templates\":[{\"x\":" + nestedArrays(9997) + "}]}}", 2},
      {"10001 levels never closed", "{\"x\":" + repeat("[", 10000), 2},
  };
  for (const Case& c : cases) {
    const RunResult r = runDocument(c.doc);
    EXPECT_EQ(r.signal, 0) << c.what;
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_EQ(r.err, "") << c.what;
    if (c.status == 0) {
      EXPECT_NE(r.out.find("\"roles\":[],\"weeks\":[]"), std::string::npos) << c.what;
    } else {
      EXPECT_EQ(r.out, "") << c.what;
    }
  }
}

TEST(Nesting, AMillionOpenBracketsFailAtTheLimitWithoutExhaustingTheStack) {
  RunOptions options;
  options.input = "{\"x\":";
  options.moreInput = repeated("[", 1u << 20);
  const RunResult r = runTool(options);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
}

// --- Hundreds of megabytes before the fields --------------------------------

// The fields that follow the filler; the report must show they were read.
const std::string kMay2024 = "\"payload\":{\"year\":2024,\"month\":5}}";

void expectMay2024Report(const RunResult& r, const char* what) {
  EXPECT_EQ(r.signal, 0) << what;
  EXPECT_EQ(r.status, 0) << what;
  EXPECT_EQ(r.err, "") << what;
  const JsonValue rep = report(r);
  EXPECT_EQ(at(at(rep, "window"), "startISO").text, "2024-05-01T00:00:00+02:00") << what;
  EXPECT_LT(r.peakRssKb, kPeakRssBoundKb) << what;
}

TEST(HugeInput, WhitespaceBeforeTheDocumentKeepsMemoryBounded) {
  RunOptions options;
  options.moreInput = chain({repeated(" \t\r\n", kHugeBytes), text("{" + kMay2024)});
  expectMay2024Report(runTool(options), "256 MiB of whitespace");
}

TEST(HugeInput, UnknownValuesBeforeTheFieldsKeepMemoryBounded) {
  struct Case {
    const char* what;
    std::string open;
    std::string unit;
    std::string close;
  };
  const Case cases[] = {
      {"a string of plain, escaped and multi-byte text", "{\"x\":\"", "abc\\n\\u00e9\xC3\xA9 ",
       "\","},
      {"an array of numbers", "{\"x\":[", "12345.678e-3,", "0],"},
      {"an object of many keys", "{\"x\":{", "\"key\":[true,null,{}],", "\"last\":0},"},
      {"many unknown keys at the top", "{", "\"x\":\"value\",", ""},
  };
  for (const Case& c : cases) {
    RunOptions options;
    options.input = c.open;
    options.moreInput = chain({repeated(c.unit, kHugeBytes), text(c.close + kMay2024)});
    expectMay2024Report(runTool(options), c.what);
  }
}

// --- Numbers at the ends of their ranges ------------------------------------

// February 2021 (four weeks, Monday 1 to Sunday 28) with one template that
// runs on 1 February only: a holiday variant of a parent that does not
// exist, 08:00 to 16:00, so 450 paid minutes.
std::string oneShiftDocument(const std::string& templateFields, const std::string& users) {
  return "{\"payload\":{\"year\":2021,\"month\":2,"
         "\"holidays\":[{\"id\":1,\"calculation_type\":\"fixed\",\"month\":2,\"day\":1}],"
         "\"shift_templates\":[{\"zst_id\":1,\"zst_holiday_mode\":true,"
         "\"zst_parent_template_id\":99,\"holiday_ids\":[1],\"zst_start_time\":\"08:00\","
         "\"zst_end_time\":\"16:00\",\"zst_min_workers\":9223372036854775807," +
         templateFields + "}],\"users\":[" + users + "]}}";
}

int64_t wrapped(uint64_t v) { return static_cast<int64_t>(v); }

TEST(ExtremeNumbers, MinuteSumsBeyond64BitsWrapAsTwosComplement) {
  struct Case {
    const char* what;
    std::vector<int64_t> counts;  // must-have counts of role 1, one entry each
  };
  const Case cases[] = {
      {"largest count", {kMax}},
      {"two counts of 2^62", {int64_t{1} << 62, int64_t{1} << 62}},
      {"count just past the 64-bit range when multiplied", {20496382304121725}},
      {"largest count twice", {kMax, kMax}},
  };
  for (const Case& c : cases) {
    std::string roles;
    uint64_t expected = 0;
    for (int64_t n : c.counts) {
      roles += std::string(roles.empty() ? "" : ",") + "{\"role_id\":1,\"count\":" +
               std::to_string(n) + "}";
      expected += static_cast<uint64_t>(n) * 450u;  // unsigned: wraps modulo 2^64
    }
    const RunResult r =
        runDocument(oneShiftDocument("\"zst_must_have_roles\":[" + roles + "]", ""));
    ASSERT_EQ(r.status, 0) << c.what;
    const JsonValue rep = report(r);
    const JsonValue& role = at(rep, "roles").items.at(0);
    EXPECT_EQ(integer(at(role, "requiredMinutes")), wrapped(expected)) << c.what;
    EXPECT_EQ(integer(at(at(rep, "weeks").items.at(0), "requiredMinutes")), wrapped(expected))
        << c.what;
    const int64_t shortfall = integer(at(role, "requiredShortfallMinutes"));
    EXPECT_EQ(shortfall, std::max<int64_t>(wrapped(expected), 0)) << c.what;  // no capacity
    EXPECT_EQ(number(at(role, "fteNeededForRequired")),
              std::ceil(static_cast<double>(shortfall) / 2310.0))
        << c.what;
  }
}

TEST(ExtremeNumbers, WeeklyHoursAtTheLimitsOfTheDoubleRange) {
  struct Case {
    const char* hours;
    int64_t weeklyTarget;  // minutes per week; 2310 is the default week
  };
  const Case cases[] = {
      {"1.7976931348623157e308", 2310},  // minutes overflow to infinity
      {"1e308", 2310},
      {"-1e308", 2310},
      {"5e-324", 2310},                   // rounds to 0 minutes
      {"1e-400", 2310},                   // below the double range: 0 hours
      {"0.008333333333333333", 1},        // half a minute rounds away from zero
      {"1.5e17", 9000000000000000000},
      {"1.537228672809129e17", 9223372036854773760},  // the largest target below 2^63
      {"1.5372286728091294e17", 2310},               // 2^63 minutes: does not fit
  };
  for (const Case& c : cases) {
    const RunResult r = runDocument(
        oneShiftDocument("\"zst_must_have_roles\":[{\"role_id\":1,\"count\":1}]",
                         std::string("{\"roles\":[1],\"required_hours_per_week\":") + c.hours +
                             "}"));
    ASSERT_EQ(r.status, 0) << c.hours;
    const JsonValue rep = report(r);
    for (const JsonValue& week : at(rep, "weeks").items) {
      EXPECT_EQ(integer(at(week, "capacityMinutes")), c.weeklyTarget) << c.hours;
    }
    // Four weeks of capacity, wrapping like every other sum.
    EXPECT_EQ(integer(at(at(rep, "roles").items.at(0), "capacityMinutes")),
              wrapped(static_cast<uint64_t>(c.weeklyTarget) * 4u))
        << c.hours;
  }
  // Beyond the double range the document does not decode at all.
  EXPECT_EQ(runDocument(oneShiftDocument("\"zst_must_have_roles\":[]",
                                         "{\"required_hours_per_week\":1e400}"))
                .status,
            2);
}

TEST(ExtremeNumbers, ReserveFractionsWhoseTargetIsNotPositive) {
  // 450 required minutes and a capacity of 4 weeks of 2310: covered, with
  // room to spare; a reserve target that rounds to no minute, or does not
  // fit 64 bits, counts as met.
  const std::string doc = oneShiftDocument(
      "\"zst_must_have_roles\":[{\"role_id\":1,\"count\":1}]", "{\"roles\":[1]}");
  for (const char* fraction : {"1e300", "-1e300", "5e-324", "1e-3", "-0"}) {
    const RunResult r = runDocument(doc, {"-reserve-pct", fraction});
    ASSERT_EQ(r.status, 0) << fraction;
    EXPECT_EQ(number(at(at(report(r), "overall"), "reserveCoveragePct")), 1) << fraction;
  }
}

TEST(ExtremeNumbers, YearsAtAndBeyondTheEndsOfTheCalendar) {
  constexpr const char* kZeroInstant = "0001-01-01T00:00:00Z";
  struct Case {
    int64_t year, month;
    const char* start;  // window start and end; empty: wrapped (README, Limits)
    const char* end;
    int days;               // nights counted, 450 paid minutes each
    const char* firstWeek;  // weekStartISO of the first and the last rollup
    const char* lastWeek;
  };
  const Case cases[] = {
      // Before 1893 Berlin kept local mean time, +00:53:28.
      {1, 1, "0001-01-01T00:00:00+00:53", "0001-01-31T23:59:59+00:53", 31,
       "0001-01-01T00:00:00+00:53", "0001-01-29T00:00:00+00:53"},
      {9999, 12, "9999-12-01T00:00:00+01:00", "9999-12-31T23:59:59+01:00", 31,
       "9999-11-29T00:00:00+01:00", "9999-12-27T00:00:00+01:00"},
      // Week keys of more than four year digits do not read back, so those
      // weeks start at the calendar's zero instant; the week of 27 December
      // 9999 still reads back.
      {10000, 1, "10000-01-01T00:00:00+01:00", "10000-01-31T23:59:59+01:00", 31,
       "9999-12-27T00:00:00+01:00", kZeroInstant},
      {10000, 12, "10000-12-01T00:00:00+01:00", "10000-12-31T23:59:59+01:00", 31, kZeroInstant,
       kZeroInstant},
      // The last month whose days all fit in 64-bit seconds.
      {292277026596, 11, "292277026596-11-01T00:00:00+01:00",
       "292277026596-11-30T23:59:59+01:00", 30, kZeroInstant, kZeroInstant},
      {kMax, 12, "", "", 0, kZeroInstant, kZeroInstant},
  };
  for (const Case& c : cases) {
    const std::string doc = "{\"payload\":{\"year\":" + std::to_string(c.year) +
                            ",\"month\":" + std::to_string(c.month) +
                            ",\"shift_templates\":[{\"zst_start_time\":\"22:00\","
                            "\"zst_end_time\":\"06:00\",\"zst_day_mask\":127,"
                            "\"zst_must_have_roles\":[{\"role_id\":1,\"count\":1}]}]}}";
    const RunResult r = runDocument(doc);
    ASSERT_EQ(r.status, 0) << c.year;
    EXPECT_EQ(r.err, "") << c.year;
    const JsonValue rep = report(r);
    const JsonValue& window = at(rep, "window");
    if (*c.start) {
      EXPECT_EQ(at(window, "startISO").text, c.start) << c.year;
      EXPECT_EQ(at(window, "endISO").text, c.end) << c.year;
      // One night shift on each day of the month, counted in full.
      EXPECT_EQ(integer(at(at(rep, "roles").items.at(0), "requiredMinutes")), c.days * 450)
          << c.year;
    }
    ASSERT_FALSE(at(rep, "weeks").items.empty()) << c.year;
    EXPECT_EQ(at(at(rep, "weeks").items.front(), "weekStartISO").text, c.firstWeek) << c.year;
    EXPECT_EQ(at(at(rep, "weeks").items.back(), "weekStartISO").text, c.lastWeek) << c.year;
    // The same input gives the same report, whatever the year.
    EXPECT_EQ(maskCreatedAt(runDocument(doc).out), maskCreatedAt(r.out)) << c.year;
  }
}

TEST(ExtremeNumbers, ThousandsOfNightShiftsAcrossWeekBoundaries) {
  // Night shifts from 22:00 to 06:00 that start on the last day of a week
  // count in full in the week of their start. October 2024: the Saturday
  // nights are the 5th, 12th, 19th and 26th; the night into Sunday 27
  // October lasts 9 hours (the clocks go back), so it pays 510 minutes
  // instead of 450.
  struct Case {
    int year, month, mask;
    std::vector<int64_t> perTemplateWeekly;  // paid minutes per week and template
  };
  const Case cases[] = {
      {2021, 2, 64, {450, 450, 450, 450}},           // Sundays, into Monday
      {2024, 10, 32, {450, 450, 450, 510, 0}},       // Saturdays
  };
  constexpr int kTemplates = 3000;
  for (const Case& c : cases) {
    std::string templates;
    for (int i = 0; i < kTemplates; ++i) {
      if (i) templates += ",";
      templates += "{\"zst_id\":" + std::to_string(i) +
                   ",\"zst_start_time\":\"22:00\",\"zst_end_time\":\"06:00\",\"zst_day_mask\":" +
                   std::to_string(c.mask) +
                   ",\"zst_min_workers\":1,\"zst_must_have_roles\":[{\"role_id\":7,\"count\":1}]}";
    }
    const RunResult r = runDocument("{\"payload\":{\"year\":" + std::to_string(c.year) +
                                    ",\"month\":" + std::to_string(c.month) +
                                    ",\"shift_templates\":[" + templates + "]}}");
    ASSERT_EQ(r.status, 0) << c.year;
    const JsonValue rep = report(r);
    const JsonValue& weeks = at(rep, "weeks");
    ASSERT_EQ(weeks.items.size(), c.perTemplateWeekly.size()) << c.year;
    int64_t total = 0;
    for (size_t w = 0; w < weeks.items.size(); ++w) {
      EXPECT_EQ(integer(at(weeks.items[w], "requiredMinutes")),
                c.perTemplateWeekly[w] * kTemplates)
          << c.year << " week " << w;
      total += c.perTemplateWeekly[w] * kTemplates;
    }
    EXPECT_EQ(integer(at(at(rep, "roles").items.at(0), "requiredMinutes")), total) << c.year;
    EXPECT_EQ(at(rep, "assumptions").items.size(), 7u) << c.year;  // no data issues
  }
}

TEST(ExtremeNumbers, IdsMasksAndHolidayFieldsAtThe64BitLimits) {
  // Every integer field at both ends of its range, in one month: nothing
  // overflows, the ids come out as written, a negative minimum staffing
  // shows as 0.
  const std::string mn = std::to_string(kMin), mx = std::to_string(kMax);
  const std::string doc =
      "{\"user_id\":" + mn + ",\"payload\":{\"department_id\":" + mx +
      ",\"year\":2024,\"month\":3,\"holidays\":["
      "{\"id\":" + mn + ",\"month\":" + mx + ",\"day\":" + mx + "},"
      "{\"id\":" + mx + ",\"month\":" + mn + ",\"day\":" + mn + "},"
      "{\"id\":0,\"month\":" + mx + ",\"day\":" + mn + "},"
      "{\"id\":1,\"month\":" + mn + ",\"day\":" + mx + "}],"
      "\"shift_templates\":["
      "{\"zst_id\":" + mn + ",\"zst_name\":\"edge\",\"zst_start_time\":\"00:00\","
      "\"zst_end_time\":\"23:59\",\"zst_day_mask\":-1,\"zst_min_workers\":" + mn +
      ",\"zst_max_workers\":" + mx + ",\"zst_priority\":" + mn +
      ",\"department_ids\":[" + mn + "," + mx + "],"
      "\"zst_must_have_roles\":[{\"role_id\":" + mn + ",\"count\":1}],"
      "\"zst_nice_to_have_roles\":[{\"role_id\":" + mx + ",\"count\":" + mn + "}]},"
      "{\"zst_id\":" + mx + ",\"zst_holiday_mode\":true,\"zst_parent_template_id\":" + mn +
      ",\"holiday_ids\":[" + mn + "," + mx + ",0,1],\"zst_start_time\":\"12:00\","
      "\"zst_end_time\":\"13:00\",\"zst_day_mask\":" + mn +
      ",\"zst_min_workers\":" + mx + ",\"zst_must_have_roles\":[{\"role_id\":" + mx +
      ",\"count\":" + mx + "}]}],"
      "\"users\":[{\"user_id\":" + mx + ",\"roles\":[" + mn + "," + mx + "]}]}}";
  const RunResult r = runDocument(doc);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  const JsonValue rep = report(r);
  // The first template runs every day of March (mask -1 holds every
  // weekday bit) from 00:00 to 23:59: 1439 minutes, 1394 paid, but on the
  // 31st the clocks go forward and it lasts 1379 (1334 paid). The holiday
  // variant's dates lie far outside any calendar, so it never runs.
  const JsonValue& roles = at(rep, "roles");
  ASSERT_EQ(roles.items.size(), 1u);
  EXPECT_EQ(integer(at(roles.items[0], "roleId")), kMin);
  EXPECT_EQ(integer(at(roles.items[0], "requiredMinutes")), 30 * 1394 + 1334);
  const JsonValue& assumptions = at(rep, "assumptions");
  ASSERT_EQ(assumptions.items.size(), 7u + 1u + 31u);
  EXPECT_EQ(assumptions.items[8].text,
            "Invalid template (auto-fixed): zst_id=" + mn +
                " name=edge has sum(must_have.count)=1 > min_workers=0 (cannot be satisfied). "
                "min_workers was bumped to sumMust.");
}

TEST(ExtremeNumbers, EasterOffsetsBeyondTheCalendarWrapModulo64BitSeconds) {
  // Easter 2024 is Sunday 31 March, the day the clocks go forward. A shift
  // from 00:00 to 12:00 pays 675 minutes on Saturday 30 March but only 615
  // on the Sunday (11 hours, less 45 minutes of break), which shows the day
  // the holiday fell on. Day offsets become seconds modulo 2^64, and
  // (2^63 - 1) days times 86400 is -86400 modulo 2^64: one day before Easter;
  // -2^63 days is 0 seconds: Easter itself.
  struct Case {
    int64_t offset;
    int64_t paid;
  };
  const Case cases[] = {{0, 615}, {-1, 675}, {kMax, 675}, {kMin, 615}};
  for (const Case& c : cases) {
    const std::string doc =
        "{\"payload\":{\"year\":2024,\"month\":3,\"holidays\":[{\"id\":1,"
        "\"calculation_type\":\"easter_relative\",\"easter_offset\":" +
        std::to_string(c.offset) +
        "}],\"shift_templates\":[{\"zst_holiday_mode\":true,\"zst_parent_template_id\":9,"
        "\"holiday_ids\":[1],\"zst_start_time\":\"00:00\",\"zst_end_time\":\"12:00\","
        "\"zst_min_workers\":1,\"zst_must_have_roles\":[{\"role_id\":1,\"count\":1}]}]}}";
    const RunResult r = runDocument(doc);
    ASSERT_EQ(r.status, 0) << c.offset;
    const JsonValue rep = report(r);
    ASSERT_EQ(at(rep, "roles").items.size(), 1u) << c.offset;
    EXPECT_EQ(integer(at(at(rep, "roles").items[0], "requiredMinutes")), c.paid) << c.offset;
  }
}

// --- Zone database ----------------------------------------------------------

struct TempDir {
  fs::path path;
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "capacity-zone-XXXXXX").string();
    if (::mkdtemp(tmpl.data())) path = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
};

// A zone named Europe/Berlin that is plainly not Berlin: +03:00 in winter,
// +04:00 in summer, on the EU dates. A report in it proves the file under
// ZONEINFO was read.
bool compileFakeBerlin(const fs::path& dir, const char* bloat) {
  const fs::path source = dir / "fake.zi";
  {
    std::FILE* f = std::fopen(source.c_str(), "w");
    if (!f) return false;
    std::fputs("Rule\tX\t1981\tmax\t-\tMar\tlastSun\t1:00u\t1:00\tS\n"
               "Rule\tX\t1996\tmax\t-\tOct\tlastSun\t1:00u\t0\t-\n"
               "Zone\tEurope/Berlin\t3:00\tX\tFAKE%sT\n",
               f);
    std::fclose(f);
  }
  // Debian keeps zic in /usr/sbin (libc-bin), which is not on every PATH.
  const std::string cmd = std::string("/usr/sbin/zic -b ") + bloat + " -d '" + (dir / "zones").string() +
                          "' '" + source.string() + "' 2>/dev/null";
  return std::system(cmd.c_str()) == 0;
}

TEST(ZoneDatabase, BrokenOrForeignZoneinfoGivesTheRightZoneSilently) {
  TempDir tmp;
  ASSERT_FALSE(tmp.path.empty());
  const fs::path fat = tmp.path / "fat", slim = tmp.path / "slim";
  fs::create_directories(fat);
  fs::create_directories(slim);
  // A missing compiler fails rather than skips, as in the zone tests.
  ASSERT_TRUE(compileFakeBerlin(fat, "fat") && compileFakeBerlin(slim, "slim"))
      << "cannot compile zone files with /usr/sbin/zic (Debian: libc-bin)";
  // Broken databases: the search goes on to the system's files.
  const fs::path empty = tmp.path / "empty", truncated = tmp.path / "truncated",
                 dirEntry = tmp.path / "dir-entry";
  fs::create_directories(empty);
  fs::create_directories(truncated / "Europe");
  fs::create_directories(dirEntry / "Europe/Berlin");
  {
    const std::string whole = readFile((fat / "zones/Europe/Berlin").string());
    std::FILE* f = std::fopen((truncated / "Europe/Berlin").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(whole.data(), 1, whole.size() / 2, f);
    std::fclose(f);
  }
  const bool hostBerlin = fs::exists("/usr/share/zoneinfo/Europe/Berlin");

  struct Case {
    const char* what;
    std::string zoneinfo;
    const char* start;  // window start of May 2024
  };
  const std::string systemStart =
      hostBerlin ? "2024-05-01T00:00:00+02:00" : "2024-05-01T00:00:00Z";
  const Case cases[] = {
      {"missing path", (tmp.path / "missing").string(), systemStart.c_str()},
      {"directory without the entry", empty.string(), systemStart.c_str()},
      {"truncated file", truncated.string(), systemStart.c_str()},
      {"entry is a directory", dirEntry.string(), systemStart.c_str()},
      {"fat file", (fat / "zones").string(), "2024-05-01T00:00:00+04:00"},
      {"slim file", (slim / "zones").string(), "2024-05-01T00:00:00+04:00"},
  };
  for (const Case& c : cases) {
    RunOptions options;
    options.input = "{\"payload\":{\"year\":2024,\"month\":5}}";
    options.env = {{"ZONEINFO", c.zoneinfo}};
    const RunResult r = runTool(options);
    EXPECT_EQ(r.status, 0) << c.what;
    EXPECT_EQ(r.err, "") << c.what;
    EXPECT_EQ(at(at(report(r), "window"), "startISO").text, c.start) << c.what;
  }
}

}  // namespace
}  // namespace capacity::e2e

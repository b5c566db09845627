#include "records/json_reader.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace capacity::records {

static std::ostream& operator<<(std::ostream& os, DecodeOutcome o) {
  switch (o) {
    case DecodeOutcome::Decoded: return os << "Decoded";
    case DecodeOutcome::NoInput: return os << "NoInput";
    case DecodeOutcome::Failed: return os << "Failed";
  }
  return os << "?";
}

namespace {

constexpr DecodeOutcome kDecoded = DecodeOutcome::Decoded;
constexpr DecodeOutcome kNoInput = DecodeOutcome::NoInput;
constexpr DecodeOutcome kFailed = DecodeOutcome::Failed;

// Every field of the envelope as text (doubles by their bits, so -0 shows),
// for comparing two decodes of the same document.
std::string dump(const InputEnvelope& e) {
  std::ostringstream os;
  auto ints = [&](const std::vector<int64_t>& v) {
    os << '[';
    for (int64_t x : v) os << x << ',';
    os << ']';
  };
  auto roleCounts = [&](const std::vector<RoleCount>& v) {
    os << '[';
    for (const RoleCount& r : v) os << r.RoleID << ':' << r.Count << ',';
    os << ']';
  };
  const Payload& p = e.Payload;
  os << e.UserID << '|' << p.DepartmentID << '|' << p.Year << '|' << p.Month << "|users";
  for (const User& u : p.Users) {
    os << '{' << u.UserID << ',' << u.Name << ',';
    ints(u.Roles);
    os << ',' << std::bit_cast<uint64_t>(u.RequiredHoursPerWeek) << '}';
  }
  os << "|templates";
  for (const ShiftTemplate& t : p.ShiftTemplates) {
    os << '{' << t.ZstID << ',' << t.ZstName << ',' << t.ZstStartTime << ',' << t.ZstEndTime << ','
       << t.ZstDayMask << ',' << t.ZstMinWorkers << ',' << t.ZstMaxWorkers << ','
       << t.ZstHolidayMode << ',' << t.ZstPriority << ','
       << (t.ZstParentTemplateID ? std::to_string(*t.ZstParentTemplateID) : "absent") << ',';
    ints(t.HolidayIds);
    ints(t.DepartmentIds);
    roleCounts(t.MustHaveRoles);
    roleCounts(t.NiceToHaveRoles);
    os << '}';
  }
  os << "|holidays";
  for (const Holiday& h : p.Holidays) {
    os << '{' << h.ID << ',' << h.CalculationType << ',' << h.Month << ',' << h.Day << ','
       << h.EasterOffset << '}';
  }
  return os.str();
}

enum class AtEnd { EndOfInput, MustNotBeAsked };

// Serves `doc` in pieces of `chunk` bytes. Past the end it reports the end of
// input, or (MustNotBeAsked) fails the test and reports a read error, as a
// pipe whose writer stays open would leave the reader waiting.
ByteSource pieces(std::string doc, size_t chunk, AtEnd atEnd = AtEnd::EndOfInput) {
  auto offset = std::make_shared<size_t>(0);
  return [doc = std::move(doc), chunk, atEnd, offset](char* buf, size_t n) -> ssize_t {
    if (*offset == doc.size()) {
      if (atEnd == AtEnd::EndOfInput) return 0;
      ADD_FAILURE() << "asked for input after the value was complete: " << doc;
      return -1;
    }
    size_t take = std::min({chunk, n, doc.size() - *offset});
    std::copy_n(doc.data() + *offset, take, buf);
    *offset += take;
    return static_cast<ssize_t>(take);
  };
}

struct Decoding {
  DecodeOutcome outcome;
  InputEnvelope env;
};

// Decodes from memory, and checks that reading the same bytes in pieces of
// 1 and 3 bytes (so that every token is cut somewhere) gives the same result.
Decoding decode(const std::string& doc) {
  Decoding d;
  d.outcome = decodeEnvelopeFromBytes(doc, d.env);
  for (size_t chunk : {1, 3}) {
    InputEnvelope env;
    const DecodeOutcome o = decodeEnvelope(pieces(doc, chunk), env);
    EXPECT_EQ(o, d.outcome) << "in pieces of " << chunk << ": " << doc;
    if (o == kDecoded && d.outcome == kDecoded) {
      EXPECT_EQ(dump(env), dump(d.env)) << "in pieces of " << chunk << ": " << doc;
    }
  }
  return d;
}

DecodeOutcome outcomeOf(const std::string& doc) { return decode(doc).outcome; }

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(JsonReader, OutcomeDependsOnTheFirstValue) {
  struct Case {
    std::string doc;
    DecodeOutcome outcome;
  } cases[] = {
      {"", kNoInput},
      {" \t\r\n  \n", kNoInput},
      {"{}", kDecoded},
      {"\r\n\t { } \n", kDecoded},
      {"null", kDecoded},
      {"  null  ", kDecoded},
      // Whatever follows the first value is never looked at.
      {"{} {} garbage [", kDecoded},
      {"{}]", kDecoded},
      {"null{", kDecoded},
      {"nullx", kDecoded},
      // Only an object or null may stand at the top.
      {"[]", kFailed},
      {"[{}]", kFailed},
      {"\"payload\"", kFailed},
      {"0", kFailed},
      {"-1", kFailed},
      {"true", kFailed},
      {"false", kFailed},
      // Only space, tab, line feed and carriage return may precede it.
      {"\xEF\xBB\xBF{}", kFailed},
      {"\f{}", kFailed},
      {"\v{}", kFailed},
      {"\xC2\xA0{}", kFailed},
      {"x{}", kFailed},
      {"}", kFailed},
      // Cut short after the value has started.
      {"{", kFailed},
      {"  {\"payload\"", kFailed},
      {"{\"payload\":", kFailed},
      {"{\"payload\":{\"year\":2024}", kFailed},
      {"{\"payload\":{\"year\":2024", kFailed},
      {"{\"payload\":{\"year\":\"20", kFailed},
      {"{\"x\":[1,2", kFailed},
      {"n", kFailed},
      {"nul", kFailed},
      {"Null", kFailed},
      {"nulL", kFailed},
  };
  for (const Case& c : cases) EXPECT_EQ(outcomeOf(c.doc), c.outcome) << c.doc;
}

TEST(JsonReader, NullAndEmptyInputLeaveTheEnvelopeAllZero) {
  for (const char* doc : {"", "  ", "null", "{}", "{\"payload\":null}", "{\"payload\":{}}"}) {
    const Decoding d = decode(doc);
    EXPECT_EQ(dump(d.env), dump(InputEnvelope{})) << doc;
  }
}

TEST(JsonReader, DecodesEveryFieldOfEveryRecord) {
  const std::string doc = R"({
    "user_id": 17,
    "payload": {
      "department_id": 3,
      "year": 2024,
      "month": 5,
      "users": [
        {"user_id": 1, "name": "Ann", "roles": [7, 9], "required_hours_per_week": 38.5},
        {"user_id": 2, "name": "Bo", "roles": [], "required_hours_per_week": 0}
      ],
      "shift_templates": [
        {
          "zst_id": 11, "zst_name": "Early", "zst_start_time": "06:00", "zst_end_time": "14:30",
          "zst_day_mask": 31, "zst_min_workers": 2, "zst_max_workers": 4,
          "zst_holiday_mode": true, "zst_priority": -1, "zst_parent_template_id": 10,
          "holiday_ids": [1, 2], "department_ids": [3],
          "zst_must_have_roles": [{"role_id": 7, "count": 2}],
          "zst_nice_to_have_roles": [{"role_id": 9, "count": 1}, {"role_id": 0, "count": -3}]
        }
      ],
      "holidays": [
        {"id": 1, "calculation_type": "fixed", "month": 12, "day": 25, "easter_offset": 0},
        {"id": 2, "calculation_type": "easter_relative", "month": 0, "day": 0, "easter_offset": -2}
      ]
    }
  })";
  const Decoding d = decode(doc);
  ASSERT_EQ(d.outcome, kDecoded);
  const Payload& p = d.env.Payload;
  EXPECT_EQ(d.env.UserID, 17);
  EXPECT_EQ(p.DepartmentID, 3);
  EXPECT_EQ(p.Year, 2024);
  EXPECT_EQ(p.Month, 5);
  ASSERT_EQ(p.Users.size(), 2u);
  EXPECT_EQ(p.Users[0].UserID, 1);
  EXPECT_EQ(p.Users[0].Name, "Ann");
  EXPECT_EQ(p.Users[0].Roles, (std::vector<int64_t>{7, 9}));
  EXPECT_EQ(p.Users[0].RequiredHoursPerWeek, 38.5);
  EXPECT_EQ(p.Users[1].Name, "Bo");
  EXPECT_TRUE(p.Users[1].Roles.empty());
  ASSERT_EQ(p.ShiftTemplates.size(), 1u);
  const ShiftTemplate& t = p.ShiftTemplates[0];
  EXPECT_EQ(t.ZstID, 11);
  EXPECT_EQ(t.ZstName, "Early");
  EXPECT_EQ(t.ZstStartTime, "06:00");
  EXPECT_EQ(t.ZstEndTime, "14:30");
  EXPECT_EQ(t.ZstDayMask, 31);
  EXPECT_EQ(t.ZstMinWorkers, 2);
  EXPECT_EQ(t.ZstMaxWorkers, 4);
  EXPECT_TRUE(t.ZstHolidayMode);
  EXPECT_EQ(t.ZstPriority, -1);
  EXPECT_EQ(t.ZstParentTemplateID, std::optional<int64_t>(10));
  EXPECT_EQ(t.HolidayIds, (std::vector<int64_t>{1, 2}));
  EXPECT_EQ(t.DepartmentIds, (std::vector<int64_t>{3}));
  ASSERT_EQ(t.MustHaveRoles.size(), 1u);
  EXPECT_EQ(t.MustHaveRoles[0].RoleID, 7);
  EXPECT_EQ(t.MustHaveRoles[0].Count, 2);
  ASSERT_EQ(t.NiceToHaveRoles.size(), 2u);
  EXPECT_EQ(t.NiceToHaveRoles[1].RoleID, 0);
  EXPECT_EQ(t.NiceToHaveRoles[1].Count, -3);
  ASSERT_EQ(p.Holidays.size(), 2u);
  EXPECT_EQ(p.Holidays[0].ID, 1);
  EXPECT_EQ(p.Holidays[0].CalculationType, "fixed");
  EXPECT_EQ(p.Holidays[0].Month, 12);
  EXPECT_EQ(p.Holidays[0].Day, 25);
  EXPECT_EQ(p.Holidays[1].CalculationType, "easter_relative");
  EXPECT_EQ(p.Holidays[1].EasterOffset, -2);
}

TEST(JsonReader, SyntaxErrorsAnywhereInTheFirstValueFail) {
  const char* docs[] = {
      // structure
      R"({"payload" {}})",
      R"({"payload":{},})",
      R"({,})",
      R"({"a":1 "b":2})",
      R"({'a':1})",
      R"({a:1})",
      R"({1:2})",
      R"({"x":[1,2,]})",
      R"({"x":[,1]})",
      R"({"x":[1 2]})",
      R"({"x":{"a" 1}})",
      R"({"x":{"a":1,}})",
      R"({"x":{"a":1]})",
      R"({"x":[1}})",
      R"({"payload":{"users":[{"name":"a"},]}})",
      R"({"payload":{"users":[{"roles":[1,]}]}})",
      // numbers
      R"({"x":01})",
      R"({"x":-01})",
      R"({"x":1.})",
      R"({"x":.5})",
      R"({"x":-})",
      R"({"x":+1})",
      R"({"x":1e})",
      R"({"x":1e+})",
      R"({"x":1.5e3.2})",
      R"({"x":0x10})",
      R"({"x":NaN})",
      R"({"x":Infinity})",
      R"({"payload":{"year":-})",
      R"({"payload":{"users":[{"required_hours_per_week":1.e5}]}})",
      // literals
      R"({"x":tru})",
      R"({"x":nul})",
      R"({"x":nulll})",
      R"({"x":True})",
      R"({"x":falsey})",
      R"({"payload":{"shift_templates":[{"zst_holiday_mode":ture}]}})",
      // strings
      "{\"x\":\"tab\there\"}",
      "{\"x\":\"line\nbreak\"}",
      "{\"x\":\"\x01\"}",
      "{\"x\":\"\x1f\"}",
      R"({"x":"\x41"})",
      R"({"x":"\U0041"})",
      R"({"x":"\u00G1"})",
      R"({"x":"\u00e"})",
      R"({"x":"\uD83D\u12"})",
      R"({"x":"abc})",
      "{\"payload\":{\"users\":[{\"name\":\"a\x0b\"}]}}",
      "{\"pay\nload\":1}",
      // a wrong type first does not excuse a later syntax error
      R"({"payload":{"year":"2024"} ,])",
      R"({"payload":{"year":1.5}, "x":[1,,2]})",
  };
  for (const char* doc : docs) EXPECT_EQ(outcomeOf(doc), kFailed) << doc;
}

TEST(JsonReader, FailuresSayWhatFailedAndWhere) {
  using json::ErrorKind;
  using json::Expected;
  struct Case {
    const char* what;
    std::string doc;
    ErrorKind kind;
    Expected expected;
    uint64_t offset;
  } cases[] = {
      {"an array at the top", " [1]", ErrorKind::WrongType, Expected::ObjectOrNull, 1},
      {"a number at the top", "7", ErrorKind::WrongType, Expected::ObjectOrNull, 0},
      {"a byte-order mark before the document", "\xEF\xBB\xBF{}", ErrorKind::ExpectedValue,
       Expected::ObjectOrNull, 0},
      {"a quoted year", R"({"payload":{"year":"2024"}})", ErrorKind::WrongType, Expected::Integer,
       19},
      {"a year with a fraction", R"({"payload":{"year":2.0}})", ErrorKind::NotAnInteger,
       Expected::None, 19},
      {"hours beyond the double range", R"({"payload":{"users":[{"required_hours_per_week":1e400}]}})",
       ErrorKind::NumberOutOfRange, Expected::None, 48},
      {"a text for the holiday mode", R"({"payload":{"shift_templates":[{"zst_holiday_mode":"yes"}]}})",
       ErrorKind::WrongType, Expected::Bool, 51},
      {"a number for a name", R"({"payload":{"users":[{"name":5}]}})", ErrorKind::WrongType,
       Expected::Text, 29},
      {"an object for the users", R"({"payload":{"users":{}}})", ErrorKind::WrongType,
       Expected::Array, 20},
      {"an array for the payload", R"({"PAYLOAD":[1]})", ErrorKind::WrongType, Expected::Object,
       11},
      {"a string for a role", R"({"payload":{"users":[{"roles":[1,"2"]}]}})",
       ErrorKind::WrongType, Expected::Integer, 33},
      {"a document cut inside the users", R"({"payload":{"users":[{"roles":[1])",
       ErrorKind::EndOfInput, Expected::None, 33},
  };
  for (const Case& c : cases) {
    for (Keep keep : {Keep::AllFields, Keep::AssessedOnly}) {
      InputEnvelope env;
      json::Error e;
      ASSERT_EQ(decodeEnvelopeFromBytes(c.doc, env, keep, &e), kFailed) << c.what;
      EXPECT_EQ(e.kind, c.kind) << c.what;
      EXPECT_EQ(e.expected, c.expected) << c.what;
      EXPECT_EQ(e.offset, c.offset) << c.what;
      json::Error streamed;
      ASSERT_EQ(decodeEnvelope(pieces(c.doc, 2), env, keep, &streamed), kFailed) << c.what;
      EXPECT_EQ(streamed.kind, c.kind) << c.what << " in pieces";
      EXPECT_EQ(streamed.offset, c.offset) << c.what << " in pieces";
    }
  }
}

TEST(JsonReader, UnknownKeysAreSkippedWithValuesOfAnyTypeAtEveryLevel) {
  const std::string doc = R"({
    "extra": {"deep": [1, -0.5e+3, "s\"\\\u00e9", true, false, null, {"a": [{}, []]}]},
    "payload": {
      "note": "hello \ud83d\ude00 \ud800",
      "year": 2024,
      "flags": [true, null, 1e999, -1e-999, 12345678901234567890123],
      "users": [{"name": "Ann", "nickname": {"x": [[[]]]}, "roles": [4]}],
      "shift_templates": [{"zst_id": 5, "zst_color": "red",
                           "zst_must_have_roles": [{"role_id": 1, "count": 2, "note": null}]}],
      "holidays": [{"id": 9, "region": ["BY", "BW"]}]
    },
    "trailer": "\u0000"
  })";
  const Decoding d = decode(doc);
  ASSERT_EQ(d.outcome, kDecoded);
  const Payload& p = d.env.Payload;
  EXPECT_EQ(p.Year, 2024);
  ASSERT_EQ(p.Users.size(), 1u);
  EXPECT_EQ(p.Users[0].Name, "Ann");
  EXPECT_EQ(p.Users[0].Roles, std::vector<int64_t>{4});
  ASSERT_EQ(p.ShiftTemplates.size(), 1u);
  EXPECT_EQ(p.ShiftTemplates[0].ZstID, 5);
  ASSERT_EQ(p.ShiftTemplates[0].MustHaveRoles.size(), 1u);
  EXPECT_EQ(p.ShiftTemplates[0].MustHaveRoles[0].Count, 2);
  ASSERT_EQ(p.Holidays.size(), 1u);
  EXPECT_EQ(p.Holidays[0].ID, 9);

  // A skipped value may be as large as it likes; it is checked, not kept.
  const std::string big = "{\"blob\":\"" + std::string(300000, 'x') + "\",\"payload\":{\"year\":1}}";
  const Decoding b = decode(big);
  EXPECT_EQ(b.outcome, kDecoded);
  EXPECT_EQ(b.env.Payload.Year, 1);
}

TEST(JsonReader, NestingIsLimitedTo10000ArraysAndObjects) {
  auto arrays = [](int inner) {  // the top-level object is one level
    return "{\"x\":" + repeat("[", inner) + repeat("]", inner) + "}";
  };
  auto objects = [](int inner) {
    return "{\"x\":" + repeat("{\"a\":", inner) + "1" + repeat("}", inner) + "}";
  };
  auto underUsers = [](int inner) {  // envelope, payload, users list and user are four levels
    return "{\"payload\":{\"users\":[{\"x\":" + repeat("[", inner) + repeat("]", inner) + "}]}}";
  };
  EXPECT_EQ(outcomeOf(arrays(9999)), kDecoded);
  EXPECT_EQ(outcomeOf(arrays(10000)), kFailed);
  EXPECT_EQ(outcomeOf(objects(9999)), kDecoded);
  EXPECT_EQ(outcomeOf(objects(10000)), kFailed);
  EXPECT_EQ(outcomeOf(underUsers(9996)), kDecoded);
  EXPECT_EQ(outcomeOf(underUsers(9997)), kFailed);
  // Far deeper input fails without exhausting any stack.
  InputEnvelope env;
  EXPECT_EQ(decodeEnvelopeFromBytes("{\"x\":" + repeat("[", 1000000), env), kFailed);
}

TEST(JsonReader, KeysMatchFieldsIgnoringLetterCase) {
  // Unicode simple case folding: besides the ASCII letters only U+017F (long
  // s) folds onto s and U+212A (Kelvin sign) onto k.
  struct Case {
    std::string key;
    bool selectsDayMask;
  } cases[] = {
      {"zst_day_mask", true},
      {"ZST_DAY_MASK", true},
      {"Zst_Day_Mask", true},
      {"z\\u0073t_day_ma\\u0053k", true},
      {"z\xC5\xBFt_day_ma\xC5\xBFk", true},           // U+017F raw
      {"zst_day_mas\\u212A", true},                    // U+212A escaped
      {"zst_day_mas\xE2\x84\xAA", true},               // U+212A raw
      {"ZST_DAY_MA\\u017f\\u212a", true},
      {"zst_day_mask ", false},
      {" zst_day_mask", false},
      {"zst-day-mask", false},
      {"zst_day_masks", false},
      {"zst_day_ma\xC5\x9Fk", false},                  // U+015F s with cedilla
      {"zst_day_mas\xC4\xB8", false},                  // U+0138 kra
      {"zst_day_mas\xEF\xBC\xAB", false},              // U+FF2B fullwidth K
      {"zst_day_mask\\u0000", false},
      {"zst_day_ma\xC5" "k", false},                   // invalid UTF-8
      {"zst_day_mas\\ud835\\udc24", false},            // U+1D424 mathematical k
  };
  for (const Case& c : cases) {
    const Decoding d =
        decode("{\"payload\":{\"shift_templates\":[{\"" + c.key + "\":31}]}}");
    ASSERT_EQ(d.outcome, kDecoded) << c.key;
    EXPECT_EQ(d.env.Payload.ShiftTemplates.at(0).ZstDayMask, c.selectsDayMask ? 31 : 0) << c.key;
  }
  // Dotted and dotless i are no case variants of i.
  for (const char* key : {"ID", "Id", "\\u0130D", "\\u0131d", "\xC4\xB1" "d"}) {
    const Decoding d = decode(std::string("{\"payload\":{\"holidays\":[{\"") + key + "\":7}]}}");
    ASSERT_EQ(d.outcome, kDecoded) << key;
    const bool ascii = key[0] == 'I';
    EXPECT_EQ(d.env.Payload.Holidays.at(0).ID, ascii ? 7 : 0) << key;
  }
  // Keys longer than any field key select nothing but are read in full.
  const Decoding longKey = decode("{\"payload\":{\"" + std::string(500, 'y') + "\":1,\"year\":3}}");
  EXPECT_EQ(longKey.env.Payload.Year, 3);
}

TEST(JsonReader, KeysOfOneFieldInSeveralCasesDecodeInDocumentOrder) {
  EXPECT_EQ(decode(R"({"payload":{"Year":2022,"YEAR":2023,"year":2024}})").env.Payload.Year, 2024);
  EXPECT_EQ(decode(R"({"payload":{"year":2024,"YEAR":2023}})").env.Payload.Year, 2023);
  const Decoding d = decode(R"({"PAYLOAD":{"month":4},"Payload":{"Year":2024}})");
  EXPECT_EQ(d.env.Payload.Month, 4);
  EXPECT_EQ(d.env.Payload.Year, 2024);
}

TEST(JsonReader, IntegerFieldsTakeOnlyWholeNumbersInRange) {
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  struct Case {
    std::string value;
    std::optional<int64_t> year;  // nullopt: the decode fails
  } cases[] = {
      {"0", 0},
      {"-0", 0},
      {"2024", 2024},
      {"-42", -42},
      {"9223372036854775807", kMax},
      {"-9223372036854775808", kMin},
      {"null", 0},
      {"9223372036854775808", std::nullopt},
      {"-9223372036854775809", std::nullopt},
      {"18446744073709551615", std::nullopt},
      {"18446744073709551616", std::nullopt},
      {"123456789012345678901234567890", std::nullopt},
      {"2.0", std::nullopt},
      {"2.5", std::nullopt},
      {"2e3", std::nullopt},
      {"2E3", std::nullopt},
      {"0e0", std::nullopt},
      {"-0.0", std::nullopt},
      {"\"2024\"", std::nullopt},
      {"true", std::nullopt},
      {"[2024]", std::nullopt},
      {"{}", std::nullopt},
      {"05", std::nullopt},
      {"+5", std::nullopt},
      {"- 5", std::nullopt},
  };
  for (const Case& c : cases) {
    const Decoding d = decode("{\"payload\":{\"year\":" + c.value + ",\"month\":1}}");
    if (!c.year) {
      EXPECT_EQ(d.outcome, kFailed) << c.value;
      continue;
    }
    ASSERT_EQ(d.outcome, kDecoded) << c.value;
    EXPECT_EQ(d.env.Payload.Year, *c.year) << c.value;
  }
}

TEST(JsonReader, WeeklyHoursTakeAnyNumberCorrectlyRounded) {
  const double kMaxDouble = std::numeric_limits<double>::max();
  const double kTiniest = std::numeric_limits<double>::denorm_min();
  struct Case {
    std::string value;
    std::optional<double> hours;  // nullopt: the decode fails
  } cases[] = {
      {"37.5", 37.5},
      {"3.75e1", 37.5},
      {"375E-1", 37.5},
      {"0.375e+2", 37.5},
      {"40", 40},
      {"0.1", 0.1},
      {"0", 0.0},
      {"-0", -0.0},
      {"-0.0", -0.0},
      {"-2.5", -2.5},
      {"null", 0.0},
      {"123456789012345678901234567890", 1.2345678901234568e29},
      {"1.7976931348623157e308", kMaxDouble},
      {"1.7976931348623158e308", kMaxDouble},
      {"1.7976931348623159e308", std::nullopt},  // rounds beyond the largest double
      {"1e400", std::nullopt},
      {"-1e400", std::nullopt},
      {"1e99999999999999999999999", std::nullopt},
      {"1e-400", 0.0},
      {"-1e-400", -0.0},
      {"1e-99999999999999999999999", 0.0},
      {"0e99999999999999999999999", 0.0},
      {"4.9406564584124654e-324", kTiniest},
      {"2.4703282292062328e-324", kTiniest},  // just above half the tiniest
      {"2.4703282292062327e-324", 0.0},       // just below it
      {"2.2250738585072011e-308", 2.2250738585072011e-308},
      // 2^53 + 1 lies halfway between two doubles: ties to even, unless any
      // digit after it, however far out, tips the balance.
      {"9007199254740993", 9007199254740992.0},
      {"9007199254740993." + std::string(1000, '0') + "1", 9007199254740994.0},
      {"0." + std::string(1000, '0') + "1e1001", 1.0},
      {"1" + std::string(400, '0') + "e-400", 1.0},
      {"\"37.5\"", std::nullopt},
      {"true", std::nullopt},
      {"[37.5]", std::nullopt},
  };
  for (const Case& c : cases) {
    const Decoding d =
        decode("{\"payload\":{\"users\":[{\"required_hours_per_week\":" + c.value + "}]}}");
    if (!c.hours) {
      EXPECT_EQ(d.outcome, kFailed) << c.value.substr(0, 40);
      continue;
    }
    ASSERT_EQ(d.outcome, kDecoded) << c.value.substr(0, 40);
    const double got = d.env.Payload.Users.at(0).RequiredHoursPerWeek;
    EXPECT_EQ(std::bit_cast<uint64_t>(got), std::bit_cast<uint64_t>(*c.hours))
        << c.value.substr(0, 40) << " gave " << got;
  }
}

TEST(JsonReader, TextsResolveEscapesAndReplaceInvalidUtf8) {
  const std::string fffd = "\xEF\xBF\xBD";
  struct Case {
    std::string literal;              // the JSON string, quotes included
    std::optional<std::string> text;  // nullopt: the decode fails
  } cases[] = {
      {R"("plain")", "plain"},
      {R"("")", ""},
      {R"("  Mixed Case  ")", "  Mixed Case  "},
      {R"("\" \\ \/ \b \f \n \r \t")", "\" \\ / \b \f \n \r \t"},
      {R"("\u0041\u00e9\u20AC")", "A\xC3\xA9\xE2\x82\xAC"},
      {R"("\u0000")", std::string(1, '\0')},
      {"\"<&>\x7F\"", "<&>\x7F"},
      {"\"caf\xC3\xA9 \xE2\x86\x92 \xF0\x9F\x98\x80\"", "caf\xC3\xA9 \xE2\x86\x92 \xF0\x9F\x98\x80"},
      // surrogate escapes
      {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
      {R"("\uD800\uDC00")", "\xF0\x90\x80\x80"},
      {R"("\uDBFF\uDFFF")", "\xF4\x8F\xBF\xBF"},
      {R"("\uD83D")", fffd},
      {R"("\uDC00")", fffd},
      {R"("\uDBFF")", fffd},
      {R"("\uDE00")", fffd},
      {R"("\uDE00\uD83D")", fffd + fffd},
      {R"("\uD83Dx")", fffd + "x"},
      {R"("\uD83D\n")", fffd + "\n"},
      {R"("\uD83D\u0041")", fffd + "A"},
      {R"("\uD83D\uD83D\uDE00")", fffd + "\xF0\x9F\x98\x80"},
      // each byte outside a valid sequence becomes one U+FFFD
      {"\"a\xE2\x82" "b\"", "a" + fffd + fffd + "b"},
      {"\"\xC0\xAF\"", fffd + fffd},                     // overlong
      {"\"\xE0\x80\xAF\"", fffd + fffd + fffd},          // overlong
      {"\"\xED\xA0\x80\"", fffd + fffd + fffd},          // encoded surrogate
      {"\"\xF4\x90\x80\x80\"", fffd + fffd + fffd + fffd},  // above U+10FFFF
      {"\"\xFF\xFE\"", fffd + fffd},
      {"\"\x80\"", fffd},
      {"\"\xF0\x9F\x98\"", fffd + fffd + fffd},          // cut short by the quote
      {"\"\xC3\"", fffd},
      // failures
      {"\"tab\there\"", std::nullopt},
      {"\"\x1F\"", std::nullopt},
      {R"("\a")", std::nullopt},
      {R"("\u12")", std::nullopt},
      {R"("\uD83D\u")", std::nullopt},
      {R"("\")", std::nullopt},
      {"5", std::nullopt},
      {"true", std::nullopt},
      {"[\"a\"]", std::nullopt},
  };
  for (const Case& c : cases) {
    const Decoding d = decode("{\"payload\":{\"shift_templates\":[{\"zst_name\":" + c.literal + "}]}}");
    if (!c.text) {
      EXPECT_EQ(d.outcome, kFailed) << c.literal;
      continue;
    }
    ASSERT_EQ(d.outcome, kDecoded) << c.literal;
    EXPECT_EQ(d.env.Payload.ShiftTemplates.at(0).ZstName, *c.text) << c.literal;
  }
}

TEST(JsonReader, ValuesOfTheWrongTypeFail) {
  const char* docs[] = {
      R"({"user_id":"1"})",
      R"({"payload":5})",
      R"({"payload":[]})",
      R"({"payload":"x"})",
      R"({"payload":true})",
      R"({"payload":{"month":false}})",
      R"({"payload":{"users":{}}})",
      R"({"payload":{"users":"x"}})",
      R"({"payload":{"users":[5]}})",
      R"({"payload":{"users":[[]]}})",
      R"({"payload":{"users":[true]}})",
      R"({"payload":{"users":[{"name":5}]}})",
      R"({"payload":{"users":[{"name":false}]}})",
      R"({"payload":{"users":[{"name":["a"]}]}})",
      R"({"payload":{"users":[{"roles":5}]}})",
      R"({"payload":{"users":[{"roles":{}}]}})",
      R"({"payload":{"users":[{"roles":["1"]}]}})",
      R"({"payload":{"users":[{"roles":[[1]]}]}})",
      R"({"payload":{"users":[{"roles":[1.5]}]}})",
      R"({"payload":{"users":[{"required_hours_per_week":false}]}})",
      R"({"payload":{"shift_templates":[{"zst_holiday_mode":1}]}})",
      R"({"payload":{"shift_templates":[{"zst_holiday_mode":"true"}]}})",
      R"({"payload":{"shift_templates":[{"zst_holiday_mode":[]}]}})",
      R"({"payload":{"shift_templates":[{"zst_parent_template_id":"3"}]}})",
      R"({"payload":{"shift_templates":[{"zst_parent_template_id":3.5}]}})",
      R"({"payload":{"shift_templates":[{"zst_parent_template_id":true}]}})",
      R"({"payload":{"shift_templates":[{"zst_must_have_roles":[1]}]}})",
      R"({"payload":{"shift_templates":[{"zst_nice_to_have_roles":{"role_id":1}}]}})",
      R"({"payload":{"shift_templates":[{"holiday_ids":[null,"2"]}]}})",
      R"({"payload":{"holidays":[{"calculation_type":1}]}})",
      R"({"payload":{"holidays":[{"easter_offset":-1e0}]}})",
  };
  for (const char* doc : docs) EXPECT_EQ(outcomeOf(doc), kFailed) << doc;
}

TEST(JsonReader, NullLeavesScalarsAndEmptiesLists) {
  const Decoding d = decode(R"({"user_id":5,"user_id":null,"payload":{
      "year":2024,"year":null,"month":null,
      "users":null,
      "holidays":[{"id":1}],"holidays":null,
      "shift_templates":[{"zst_name":"a","zst_name":null,"zst_holiday_mode":true,
                          "zst_holiday_mode":null,"zst_id":3,"zst_id":null,
                          "holiday_ids":[1,2],"holiday_ids":null,
                          "zst_parent_template_id":4,"zst_parent_template_id":null}]},
    "payload":null})");
  ASSERT_EQ(d.outcome, kDecoded);
  const Payload& p = d.env.Payload;
  EXPECT_EQ(d.env.UserID, 5);
  EXPECT_EQ(p.Year, 2024);
  EXPECT_EQ(p.Month, 0);
  EXPECT_TRUE(p.Users.empty());
  EXPECT_TRUE(p.Holidays.empty());
  ASSERT_EQ(p.ShiftTemplates.size(), 1u);
  const ShiftTemplate& t = p.ShiftTemplates[0];
  EXPECT_EQ(t.ZstName, "a");
  EXPECT_TRUE(t.ZstHolidayMode);
  EXPECT_EQ(t.ZstID, 3);
  EXPECT_TRUE(t.HolidayIds.empty());
  EXPECT_FALSE(t.ZstParentTemplateID.has_value());
}

TEST(JsonReader, ParentTemplateIdIsAbsentUnlessANumberIsLast) {
  struct Case {
    const char* members;
    std::optional<int64_t> parent;
  } cases[] = {
      {R"("zst_id":1)", std::nullopt},
      {R"("zst_parent_template_id":null)", std::nullopt},
      {R"("zst_parent_template_id":0)", 0},
      {R"("zst_parent_template_id":-7)", -7},
      {R"("zst_parent_template_id":4,"zst_parent_template_id":null)", std::nullopt},
      {R"("zst_parent_template_id":null,"zst_parent_template_id":5)", 5},
      {R"("zst_parent_template_id":4,"ZST_PARENT_TEMPLATE_ID":6)", 6},
  };
  for (const Case& c : cases) {
    const Decoding d =
        decode(std::string("{\"payload\":{\"shift_templates\":[{") + c.members + "}]}}");
    ASSERT_EQ(d.outcome, kDecoded) << c.members;
    EXPECT_EQ(d.env.Payload.ShiftTemplates.at(0).ZstParentTemplateID, c.parent) << c.members;
  }
}

TEST(JsonReader, LaterListsAndObjectsDecodeOverEarlierOnes) {
  // A later list sets the length; each element is decoded over the earlier
  // element at its place, so members it leaves out keep their values.
  Decoding d = decode(R"({"payload":{
      "users":[{"name":"a","roles":[1,2],"required_hours_per_week":10},{"name":"b"}],
      "users":[{"roles":[3]}]}})");
  ASSERT_EQ(d.outcome, kDecoded);
  ASSERT_EQ(d.env.Payload.Users.size(), 1u);
  EXPECT_EQ(d.env.Payload.Users[0].Name, "a");
  EXPECT_EQ(d.env.Payload.Users[0].Roles, std::vector<int64_t>{3});
  EXPECT_EQ(d.env.Payload.Users[0].RequiredHoursPerWeek, 10);

  d = decode(R"({"payload":{"holidays":[{"id":1,"month":5}],
                            "holidays":[{"day":9},{"id":2}]}})");
  ASSERT_EQ(d.env.Payload.Holidays.size(), 2u);
  EXPECT_EQ(d.env.Payload.Holidays[0].ID, 1);
  EXPECT_EQ(d.env.Payload.Holidays[0].Month, 5);
  EXPECT_EQ(d.env.Payload.Holidays[0].Day, 9);
  EXPECT_EQ(d.env.Payload.Holidays[1].ID, 2);
  EXPECT_EQ(d.env.Payload.Holidays[1].Month, 0);

  d = decode(R"({"payload":{"shift_templates":[{
      "zst_must_have_roles":[{"role_id":1,"count":2}],
      "zst_must_have_roles":[{"count":5}]}]}})");
  ASSERT_EQ(d.env.Payload.ShiftTemplates.at(0).MustHaveRoles.size(), 1u);
  EXPECT_EQ(d.env.Payload.ShiftTemplates[0].MustHaveRoles[0].RoleID, 1);
  EXPECT_EQ(d.env.Payload.ShiftTemplates[0].MustHaveRoles[0].Count, 5);

  d = decode(R"({"payload":{"year":2024,"month":4},"payload":{"month":5}})");
  EXPECT_EQ(d.env.Payload.Year, 2024);
  EXPECT_EQ(d.env.Payload.Month, 5);

  // An empty later list empties; a list that grows again starts its new
  // elements at zero, not at what a shorter list in between dropped.
  d = decode(R"({"payload":{"users":[{"roles":[1,2,3]}],"users":[{"roles":[]}]}})");
  EXPECT_TRUE(d.env.Payload.Users.at(0).Roles.empty());
  d = decode(R"({"payload":{"users":[{"roles":[1,2,3]}],"users":[{"roles":[9]}],
                            "users":[{"roles":[null,null]}]}})");
  EXPECT_EQ(d.env.Payload.Users.at(0).Roles, (std::vector<int64_t>{9, 0}));
}

TEST(JsonReader, StopsReadingOnceTheFirstValueIsComplete) {
  const char* docs[] = {
      "{}",
      " \n{ }",
      "null",
      R"({"payload":{"year":2024,"users":[{"name":"x\u00e9","roles":[1,22]}]}})",
      R"({"x":[1,-2.5e3,{"b":"\ud83d\ude00"},true,null],"payload":{"month":12}})",
  };
  for (const char* doc : docs) {
    for (size_t chunk = 1; chunk <= 4; ++chunk) {
      InputEnvelope env;
      EXPECT_EQ(decodeEnvelope(pieces(doc, chunk, AtEnd::MustNotBeAsked), env), kDecoded)
          << doc << " in pieces of " << chunk;
    }
  }
  // The same holds when more text is already waiting after the value.
  InputEnvelope env;
  EXPECT_EQ(decodeEnvelope(pieces("{\"payload\":{\"year\":7}} {\"payload\":{\"year\":8}}", 64,
                                  AtEnd::MustNotBeAsked),
                           env),
            kDecoded);
  EXPECT_EQ(env.Payload.Year, 7);
}

TEST(JsonReader, ReadErrorsFail) {
  auto failingAfter = [](std::string prefix) {
    auto served = std::make_shared<bool>(false);
    return ByteSource([prefix = std::move(prefix), served](char* buf, size_t n) -> ssize_t {
      if (*served || prefix.empty()) return -1;
      *served = true;
      const size_t take = std::min(n, prefix.size());
      std::copy_n(prefix.data(), take, buf);
      return static_cast<ssize_t>(take);
    });
  };
  for (const char* prefix : {"", "  \n", "{\"payload\":", "nu"}) {
    InputEnvelope env;
    EXPECT_EQ(decodeEnvelope(failingAfter(prefix), env), kFailed) << prefix;
  }
}

// A source over a file descriptor, read(2) as it is.
ByteSource fdSource(int fd) {
  return [fd](char* buf, size_t n) { return ::read(fd, buf, n); };
}

TEST(JsonReader, ReadsFileDescriptorsInChunks) {
  // A pipe whose writer stays open: the value is there, nothing more comes.
  // The read end does not block, so asking for more shows up as a read error.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(fcntl(fds[0], F_SETFL, O_NONBLOCK), 0);
  const std::string doc = R"({"payload":{"year":2024,"month":5}})";
  ASSERT_EQ(write(fds[1], doc.data(), doc.size()), static_cast<ssize_t>(doc.size()));
  InputEnvelope env;
  EXPECT_EQ(decodeEnvelope(fdSource(fds[0]), env), kDecoded);
  EXPECT_EQ(env.Payload.Month, 5);
  close(fds[0]);
  close(fds[1]);

  // A file far larger than one chunk.
  FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  std::string big = "{\"skip\":\"" + std::string(200000, 'z') + "\",\"payload\":{\"users\":[";
  for (int i = 0; i < 20000; ++i) {
    big += (i ? "," : "") + std::string("{\"name\":\"caf\xC3\xA9\",\"roles\":[") +
           std::to_string(i) + "]}";
  }
  big += "]}}";
  ASSERT_EQ(std::fwrite(big.data(), 1, big.size(), file), big.size());
  ASSERT_EQ(std::fflush(file), 0);
  ASSERT_EQ(lseek(fileno(file), 0, SEEK_SET), 0);
  InputEnvelope fromFile;
  EXPECT_EQ(decodeEnvelope(fdSource(fileno(file)), fromFile), kDecoded);
  ASSERT_EQ(fromFile.Payload.Users.size(), 20000u);
  EXPECT_EQ(fromFile.Payload.Users[19999].Roles, std::vector<int64_t>{19999});
  EXPECT_EQ(fromFile.Payload.Users[12345].Name, "caf\xC3\xA9");
  std::fclose(file);

  // read(2) fails: the error says so, with the errno it left.
  InputEnvelope none;
  json::Error error;
  EXPECT_EQ(decodeEnvelope(fdSource(-1), none, Keep::AllFields, &error), kFailed);
  EXPECT_EQ(error.kind, json::ErrorKind::ReadError);
  EXPECT_EQ(error.readErrno, EBADF);
}

TEST(JsonReader, AReadErrorCarriesTheErrnoOfTheFailedReadWhateverComesAfter) {
  // The source fails with EIO after a prefix; errno is changed afterwards, as
  // any later call may do: the error keeps what the read left.
  auto served = std::make_shared<bool>(false);
  const ByteSource source = [served](char* buf, size_t) -> ssize_t {
    if (*served) {
      errno = EIO;
      return -1;
    }
    *served = true;
    std::copy_n("{\"payload\":", 11, buf);
    return 11;
  };
  InputEnvelope env;
  json::Error error;
  ASSERT_EQ(decodeEnvelope(source, env, Keep::AllFields, &error), kFailed);
  errno = ENOENT;
  EXPECT_EQ(error.kind, json::ErrorKind::ReadError);
  EXPECT_EQ(error.offset, 11u);
  EXPECT_EQ(error.readErrno, EIO);

  // The end of the input is no read error and carries no errno.
  json::Error ended;
  ASSERT_EQ(decodeEnvelopeFromBytes("{\"payload\":", env, Keep::AllFields, &ended), kFailed);
  EXPECT_EQ(ended.kind, json::ErrorKind::EndOfInput);
  EXPECT_EQ(ended.readErrno, 0);
}

// What a decode keeps when only the assessed fields are asked for: the users
// (from Users and the roster, in order) as roles and hours, the rest of the
// envelope without the fields the assessment never reads.
std::string assessedDump(const InputEnvelope& e) {
  InputEnvelope copy = e;
  Payload& p = copy.Payload;
  std::vector<User> users;
  for (const User& u : p.Users) users.push_back({0, "", u.Roles, u.RequiredHoursPerWeek});
  for (size_t i = 0; i < rosterSize(p.Roster); ++i) {
    User u;
    const std::span<const int64_t> roles = rolesOf(p.Roster, i);
    u.Roles.assign(roles.begin(), roles.end());
    u.RequiredHoursPerWeek = p.Roster.hours[i];
    users.push_back(u);
  }
  p.Users = users;
  copy.UserID = 0;
  p.DepartmentID = 0;
  for (ShiftTemplate& t : p.ShiftTemplates) {
    t.ZstMaxWorkers = 0;
    t.ZstPriority = 0;
    t.DepartmentIds.clear();
  }
  return dump(copy);
}

TEST(JsonReader, NullListElementsAreAllZeroRecordsAndKeepEarlierNumbers) {
  // Each document decodes like the plain one beside it, keeping every field
  // and keeping only the assessed ones (where the first "users" list goes to
  // the roster and a later one is decoded over it).
  struct Case {
    const char* what;
    std::string doc;
    std::string sameAs;
  } cases[] = {
      {"a null user over an earlier user is a user with no roles and no hours",
       R"({"payload":{"users":[{"name":"a","roles":[7],"required_hours_per_week":10},)"
       R"({"name":"b","roles":[7],"required_hours_per_week":20}],"users":[{"roles":[7]},null]}})",
       R"({"payload":{"users":[{"name":"a","roles":[7],"required_hours_per_week":10},{}]}})"},
      {"a null template over an earlier template is an all-zero template",
       R"({"payload":{"shift_templates":[{"zst_id":1,"zst_name":"x","zst_start_time":"08:00",)"
       R"("zst_holiday_mode":true,"zst_parent_template_id":4,"holiday_ids":[1],)"
       R"("zst_must_have_roles":[{"role_id":1,"count":2}]},{"zst_id":2}],)"
       R"("shift_templates":[null,{"zst_name":"y"}]}})",
       R"({"payload":{"shift_templates":[{},{"zst_id":2,"zst_name":"y"}]}})"},
      {"a null holiday over an earlier holiday is an all-zero holiday",
       R"({"payload":{"holidays":[{"id":3,"calculation_type":"easter_relative","easter_offset":1}],)"
       R"("holidays":[null,{"id":4}]}})",
       R"({"payload":{"holidays":[{},{"id":4}]}})"},
      {"a null must-have entry over an earlier one is role 0 with count 0",
       R"({"payload":{"shift_templates":[{"zst_must_have_roles":[{"role_id":1,"count":2},)"
       R"({"role_id":2,"count":1}],"zst_must_have_roles":[null,{"count":5}]}]}})",
       R"({"payload":{"shift_templates":[{"zst_must_have_roles":[{},{"role_id":2,"count":5}]}]}})"},
      {"a null nice-to-have entry over an earlier one is role 0 with count 0",
       R"({"payload":{"shift_templates":[{"zst_nice_to_have_roles":[{"role_id":1,"count":2}]}],)"
       R"("shift_templates":[{"zst_nice_to_have_roles":[null]}]}})",
       R"({"payload":{"shift_templates":[{"zst_nice_to_have_roles":[{}]}]}})"},
      {"null elements of a fresh list are all-zero records",
       R"({"payload":{"users":[null,{"name":"b","roles":[1]}],)"
       R"("shift_templates":[{"zst_nice_to_have_roles":[null]}],"holidays":[null]}})",
       R"({"payload":{"users":[{},{"name":"b","roles":[1]}],)"
       R"("shift_templates":[{"zst_nice_to_have_roles":[{}]}],"holidays":[{}]}})"},
      {"a list after the null element's list decodes over the all-zero record",
       R"({"payload":{"users":[{"roles":[1],"required_hours_per_week":9}],"users":[null],)"
       R"("users":[{"name":"c"}]}})",
       R"({"payload":{"users":[{"name":"c"}]}})"},
      {"an object element over an earlier one keeps the members it leaves out",
       R"({"payload":{"holidays":[{"id":3,"month":5}],"holidays":[{"day":9}],)"
       R"("users":[{"name":"a","roles":[1,2],"required_hours_per_week":10}],"users":[{"roles":[3]}]}})",
       R"({"payload":{"holidays":[{"id":3,"month":5,"day":9}],)"
       R"("users":[{"name":"a","roles":[3],"required_hours_per_week":10}]}})"},
      {"a null role over an earlier role keeps the number",
       R"({"payload":{"users":[{"roles":[7,8]}],"users":[{"roles":[null,null,null]}]}})",
       R"({"payload":{"users":[{"roles":[7,8,0]}]}})"},
      {"a null role in a repeated roles key keeps the number",
       R"({"payload":{"users":[{"roles":[7,8],"roles":[null,9]}]}})",
       R"({"payload":{"users":[{"roles":[7,9]}]}})"},
      {"a null holiday id over an earlier id keeps the number",
       R"({"payload":{"shift_templates":[{"holiday_ids":[4,5]}],)"
       R"("shift_templates":[{"holiday_ids":[null,6,null]}]}})",
       R"({"payload":{"shift_templates":[{"holiday_ids":[4,6,0]}]}})"},
  };
  for (const Case& c : cases) {
    const Decoding d = decode(c.doc);
    const Decoding plain = decode(c.sameAs);
    ASSERT_EQ(d.outcome, kDecoded) << c.what;
    ASSERT_EQ(plain.outcome, kDecoded) << c.what;
    EXPECT_EQ(dump(d.env), dump(plain.env)) << c.what;
    for (size_t chunk : {0, 1, 3}) {
      InputEnvelope lean;
      const DecodeOutcome o = chunk == 0
                                  ? decodeEnvelopeFromBytes(c.doc, lean, Keep::AssessedOnly)
                                  : decodeEnvelope(pieces(c.doc, chunk), lean, Keep::AssessedOnly);
      ASSERT_EQ(o, kDecoded) << c.what;
      EXPECT_EQ(assessedDump(lean), assessedDump(plain.env))
          << c.what << ", assessed fields only, in pieces of " << chunk;
    }
  }
}

TEST(AssessedOnly, KeepsWhatTheAssessmentReadsAndChecksTheRest) {
  const std::string tmpl =
      R"({"zst_id":3,"zst_name":"Night","zst_start_time":"22:00","zst_end_time":"06:00",)"
      R"("zst_max_workers":4,"zst_priority":-1,"department_ids":[7,8],)"
      R"("zst_must_have_roles":[{"role_id":1,"count":2}]})";
  const std::vector<std::string> docs = {
      R"({"user_id":9,"payload":{"department_id":4,"year":2024,"month":3,"users":[)"
      R"({"user_id":1,"name":"Ann","roles":[1,2],"required_hours_per_week":38.5},)"
      R"({"name":"B\u00f6","roles":[],"x":{"y":[1,2]}},null,{"Roles":[5],"REQUIRED_HOURS_PER_WEEK":2e1}],)"
      R"("shift_templates":[)" + tmpl + "]}}",
      // A later "roles" key decodes over the earlier list: null keeps an element.
      R"({"payload":{"users":[{"roles":[1,2,3],"roles":[7,null]},{"roles":[4],"roles":null}]}})",
      // A second "users" list decodes over the first one's elements.
      R"({"payload":{"users":[{"roles":[1],"required_hours_per_week":10},{"roles":[2]}],)"
      R"("users":[{"required_hours_per_week":20}]}})",
      R"({"payload":{"users":[{"roles":[1]}],"users":null,"users":[{"roles":[6]},{}]}})",
      R"({"payload":{"users":[],"users":[{"roles":[6]}]}})",
      R"({"payload":{"users":null}})",
      R"({"payload":{"shift_templates":[)" + tmpl + "," + tmpl + "]}}",
      "null",
      "",
      // Failures: the fields that are not stored are checked all the same.
      R"({"payload":{"users":[{"name":5}]}})",
      R"({"payload":{"users":[{"name":"a\x"}]}})",
      R"({"payload":{"users":[{"user_id":1.5}]}})",
      R"({"payload":{"users":[{"roles":[1,"2"]}]}})",
      R"({"payload":{"users":[{"roles":[1],"required_hours_per_week":"8"}]}})",
      R"({"payload":{"users":[{"roles":[1]},]}})",
      R"({"payload":{"users":[{"roles":[1]})",
      R"({"user_id":"1","payload":{}})",
      R"({"payload":{"department_id":true}})",
      R"({"payload":{"shift_templates":[{"department_ids":[1.0]}]}})",
      R"({"payload":{"shift_templates":[{"zst_priority":"high"}]}})",
      R"({"payload":{"shift_templates":[{"zst_max_workers":1e2}]}})",
  };
  for (const std::string& doc : docs) {
    InputEnvelope all;
    const DecodeOutcome expected = decodeEnvelopeFromBytes(doc, all);
    InputEnvelope lean;
    EXPECT_EQ(decodeEnvelopeFromBytes(doc, lean, Keep::AssessedOnly), expected) << doc;
    if (expected == kDecoded) {
      EXPECT_EQ(assessedDump(lean), assessedDump(all)) << doc;
    }
    for (size_t chunk : {1, 3}) {
      InputEnvelope env;
      EXPECT_EQ(decodeEnvelope(pieces(doc, chunk), env, Keep::AssessedOnly), expected) << doc;
      if (expected == kDecoded) {
        EXPECT_EQ(assessedDump(env), assessedDump(all)) << doc;
      }
    }
  }
}

TEST(AssessedOnly, UsersGoToTheRosterWithoutTheirNames) {
  const std::string doc =
      R"({"user_id":9,"payload":{"department_id":4,"users":[)"
      R"({"user_id":1,"name":"A rather long name that would need memory","roles":[3,1,3],)"
      R"("required_hours_per_week":30},{"roles":[2]},{}]}})";
  InputEnvelope env;
  ASSERT_EQ(decodeEnvelopeFromBytes(doc, env, Keep::AssessedOnly), kDecoded);
  EXPECT_TRUE(env.Payload.Users.empty());
  EXPECT_EQ(env.Payload.Roster.roles, (std::vector<int64_t>{3, 1, 3, 2}));
  EXPECT_EQ(env.Payload.Roster.rolesEnd, (std::vector<size_t>{3, 4, 4}));
  EXPECT_EQ(env.Payload.Roster.hours, (std::vector<double>{30, 0, 0}));
  EXPECT_EQ(env.UserID, 0);
  EXPECT_EQ(env.Payload.DepartmentID, 0);

  // All fields: the same users as records, the roster left empty.
  InputEnvelope all;
  ASSERT_EQ(decodeEnvelopeFromBytes(doc, all), kDecoded);
  EXPECT_TRUE(all.Payload.Roster.hours.empty());
  ASSERT_EQ(all.Payload.Users.size(), 3u);
  EXPECT_EQ(all.Payload.Users[0].Name, "A rather long name that would need memory");
}

}  // namespace
}  // namespace capacity::records

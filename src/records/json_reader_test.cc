/*
 * Checks the decoder on whole documents, held in memory or served in pieces. It covers which first
 * value gives which outcome, every field of every record, and syntax errors anywhere in the first
 * value. It checks the kind, expected type and byte offset a failure reports, unknown keys skipped
 * at any depth, the nesting limit, and key matching that ignores letter case. Expectations are
 * either outcomes or values read back from the decoded envelope, and failures are checked under
 * both Keep modes.
 */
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

#include "records/json_reader_testing.h"

namespace capacity::records {
namespace {

using namespace testing;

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
  // Whitespace alone gives NoInput. An object or null gives Decoded whatever bytes follow, so
  // "nullx" passes because the literal is complete after four bytes. Literals match
  // case-sensitively, unlike keys, so "Null" and "nulL" fail.
  for (const Case& c : cases) EXPECT_EQ(outcomeOf(c.doc), c.outcome) << c.doc;
}

TEST(JsonReader, NullAndEmptyInputLeaveTheEnvelopeAllZero) {
  // An absent payload, a null payload and an empty one all leave every field at its zero value, so
  // each dumps the same as a default InputEnvelope.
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
  // Hours are a double, and 38.5 comes back exact.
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
  // The parent template id is optional and present here, so it reads back as 10, not as an empty
  // optional.
  EXPECT_EQ(t.ZstParentTemplateID, std::optional<int64_t>(10));
  EXPECT_EQ(t.HolidayIds, (std::vector<int64_t>{1, 2}));
  EXPECT_EQ(t.DepartmentIds, (std::vector<int64_t>{3}));
  ASSERT_EQ(t.MustHaveRoles.size(), 1u);
  EXPECT_EQ(t.MustHaveRoles[0].RoleID, 7);
  EXPECT_EQ(t.MustHaveRoles[0].Count, 2);
  ASSERT_EQ(t.NiceToHaveRoles.size(), 2u);
  // Role id 0 and the negative count -3 are kept as written, with no range rule applied to them.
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
  // Each doc must fail, whether the flaw sits under a known field or under an unknown key such as
  // "x", whose value is still checked for syntax. Numbers follow the JSON grammar: no leading
  // zero, no bare dot, no plus sign, no hex, no NaN or Infinity. Strings may hold no raw control
  // byte, even inside a key.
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
    // Byte offset of the first byte of the value at fault, or the input's length when the input
    // ends early.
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
  // In {"payload":{"year":"2024"}} the quote opening "2024" is byte 19. A leading space moves the
  // top-level array to byte 1. The cut users document is 33 bytes long, so it ends at 33. A
  // byte-order mark is ExpectedValue, not WrongType, because its first byte starts no JSON value.
  // The array under "PAYLOAD" failing as WrongType at byte 11 shows that the upper-case key
  // selected the payload field.
  for (const Case& c : cases) {
    // Both Keep modes, and streaming in pieces of 2, must report the same kind and offset, so
    // storing fewer fields or splitting the bytes never moves a failure.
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
  // Unknown members under every record are skipped whatever their type. A 1e999, a 23-digit
  // integer, a lone surrogate escape and an escaped NUL all pass, while an out-of-range number
  // under a known field, such as hours of 1e400, fails the decode.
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
  // Counting the top object, arrays(9999) nests exactly 10000 containers and decodes, while
  // arrays(10000) nests 10001 and fails.
  EXPECT_EQ(outcomeOf(arrays(9999)), kDecoded);
  EXPECT_EQ(outcomeOf(arrays(10000)), kFailed);
  EXPECT_EQ(outcomeOf(objects(9999)), kDecoded);
  EXPECT_EQ(outcomeOf(objects(10000)), kFailed);
  // The four outer levels leave room for 9996 more: 4 + 9996 = 10000 decodes, and 4 + 9997 fails.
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
  // Each key is placed in a shift template with the value 31. A match shows as ZstDayMask 31 and a
  // miss leaves it at 0, and every document still decodes because unmatched keys are skipped.
  // Escaped and raw forms fold alike. An embedded NUL, invalid UTF-8, or a non-ASCII letter that
  // only looks like s or k matches nothing.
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
    // Only the plain ASCII spellings start with 'I'. The escaped forms start with a backslash and
    // the raw dotless i starts with byte 0xC4, and all of those must leave ID at 0.
    const bool ascii = key[0] == 'I';
    EXPECT_EQ(d.env.Payload.Holidays.at(0).ID, ascii ? 7 : 0) << key;
  }
  // Keys longer than any field key select nothing but are read in full.
  const Decoding longKey = decode("{\"payload\":{\"" + std::string(500, 'y') + "\":1,\"year\":3}}");
  EXPECT_EQ(longKey.env.Payload.Year, 3);
}

TEST(JsonReader, KeysOfOneFieldInSeveralCasesDecodeInDocumentOrder) {
  // Every case variant names the same field, so the last one in the document wins: 2024 here, and
  // 2023 when the upper-case key comes last.
  EXPECT_EQ(decode(R"({"payload":{"Year":2022,"YEAR":2023,"year":2024}})").env.Payload.Year, 2024);
  EXPECT_EQ(decode(R"({"payload":{"year":2024,"YEAR":2023}})").env.Payload.Year, 2023);
  // Two payload keys in different cases fill one payload. The second decodes over the first, so
  // month 4 from the first stays beside year 2024 from the second.
  const Decoding d = decode(R"({"PAYLOAD":{"month":4},"Payload":{"Year":2024}})");
  EXPECT_EQ(d.env.Payload.Month, 4);
  EXPECT_EQ(d.env.Payload.Year, 2024);
}

}  // namespace
}  // namespace capacity::records

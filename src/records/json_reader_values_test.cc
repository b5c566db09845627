// The reader on the values of fields: numbers, texts, types, null, and
// fields given more than once.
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

// Each value is placed as the payload's year and read through decode(), which also reads the same
// bytes in pieces of 1 and 3 bytes, so every case checks the streamed path as well. Whole-looking
// values with a fraction or exponent (2.0, 0e0, -0.0) still fail, as do a leading zero, a plus
// sign, and one step past either end of int64.
TEST(JsonReader, IntegerFieldsTakeOnlyWholeNumbersInRange) {
  // The negative end is one further from zero than the positive end: -9223372036854775808 decodes,
  // while 9223372036854775808 fails.
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  struct Case {
    std::string value;
    // A null leaves the year at the fresh envelope's starting value, so it expects 0 and not a
    // failure.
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
    // The month member after the year means each number is ended by a comma rather than by a
    // closing brace.
    const Decoding d = decode("{\"payload\":{\"year\":" + c.value + ",\"month\":1}}");
    if (!c.year) {
      // A failed decode is checked only for its outcome; nothing in the envelope is compared.
      EXPECT_EQ(d.outcome, kFailed) << c.value;
      continue;
    }
    // ASSERT ends the test at the first case that does not decode, so the year of a failed decode
    // is never read.
    ASSERT_EQ(d.outcome, kDecoded) << c.value;
    EXPECT_EQ(d.env.Payload.Year, *c.year) << c.value;
  }
}

// Covers correct rounding at the edges of the double range: 1.7976931348623158e308 still rounds
// down to the largest double, while ...59e308 rounds past it and fails. Values below half the
// smallest subnormal become a zero with the number's sign. Exponents far too long for int64 still
// decode to infinity-free results or fail cleanly.
TEST(JsonReader, WeeklyHoursTakeAnyNumberCorrectlyRounded) {
  const double kMaxDouble = std::numeric_limits<double>::max();
  const double kTiniest = std::numeric_limits<double>::denorm_min();
  struct Case {
    std::string value;
    // nullopt means the decode must fail; a string, bool or list in a number field is a type
    // error.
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
    // Here nothing follows the number, so it is ended by the closing brace of the user object.
    const Decoding d =
        decode("{\"payload\":{\"users\":[{\"required_hours_per_week\":" + c.value + "}]}}");
    if (!c.hours) {
      // Only the first 40 characters go into the message, since some cases are over a thousand
      // digits long.
      EXPECT_EQ(d.outcome, kFailed) << c.value.substr(0, 40);
      continue;
    }
    ASSERT_EQ(d.outcome, kDecoded) << c.value.substr(0, 40);
    // at(0) throws rather than reading past an empty list if the users array was not kept.
    const double got = d.env.Payload.Users.at(0).RequiredHoursPerWeek;
    // Comparing the bit patterns tells -0.0 from 0.0 and catches a result off by one unit in the
    // last place, both of which a plain double comparison would miss or allow.
    EXPECT_EQ(std::bit_cast<uint64_t>(got), std::bit_cast<uint64_t>(*c.hours))
        << c.value.substr(0, 40) << " gave " << got;
  }
}

TEST(JsonReader, TextsResolveEscapesAndReplaceInvalidUtf8) {
  // The replacement character's UTF-8 bytes, as the decoded text holds them.
  const std::string fffd = "\xEF\xBF\xBD";
  struct Case {
    // Raw bytes are used where the case needs bytes that are not valid UTF-8; R-strings keep the
    // backslashes of the JSON escapes.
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
    // The text lands in the first shift template's zst_name.
    const Decoding d = decode("{\"payload\":{\"shift_templates\":[{\"zst_name\":" + c.literal + "}]}}");
    if (!c.text) {
      EXPECT_EQ(d.outcome, kFailed) << c.literal;
      continue;
    }
    ASSERT_EQ(d.outcome, kDecoded) << c.literal;
    EXPECT_EQ(d.env.Payload.ShiftTemplates.at(0).ZstName, *c.text) << c.literal;
  }
}

// Each document puts one value of the wrong type in one field, nested at different depths. Integer
// lists reject 1.5, and easter_offset rejects -1e0 even though it is a whole number.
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
  // outcomeOf still goes through decode(), so the streamed reads must fail in the same way.
  for (const char* doc : docs) EXPECT_EQ(outcomeOf(doc), kFailed) << doc;
}

// Duplicate keys are applied in order. A null after a scalar leaves the earlier value, a null
// after a list empties it, and the trailing "payload":null leaves the payload that came before it
// untouched.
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
  // user_id keeps 5 even though a null follows it.
  EXPECT_EQ(d.env.UserID, 5);
  EXPECT_EQ(p.Year, 2024);
  // month only ever got null, so it keeps the starting value 0.
  EXPECT_EQ(p.Month, 0);
  EXPECT_TRUE(p.Users.empty());
  EXPECT_TRUE(p.Holidays.empty());
  ASSERT_EQ(p.ShiftTemplates.size(), 1u);
  const ShiftTemplate& t = p.ShiftTemplates[0];
  EXPECT_EQ(t.ZstName, "a");
  EXPECT_TRUE(t.ZstHolidayMode);
  EXPECT_EQ(t.ZstID, 3);
  // holiday_ids had [1,2] before its null, and the null empties it.
  EXPECT_TRUE(t.HolidayIds.empty());
  // Unlike the plain scalars above it, the optional parent id is reset to absent by the null that
  // follows 4.
  EXPECT_FALSE(t.ZstParentTemplateID.has_value());
}

// The last member given decides: a null after a number leaves it absent, and a number after a null
// sets it.
TEST(JsonReader, ParentTemplateIdIsAbsentUnlessANumberIsLast) {
  struct Case {
    const char* members;
    // nullopt here means absent; every case in this table decodes.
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

  // The later list has two elements. The first is decoded over {id:1, month:5} and keeps both,
  // gaining day 9. The second has no earlier element, so its month starts at 0.
  d = decode(R"({"payload":{"holidays":[{"id":1,"month":5}],
                            "holidays":[{"day":9},{"id":2}]}})");
  ASSERT_EQ(d.env.Payload.Holidays.size(), 2u);
  EXPECT_EQ(d.env.Payload.Holidays[0].ID, 1);
  EXPECT_EQ(d.env.Payload.Holidays[0].Month, 5);
  EXPECT_EQ(d.env.Payload.Holidays[0].Day, 9);
  EXPECT_EQ(d.env.Payload.Holidays[1].ID, 2);
  EXPECT_EQ(d.env.Payload.Holidays[1].Month, 0);

  // Nested lists inside a template merge in the same way: role_id 1 survives from the first list,
  // count becomes 5.
  d = decode(R"({"payload":{"shift_templates":[{
      "zst_must_have_roles":[{"role_id":1,"count":2}],
      "zst_must_have_roles":[{"count":5}]}]}})");
  ASSERT_EQ(d.env.Payload.ShiftTemplates.at(0).MustHaveRoles.size(), 1u);
  EXPECT_EQ(d.env.Payload.ShiftTemplates[0].MustHaveRoles[0].RoleID, 1);
  EXPECT_EQ(d.env.Payload.ShiftTemplates[0].MustHaveRoles[0].Count, 5);

  // A second payload object merges into the first: year stays 2024, month becomes 5.
  d = decode(R"({"payload":{"year":2024,"month":4},"payload":{"month":5}})");
  EXPECT_EQ(d.env.Payload.Year, 2024);
  EXPECT_EQ(d.env.Payload.Month, 5);

  // An empty later list empties; a list that grows again starts its new
  // elements at zero, not at what a shorter list in between dropped.
  d = decode(R"({"payload":{"users":[{"roles":[1,2,3]}],"users":[{"roles":[]}]}})");
  EXPECT_TRUE(d.env.Payload.Users.at(0).Roles.empty());
  // Traced: roles go [1,2,3], then [9], then two nulls. The first null keeps the 9. The second
  // element is new and starts at 0, not at the 2 that the shorter list dropped.
  d = decode(R"({"payload":{"users":[{"roles":[1,2,3]}],"users":[{"roles":[9]}],
                            "users":[{"roles":[null,null]}]}})");
  EXPECT_EQ(d.env.Payload.Users.at(0).Roles, (std::vector<int64_t>{9, 0}));
}

}  // namespace
}  // namespace capacity::records

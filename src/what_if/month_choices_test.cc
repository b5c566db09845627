// src/what_if: a planner's changes to a month, assessed by the engine; its gaps closed.

#include "what_if/month_choices.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace capacity::view {
namespace {

using nlohmann::json;

// The choices of a month, parsed back; null when there are none.
json choicesOf(const std::string& month) {
  // monthChoices returns nothing when the reader fails, and choicesOf turns that into a JSON null,
  // so each caller's is_object assertion then fails with the case's label.
  const std::optional<std::string> text = monthChoices(month);
  if (!text) return nullptr;
  // The output must be a single line: it ends in "}\n", and its only newline is the last byte.
  EXPECT_TRUE(text->ends_with("}\n"));
  EXPECT_EQ(text->find('\n'), text->size() - 1) << "one line";
  // With exceptions off, text that is not JSON parses to a discarded value rather than throwing,
  // so the is_object checks report it.
  return json::parse(*text, nullptr, false);
}

// One row per month holding a single user, compared with that user's whole object as choicesJson
// writes it.
struct UserCase {
  const char* what;
  std::string month;
  json user;  // the first user of the choices
};

// Each row's expectation is what the month says, read by eye.
TEST(MonthChoices, UsersAreTakenAsTheToolsReaderTakesThem) {
  // In the third row the later user_id 2 and roles [6] win; with no hours given, required reads 0
  // and counted falls back to a full week, 38.5.
  const UserCase cases[] = {
      {"a plain user",
       R"({"payload":{"users":[{"user_id":201,"name":"Anna Becker","roles":[1],"required_hours_per_week":30}]}})",
       {{"user_id", 201}, {"name", "Anna Becker"}, {"roles", {1}},
        {"required_hours_per_week", 30.0}, {"counted_hours_per_week", 30.0}}},
      {"keys in any letter case and escaped",
       R"({"PAYLOAD":{"Users":[{"User_ID":7,"n\u0061me":"Lea","ROLES":[3,1],"required_hours_per_week":20}]}})",
       {{"user_id", 7}, {"name", "Lea"}, {"roles", {3, 1}},
        {"required_hours_per_week", 20.0}, {"counted_hours_per_week", 20.0}}},
      {"a later value over an earlier one",
       R"({"payload":{"users":[{"user_id":1,"user_id":2,"roles":[5],"roles":[6]}]}})",
       {{"user_id", 2}, {"roles", {6}}, {"required_hours_per_week", 0.0},
        {"counted_hours_per_week", 38.5}}},
      {"no name and no hours: no name, and a full week counted",
       R"({"payload":{"users":[{"user_id":9,"roles":[]}]}})",
       {{"user_id", 9}, {"roles", json::array()}, {"required_hours_per_week", 0.0},
        {"counted_hours_per_week", 38.5}}},
      {"an empty name is no name; negative hours count a full week",
       R"({"payload":{"users":[{"user_id":9,"name":"","roles":[2],"required_hours_per_week":-4}]}})",
       {{"user_id", 9}, {"roles", {2}}, {"required_hours_per_week", -4.0},
        {"counted_hours_per_week", 38.5}}},
      {"markup in a name is kept as the text it is",
       R"({"payload":{"users":[{"user_id":3,"name":"<img src=x onerror=alert(1)>","roles":[1],"required_hours_per_week":12.25}]}})",
       {{"user_id", 3}, {"name", "<img src=x onerror=alert(1)>"}, {"roles", {1}},
        {"required_hours_per_week", 12.25}, {"counted_hours_per_week", 12.25}}},
  };
  for (const UserCase& c : cases) {
    const json choices = choicesOf(c.month);
    ASSERT_TRUE(choices.is_object()) << c.what;
    ASSERT_EQ(choices["users"].size(), 1u) << c.what;
    // The whole object is compared, so a name written for a nameless user or a missing key fails
    // the row; the dump shows what was written.
    EXPECT_EQ(choices["users"][0], c.user) << c.what << "\n" << choices.dump();
  }
}

// The second template spells its id key ZST_ID and gives no name, mask or role counts, so it
// expects an empty name, mask 0 and empty lists; zst_min_workers is read but never written back.
TEST(MonthChoices, TemplatesKeepTheirClockTextsMaskAndCounts) {
  const std::string month = R"({"payload":{"shift_templates":[
      {"zst_id":4,"zst_name":"Late","zst_start_time":"14:00","zst_end_time":"22:30","zst_day_mask":31,
       "zst_must_have_roles":[{"role_id":1,"count":2},{"role_id":3,"count":1}],
       "zst_nice_to_have_roles":[{"role_id":2,"count":1}],"zst_min_workers":3},
      {"ZST_ID":2,"zst_start_time":"22:00","zst_end_time":"06:00"}]}})";
  const json choices = choicesOf(month);
  ASSERT_TRUE(choices.is_object());
  const json late = {{"zst_id", 4},
                     {"zst_name", "Late"},
                     {"zst_start_time", "14:00"},
                     {"zst_end_time", "22:30"},
                     {"zst_day_mask", 31},
                     {"zst_must_have_roles", {{{"role_id", 1}, {"count", 2}}, {{"role_id", 3}, {"count", 1}}}},
                     {"zst_nice_to_have_roles", {{{"role_id", 2}, {"count", 1}}}}};
  const json night = {{"zst_id", 2},
                      {"zst_name", ""},
                      {"zst_start_time", "22:00"},
                      {"zst_end_time", "06:00"},
                      {"zst_day_mask", 0},
                      {"zst_must_have_roles", json::array()},
                      {"zst_nice_to_have_roles", json::array()}};
  EXPECT_EQ(choices["templates"], json::array({late, night})) << choices.dump();
  // A month with no users key still yields an empty users array.
  EXPECT_EQ(choices["users"], json::array());
}

// Only the inner payload object is given here; the loop wraps it as {"payload": ...}.
struct RolesCase {
  const char* what;
  std::string payload;
  std::vector<int64_t> roles;
};

TEST(MonthChoices, TheRolesAreThoseOfUsersAndTemplatesAscendingEachOnce) {
  // A role asked for with count 0 still counts as known, and roles sort as signed integers, so -2
  // comes before 9.
  const RolesCase cases[] = {
      {"none", R"({})", {}},
      {"users only, repeated", R"({"users":[{"roles":[3,1]},{"roles":[1,3,3]}]})", {1, 3}},
      {"required and optional counts, a count of 0 too",
       R"({"shift_templates":[{"zst_must_have_roles":[{"role_id":9,"count":0}],
                               "zst_nice_to_have_roles":[{"role_id":-2,"count":1}]}]})",
       {-2, 9}},
      {"both", R"({"users":[{"roles":[5]}],"shift_templates":[{"zst_must_have_roles":[{"role_id":1,"count":1}]}]})",
       {1, 5}},
  };
  for (const RolesCase& c : cases) {
    const json choices = choicesOf(R"({"payload":)" + c.payload + "}");
    ASSERT_TRUE(choices.is_object()) << c.what;
    EXPECT_EQ(choices["roles"].get<std::vector<int64_t>>(), c.roles) << c.what;
  }
}

TEST(MonthChoices, FullTimeHoursAreTheFullWeek) {
  // Even the empty object {} decodes, and full_time_hours is kFullTimeWeekMinutes / 60, which this
  // test expects to be 38.5.
  EXPECT_EQ(choicesOf("{}")["full_time_hours"], 38.5);
}

// A name that is not UTF-8 (the reader keeps its bytes) is written with
// U+FFFD in place of the bad byte, not refused and not cut.
TEST(MonthChoices, BytesThatAreNotUtf8BecomeReplacementCharacters) {
  // The name holds a lone byte 0xFC, which cannot start a valid UTF-8 sequence.
  const std::string month = "{\"payload\":{\"users\":[{\"user_id\":1,\"name\":\"M\xFC" "ller\"}]}}";
  const json choices = choicesOf(month);
  ASSERT_TRUE(choices.is_object());
  // EF BF BD is the UTF-8 encoding of U+FFFD, and it replaces exactly the one bad byte, so "ller"
  // is kept.
  EXPECT_EQ(choices["users"][0]["name"], "M\xEF\xBF\xBDller");
}

TEST(MonthChoices, BytesTheReaderFailsOnGiveNoChoices) {
  // The three inputs are a document cut off after "payload":, an array followed by further bytes,
  // and a user_id that is not an integer.
  for (const char* month : {"{\"payload\":", "[1,2]x", "{\"payload\":{\"users\":[{\"user_id\":1.5}]}}"}) {
    EXPECT_FALSE(monthChoices(month).has_value()) << month;
  }
}

}  // namespace
}  // namespace capacity::view

// src/what_if: a planner's changes to a month, assessed by the engine; its gaps closed.

#include "what_if/month_edit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/file_testing.h"
#include "records/json_reader.h"

#include "what_if/month_edit_testing.h"
#include "what_if/what_if.h"

namespace capacity::view {
namespace {

// One row of the table: a month's text, its changes in the text form parseChanges reads, and the
// outcome expected byte for byte; SCOPED_TRACE prints the name, so a failing row says which one it
// is.
struct EditCase {
  const char* name;
  std::string month;
  std::string changes;
  std::string changed;  // the document expected; empty when refused
  // The refusal expected, worded in English because the test calls applyChanges with its default
  // language; empty means the changes must be accepted, and the test compares that against ok.
  std::string problem = "";
};

// Every byte the changes do not concern stays as the month has it: the
// spaces, the line breaks, the order of keys, the spelling of keys and
// numbers, members the tool does not know.
const EditCase kEdits[] = {
    {"hours in place, the rest of the layout kept",
     "{\"payload\": {\n  \"users\": [\n    {\"user_id\": 7, \"required_hours_per_week\": 20.0, \"x\": 1e2},\n"
     "    {\"user_id\": 8}\n  ]\n}}\n",
     "hours:7:30.5",
     "{\"payload\": {\n  \"users\": [\n    {\"user_id\": 7, \"required_hours_per_week\": 30.5, \"x\": 1e2},\n"
     "    {\"user_id\": 8}\n  ]\n}}\n"},
    {"members added after the last one, or into an empty object",
     "{\"payload\":{\"users\":[{\"user_id\":8},{}],\"shift_templates\":[{\"zst_id\":3}]}}",
     "hours:8:0;roles:8:1,2;days:3:31;required:3:1:2",
     "{\"payload\":{\"users\":[{\"user_id\":8,\"roles\":[1,2],\"required_hours_per_week\":0},{}],"
     "\"shift_templates\":[{\"zst_id\":3,\"zst_day_mask\":31,\"zst_must_have_roles\":[{\"role_id\":1,"
     "\"count\":2}]}]}}"},
    {"people added with the list's own separator, after the largest id",
     "{\"payload\":{\"users\":[\n {\"user_id\":9},\n {\"user_id\":4}\n]}}",
     "add:2:2:20",
     "{\"payload\":{\"users\":[\n {\"user_id\":9},\n {\"user_id\":4},\n {\"user_id\":10,\"name\":\"Added 1 "
     "with role 2\",\"roles\":[2],\"required_hours_per_week\":20},\n {\"user_id\":11,\"name\":\"Added 2 "
     "with role 2\",\"roles\":[2],\"required_hours_per_week\":20}\n]}}"},
    {"people added to a month without users, and to users given null",
     "{\"payload\":{\"year\":2024}}", "add:1:1",
     "{\"payload\":{\"year\":2024,\"users\":[{\"user_id\":1,\"name\":\"Added 1 with role 1\",\"roles\":[1],"
     "\"required_hours_per_week\":38.5}]}}"},
    {"what is added is written as the month writes its objects",
     "{\"payload\": {\"users\": [{\"user_id\": 3, \"roles\": [1]}],\n"
     "  \"shift_templates\": [{\"zst_id\": 1, \"zst_must_have_roles\": []}]}}",
     "add:2:1:20;hours:3:10;roles:3:1,2;required:1:4:2",
     "{\"payload\": {\"users\": [{\"user_id\": 3, \"roles\": [1, 2], \"required_hours_per_week\": 10}, "
     "{\"user_id\": 4, \"name\": \"Added 1 with role 2\", \"roles\": [2], \"required_hours_per_week\": 20}],\n"
     "  \"shift_templates\": [{\"zst_id\": 1, \"zst_must_have_roles\": [{\"role_id\": 4, \"count\": 2}]}]}}"},
    {"people added to users given null", "{\"payload\":{\"users\":null}}", "add:1:1",
     "{\"payload\":{\"users\":[{\"user_id\":1,\"name\":\"Added 1 with role 1\",\"roles\":[1],"
     "\"required_hours_per_week\":38.5}]}}"},
    {"an added person changed and another left out",
     "{\"payload\":{\"users\":[]}}", "add:1:2;hours:2:10;drop-user:1",
     "{\"payload\":{\"users\":[{\"user_id\":2,\"name\":\"Added 2 with role 1\",\"roles\":[1],"
     "\"required_hours_per_week\":10}]}}"},
    {"the first, a middle and the last element left out, separators kept",
     "{\"payload\":{\"users\":[ {\"user_id\":1} , {\"user_id\":2} , {\"user_id\":3} , {\"user_id\":4} ]}}",
     "drop-user:1;drop-user:3;drop-user:4",
     "{\"payload\":{\"users\":[ {\"user_id\":2} ]}}"},
    {"the only template left out",
     "{\"payload\":{\"shift_templates\":[{\"zst_id\":5}]}}", "drop-template:5",
     "{\"payload\":{\"shift_templates\":[]}}"},
    {"a user id given twice: the first such user",
     "{\"payload\":{\"users\":[{\"user_id\":1},{\"user_id\":1}]}}", "hours:1:5",
     "{\"payload\":{\"users\":[{\"user_id\":1,\"required_hours_per_week\":5},{\"user_id\":1}]}}"},
    {"role counts: changed, left out at 0, added",
     "{\"payload\":{\"shift_templates\":[{\"zst_id\":1,\"zst_must_have_roles\":[{\"role_id\":1,\"count\":3}, "
     "{\"role_id\":2,\"count\":1}],\"zst_nice_to_have_roles\":null}]}}",
     "required:1:1:4;required:1:2:0;optional:1:3:2",
     "{\"payload\":{\"shift_templates\":[{\"zst_id\":1,\"zst_must_have_roles\":[{\"role_id\":1,\"count\":4}],"
     "\"zst_nice_to_have_roles\":[{\"role_id\":3,\"count\":2}]}]}}"},
    {"keys in any letter case and with escapes are the reader's keys",
     "{\"PAYL\\u004fAD\":{\"Users\":[{\"USER_ID\":7,\"Required_Hours_Per_Week\":1}]}}", "hours:7:2",
     "{\"PAYL\\u004fAD\":{\"Users\":[{\"USER_ID\":7,\"Required_Hours_Per_Week\":2}]}}"},
    {"ids as the reader reads them: a role count without role_id is role 0's, a later null "
     "keeps the id",
     "{\"payload\":{\"users\":[{\"user_id\":5,\"USER_ID\":null}],"
     "\"shift_templates\":[{\"zst_id\":1,\"zst_must_have_roles\":[{\"count\":2}]}]}}",
     "add:1:1;required:1:0:5",
     "{\"payload\":{\"users\":[{\"user_id\":5,\"USER_ID\":null},{\"user_id\":6,\"name\":\"Added 1 "
     "with role 1\",\"roles\":[1],\"required_hours_per_week\":38.5}],"
     "\"shift_templates\":[{\"zst_id\":1,\"zst_must_have_roles\":[{\"count\":5}]}]}}"},
    {"what follows the month's value is left as it is",
     "{\"payload\":{\"users\":[{\"user_id\":1}]}} trailing", "drop-user:1",
     "{\"payload\":{\"users\":[]}} trailing"},

    // Refused, nothing changed.
    {"no such user", "{\"payload\":{\"users\":[{\"user_id\":1}]}}", "add:1:1;drop-user:9", "",
     "change 2: the month holds no user with user_id 9"},
    {"no such template", "{\"payload\":{}}", "days:1:3", "",
     "change 1: the month holds no template with zst_id 1"},
    {"users that are no list", "{\"payload\":{\"users\":{}}}", "add:1:1", "",
     "change 1: the month's users are not a list"},
    {"not a month's object", "[1]", "add:1:1", "", "the month is not a JSON object"},
    {"no payload", "{\"users\":[]}", "add:1:1", "", "the month has no \"payload\" object to change"},
    {"a list given twice, which the reader merges",
     "{\"payload\":{\"users\":[{\"user_id\":1}],\"USERS\":[]}}", "hours:1:1", "",
     "the month gives \"users\" more than once; leave one out first"},
    {"a member to change given twice",
     "{\"payload\":{\"shift_templates\":[{\"zst_id\":1,\"zst_day_mask\":1,\"ZST_DAY_MASK\":2}]}}",
     "days:1:3", "",
     "change 1: the template with zst_id 1 gives \"zst_day_mask\" more than once; leave one out first"},
    {"a null user, which the reader reads as user 0, cannot take members",
     "{\"payload\":{\"users\":[null,{\"user_id\":0}]}}", "hours:0:5", "",
     "change 1: the user with user_id 0 is null, not an object; write it as an object first"},
    {"a role list that is no list",
     "{\"payload\":{\"shift_templates\":[{\"zst_id\":1,\"zst_must_have_roles\":5}]}}", "required:1:1:1",
     "", "change 1: the template's zst_must_have_roles is not a list"},
};

// Each row's changes must parse before they are applied, so a failure here belongs to the edit and
// not to the parser; ok, problem and document are all compared, so a refused row must also leave
// the document empty.
TEST(ApplyChanges, WritesTheChangesWhereTheyFallAndNothingElse) {
  for (const EditCase& c : kEdits) {
    SCOPED_TRACE(c.name);
    const ParsedChanges parsed = parseChanges(c.changes);
    ASSERT_TRUE(parsed.ok) << parsed.problem;
    const ChangedMonth out = applyChanges(c.month, parsed.changes);
    EXPECT_EQ(out.ok, c.problem.empty());
    EXPECT_EQ(out.problem, c.problem);
    EXPECT_EQ(out.document, c.changed);
  }
}

// Reads a month as the tool's reader does: ok is false only on DecodeOutcome::Failed, so any other
// outcome counts as read, and the payload is returned in both cases.
records::Payload decoded(const std::string& month, bool& ok) {
  records::InputEnvelope envelope;
  ok = records::decodeEnvelopeFromBytes(month, envelope) != records::DecodeOutcome::Failed;
  return envelope.Payload;
}

// Compares only the four members a user change can touch or an added person carries; other members
// of records::User are not looked at.
bool sameUser(const records::User& a, const records::User& b) {
  return a.UserID == b.UserID && a.Name == b.Name && a.Roles == b.Roles &&
         a.RequiredHoursPerWeek == b.RequiredHoursPerWeek;
}

// Over every month the fuzzers and the examples hold: what the reader
// reads from a changed month is the original with exactly the change made,
// or the change is refused. The month is edited as text, so this is where
// a cut at the wrong byte would show.
TEST(ApplyChanges, TheReaderReadsTheOriginalWithExactlyTheChange) {
  // The three directories under the source tree are walked recursively, and every regular file in
  // them is tried whatever its extension.
  const std::filesystem::path source = CAPACITY_SOURCE_DIR;
  std::vector<std::filesystem::path> files;
  for (const char* dir : {"fuzz/corpus", "examples", "tests/view"}) {
    for (const auto& e : std::filesystem::recursive_directory_iterator(source / dir)) {
      if (e.is_regular_file()) files.push_back(e.path());
    }
  }
  // With too few files the loop below would pass while checking almost nothing, so an emptied or
  // moved corpus fails here.
  ASSERT_GT(files.size(), 100u);
  size_t checked = 0;
  for (const std::filesystem::path& file : files) {
    SCOPED_TRACE(file.string());
    const std::string month = readSourceFile(file);
    bool ok = false;
    const records::Payload before = decoded(month, ok);
    // A file the reader rejects has no records to compare an edit against, so it is skipped.
    if (!ok) continue;
    // Applies one change text to the untouched month, checks the whole result against the record
    // model, then reads it back into after; it returns false when the changes are refused, so the
    // checks that follow run only on accepted edits.
    const auto apply = [&](const std::string& changes, records::Payload& after) {
      // A change text that failed to parse would give an empty list here; the texts built below
      // always parse.
      const std::vector<MonthChange> parsed = parseChanges(changes).changes;
      const ChangedMonth out = applyChanges(month, parsed);
      if (!out.ok) return false;
      // The whole month against the same changes made on its records.
      EXPECT_EQ(testing::editDifference(month, parsed, out.document), "") << changes;
      bool read = false;
      after = decoded(out.document, read);
      EXPECT_TRUE(read) << changes << " gave a month the reader rejects";
      // Counts only edits that were accepted and read back, which the closing check relies on.
      ++checked;
      return read;
    };
    records::Payload after;
    // People added after the month's own users, with the hours and role asked for.
    if (apply("add:7:2:20", after)) {
      // Both added people come after every original user, and each original user is unchanged;
      // each added person has role 7 and 20 hours, and the templates are untouched.
      ASSERT_EQ(after.Users.size(), before.Users.size() + 2);
      for (size_t i = 0; i < before.Users.size(); ++i) EXPECT_TRUE(sameUser(after.Users[i], before.Users[i]));
      for (size_t i = before.Users.size(); i < after.Users.size(); ++i) {
        EXPECT_EQ(after.Users[i].Roles, std::vector<int64_t>{7});
        EXPECT_EQ(after.Users[i].RequiredHoursPerWeek, 20);
      }
      EXPECT_EQ(after.ShiftTemplates.size(), before.ShiftTemplates.size());
    }
    // The first user of an id: new hours, then left out.
    if (!before.Users.empty()) {
      // The edits change the first user with this id even when the id appears again later, so only
      // the first position is expected to change.
      const int64_t id = before.Users.front().UserID;
      const std::string who = std::to_string(id);
      // Both changes act on the same user in one call, so the roles change must find the user the
      // hours change left in place; roles "3,1" must keep their given order.
      if (apply("hours:" + who + ":12.5;roles:" + who + ":3,1", after)) {
        ASSERT_EQ(after.Users.size(), before.Users.size());
        EXPECT_EQ(after.Users.front().RequiredHoursPerWeek, 12.5);
        EXPECT_EQ(after.Users.front().Roles, (std::vector<int64_t>{3, 1}));
        for (size_t i = 1; i < before.Users.size(); ++i) EXPECT_TRUE(sameUser(after.Users[i], before.Users[i]));
      }
      // Each apply starts again from the original month, so this drops the unedited first user,
      // and every later user moves down one place.
      if (apply("drop-user:" + who, after)) {
        ASSERT_EQ(after.Users.size(), before.Users.size() - 1);
        for (size_t i = 1; i < before.Users.size(); ++i) EXPECT_TRUE(sameUser(after.Users[i - 1], before.Users[i]));
      }
    }
    // The first template of an id: weekdays and a required count, then left out.
    if (!before.ShiftTemplates.empty()) {
      // t refers into before, which outlives this block, so it can be compared after the edit.
      const records::ShiftTemplate& t = before.ShiftTemplates.front();
      const std::string which = std::to_string(t.ZstID);
      // required:3:4 either changes the first role-3 entry or appends one, so find_if locates the
      // first role-3 entry in both cases.
      if (apply("days:" + which + ":5;required:" + which + ":3:4", after)) {
        ASSERT_EQ(after.ShiftTemplates.size(), before.ShiftTemplates.size());
        const records::ShiftTemplate& changed = after.ShiftTemplates.front();
        EXPECT_EQ(changed.ZstDayMask, 5);
        const auto first = std::find_if(changed.MustHaveRoles.begin(), changed.MustHaveRoles.end(),
                                        [](const records::RoleCount& c) { return c.RoleID == 3; });
        ASSERT_NE(first, changed.MustHaveRoles.end());
        EXPECT_EQ(first->Count, 4);
        // Changing the day mask and the required roles must leave the template's other members,
        // here the optional roles and the start time, as they were.
        EXPECT_EQ(changed.NiceToHaveRoles.size(), t.NiceToHaveRoles.size());
        EXPECT_EQ(changed.ZstStartTime, t.ZstStartTime);
      }
      if (apply("drop-template:" + which, after)) {
        EXPECT_EQ(after.ShiftTemplates.size(), before.ShiftTemplates.size() - 1);
      }
    }
  }
  // Demands many accepted edits across the corpus, so a run where nearly every change is refused
  // cannot pass.
  EXPECT_GT(checked, 100u) << "changes made and read back";
}

}  // namespace
}  // namespace capacity::view

/*
 * Checks applyChanges against a table of months and change strings: each case parses its changes
 * with parseChanges, applies them to the month's bytes and compares the ok flag, the problem text
 * and the rewritten document byte for byte. Accepted cases show each edit landing in place while
 * spacing, key spelling, number spelling, unknown members and trailing text stay; refused cases
 * expect an empty document and a message that, when it concerns one change, names it by its
 * 1-based position. Changes apply in order, so a person added by one change can be edited or
 * dropped by a later one.
 */
#include "view/month_edit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "view/what_if.h"

namespace capacity::view {
namespace {

// One row of the table. Only problem decides whether a refusal is expected, since the loop expects
// ok exactly when problem is empty; changed is compared as well, so a refused case must give it
// empty.
struct EditCase {
  const char* name;
  std::string month;
  // Changes joined by ';', each a kind and its colon-separated values as the cases use them:
  // hours:user:hours, roles:user:role list, days:template:mask, required or
  // optional:template:role:count where count 0 removes the role, add:people:role with hours that
  // default to 38.5, drop-user:id and drop-template:id. Added people take ids after the largest
  // user_id, or from 1 in an empty list, and the name Added n with role r.
  std::string changes;
  std::string changed;  // the document expected; empty when refused
  // The exact refusal text, compared whole; left empty by the default for every accepted case.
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
    {"a role list that is no list",
     "{\"payload\":{\"shift_templates\":[{\"zst_id\":1,\"zst_must_have_roles\":5}]}}", "required:1:1:1",
     "", "change 1: the template's zst_must_have_roles is not a list"},
};

TEST(ApplyChanges, WritesTheChangesWhereTheyFallAndNothingElse) {
  for (const EditCase& c : kEdits) {
    // Names the case in every failure below, since all cases run inside one test.
    SCOPED_TRACE(c.name);
    const ParsedChanges parsed = parseChanges(c.changes);
    // A change string that does not parse stops the whole test, since the rest of that case would
    // test nothing of applyChanges.
    ASSERT_TRUE(parsed.ok) << parsed.problem;
    const ChangedMonth out = applyChanges(c.month, parsed.changes);
    EXPECT_EQ(out.ok, c.problem.empty());
    EXPECT_EQ(out.problem, c.problem);
    // Compared byte for byte, so any change to spacing or separators around an edit fails the
    // case.
    EXPECT_EQ(out.document, c.changed);
  }
}

}  // namespace
}  // namespace capacity::view

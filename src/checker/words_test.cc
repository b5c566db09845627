/*
 * Table tests for the key lookups behind unknown-key findings. closestKey and nearShortKey name
 * the field that a stray key in a record most likely means. recordsReading names the other kinds
 * of record that read a key. Each case pairs a record kind and a key with the expected answers,
 * plus a label that is printed when an expectation fails.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "checker/findings.h"

namespace capacity::check {
namespace {

using records::RecordKind;

// Which field an unknown key most likely means decides whether it is a
// warning (the figures lack that field) or a note (nothing read is
// missing): a wrong "nothing" here reassures a planner falsely.
TEST(KeyWords, AKeyIsMatchedToTheFieldItMostLikelyMeans) {
  // A std::nullopt in closest or shortKey means the lookup must find no field. Short keys are
  // matched within the given record kind only, so "id" gives role_id for a role count and nothing
  // for a user.
  const struct {
    const char* what;
    RecordKind record;
    const char* key;
    std::optional<std::string> closest;  // closestKey
    std::optional<std::string> shortKey;  // nearShortKey
  } cases[] = {
      {"a typo two letters from a long key", RecordKind::Template, "zst_dya_mask", "zst_day_mask",
       std::nullopt},
      {"a key without the templates' zst_ prefix", RecordKind::Template, "minWorkers",
       "zst_min_workers", std::nullopt},
      {"a letter more than a holiday's id", RecordKind::Holiday, "ids", std::nullopt, "id"},
      {"a holiday's id with its letters swapped", RecordKind::Holiday, "di", std::nullopt, "id"},
      {"a holiday's id without its d", RecordKind::Holiday, "i", std::nullopt, "id"},
      {"a word of zst_day_mask with a letter left out", RecordKind::Template, "dy", std::nullopt,
       "zst_day_mask"},
      {"a word of a role count's role_id with a letter left out", RecordKind::RoleCount, "rol",
       std::nullopt, "role_id"},
      {"the word id of role_id, the only key of a role count that has it", RecordKind::RoleCount,
       "id", std::nullopt, "role_id"},
      {"zst is two letters from zst_id; as a word that every template key has it means none",
       RecordKind::Template, "zst", "zst_id", std::nullopt},
      {"a user's user_id is not read, so no short key is near it", RecordKind::User, "id",
       std::nullopt, std::nullopt},
      {"a short label near no key", RecordKind::Holiday, "xyz", std::nullopt, std::nullopt},
      {"a key longer than three letters is closestKey's alone", RecordKind::Holiday, "idss",
       std::nullopt, std::nullopt},
  };
  // Both lookups run on every case, so each case also proves that the lookup it does not target
  // stays silent. In every case here, a key over three letters gets nothing from nearShortKey.
  for (const auto& c : cases) {
    EXPECT_EQ(closestKey(c.record, c.key), c.closest) << c.what;
    EXPECT_EQ(nearShortKey(c.record, c.key), c.shortKey) << c.what;
  }
}

// Expects the record kinds other than the key's own that read the key, or an empty list when only
// its own record reads it or none does.
TEST(KeyWords, AKeyAnotherKindOfRecordReadsNamesThatRecord) {
  const struct {
    const char* what;
    RecordKind record;
    const char* key;
    std::vector<RecordKind> readIn;
  } cases[] = {
      {"a user's weekly hours in the payload", RecordKind::Payload, "required_hours_per_week",
       {RecordKind::User}},
      {"the same in camelCase", RecordKind::Payload, "requiredHoursPerWeek", {RecordKind::User}},
      {"a role count's count in a user", RecordKind::User, "count", {RecordKind::RoleCount}},
      {"a month in a template: the payload's or a holiday's", RecordKind::Template, "month",
       {RecordKind::Payload, RecordKind::Holiday}},
      {"a template's mask in a holiday", RecordKind::Holiday, "zst_day_mask",
       {RecordKind::Template}},
      {"a key no record reads", RecordKind::Holiday, "name", {}},
      {"a key only read where it stands is no other record's", RecordKind::Holiday, "day", {}},
      {"a user's name is not read anywhere", RecordKind::Payload, "name", {}},
  };
  // The vectors are compared whole, so the order of the kinds, Payload before Holiday for month,
  // is part of the expectation.
  for (const auto& c : cases) {
    EXPECT_EQ(recordsReading(c.record, c.key), c.readIn) << c.what;
  }
}

}  // namespace
}  // namespace capacity::check

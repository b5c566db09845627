// src/what_if: a planner's changes to a month, assessed by the engine; its gaps closed.

#include "what_if/what_if.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/file_testing.h"

namespace capacity::view {
namespace {

struct Setting {
  const calendar::Zone& zone;
  calendar::Instant now;
  engine::RunOptions options;
};

records::AssessResponse assess(const Setting& run, const std::string& month) {
  const engine::AssessedRecords r = engine::assessToRecords(month, run.options, run.zone, run.now);
  EXPECT_EQ(r.outcome, engine::Outcome::Report);
  return r.report;
}

std::string changed(const std::string& month, const std::string& changes) {
  const ParsedChanges parsed = parseChanges(changes);
  EXPECT_TRUE(parsed.ok) << parsed.problem;
  const ChangedMonth out = applyChanges(month, parsed.changes);
  EXPECT_TRUE(out.ok) << out.problem;
  return out.document;
}

// Whether the role is still short in the month's report.
bool isShort(const records::AssessResponse& report, int64_t role, bool required) {
  for (const records::RoleAssessment& line : report.Roles) {
    if (line.RoleId == role) {
      return line.RequiredShortfallMinutes > 0 || (!required && line.NiceShortfallMinutes > 0);
    }
  }
  return false;
}

// The fewest people the slow way: the document changed with add:ROLE:N
// for N = 1, 2, ... and each changed document assessed whole, one role at
// a time, as a planner would by hand.
int64_t fewestByHand(const Setting& run, const std::string& month, int64_t role, bool required) {
  for (int64_t people = 1; people <= kMostPeopleTried; ++people) {
    const std::string add = "add:" + std::to_string(role) + ":" + std::to_string(people);
    if (!isShort(assess(run, changed(month, add)), role, required)) return people;
  }
  return 0;
}

// closeGaps decodes the month once and tries every short role at once; its
// answers must be those of changing the document and assessing it whole,
// one role and one count at a time.
TEST(CloseGaps, FindsWhatAddingPeopleToTheDocumentOneByOneFinds) {
  const calendar::Zone zone = calendar::loadBerlin();
  const Setting run{zone, calendar::now(zone), {}};
  const std::string ward = readSourceFile(CAPACITY_SOURCE_DIR "/examples/ward-march-2024.json");
  ASSERT_FALSE(ward.empty());
  const char* const bases[] = {
      "",                                                  // the ward as it is
      "drop-user:201;drop-user:202;drop-user:210",         // a few people fewer
      "required:1:1:9;optional:2:2:5;optional:3:1:4",      // more demand, either kind
      "roles:203:1,2;roles:204:;hours:205:0.5",            // staff moved between roles
      "required:1:1:400",                                  // more than kMostPeopleTried close
  };
  for (const char* base : bases) {
    SCOPED_TRACE(base);
    const std::string month = changed(ward, base);
    const records::AssessResponse report = assess(run, month);
    const std::vector<GapClosure> closures = closeGaps(month, report, run.options, zone, run.now);
    size_t expected = 0;
    for (const bool required : {true, false}) {
      for (const records::RoleAssessment& line : report.Roles) {
        if (!isShort(report, line.RoleId, required)) continue;
        ASSERT_LT(expected, closures.size());
        const GapClosure& c = closures[expected++];
        EXPECT_EQ(c.role, line.RoleId);
        EXPECT_EQ(c.required, required);
        EXPECT_EQ(c.people, fewestByHand(run, month, line.RoleId, required)) << "role " << c.role;
        EXPECT_EQ(c.change, c.people == 0 ? "" : "add:" + std::to_string(c.role) + ":" +
                                                     std::to_string(c.people));
      }
    }
    EXPECT_EQ(closures.size(), expected);
  }
}

}  // namespace
}  // namespace capacity::view

// src/month_view: one month shown: its figures, verdict, findings, page and summary.

#include "month_view/figures.h"

#include <gtest/gtest.h>

#include <string>

namespace capacity::view {
namespace {

// Builds a role line from its id and five minute figures in the order id, required, optional,
// capacity, required shortfall, optional shortfall; the three remaining fields stay zero, so FTE
// figures play no part in these tests.
records::RoleAssessment role(int64_t id, int64_t required, int64_t nice, int64_t capacity, int64_t requiredShort,
              int64_t niceShort) {
  return records::RoleAssessment{id, required, nice, capacity, requiredShort, niceShort, 0, 0, 0};
}

// Every report gets the same March 2024 window and `weeks` identical week lines with zero figures;
// only their number matters to the people-needed figures, and zero weeks gives a report without
// any.
records::AssessResponse reportWith(std::vector<records::RoleAssessment> roles, records::Overall overall, size_t weeks = 5) {
  records::AssessResponse r;
  r.Window = {"2024-03-01T00:00:00+01:00", "2024-03-31T23:59:59+02:00"};
  r.Overall = overall;
  r.Roles = std::move(roles);
  for (size_t i = 0; i < weeks; ++i) r.Weeks.push_back({"2024-03-04T00:00:00+01:00", 0, 0, 0});
  return r;
}

// 2310 minutes is one person's week here: 15255 minutes over 5 weeks is 3051 a week, 1.32 people,
// rounded up to 2; 2310 * 4 + 1 minutes over 4 weeks just exceeds one person and also gives 2.
TEST(PeopleNeeded, TheShortfallSpreadOverTheWeeksOfTheMonthRoundedUp) {
  const struct {
    const char* what;
    uint64_t minutes;
    size_t weeks;
    uint64_t people;
  } cases[] = {
      {"the ward's role 1: 15255 minutes, 7 FTE, over 5 weeks", 15255, 5, 2},
      {"no shortfall", 0, 5, 0},
      {"one minute needs a person", 1, 4, 1},
      {"exactly one person's month", 2310 * 4, 4, 1},
      {"one minute more", 2310 * 4 + 1, 4, 2},
      {"the largest shortfall a role can report twice", 18446744073709551614u, 6,
       1330933915852061u},
  };
  // The last case is 2^64 − 2 minutes, two shortfalls of 2^63 − 1 added: over 6 weeks that is
  // 13860 minutes per person and 1330933915852060.001 people, so rounding up must not first add
  // the divisor to the minutes, which would wrap past 2^64.
  for (const auto& c : cases) {
    EXPECT_EQ(peopleNeeded(c.minutes, c.weeks), c.people) << c.what;
  }
  // Zero weeks would divide by zero, so the answer is empty rather than a number.
  EXPECT_FALSE(peopleNeeded(100, 0).has_value()) << "without weeks there is no answer";
}

// Hours come from the role minutes: 3000 + 1000 short minutes are 66.7 hours, 15255 + 1740 are
// 283.3, 1200 are 20 and 540 are 9; the percentage comes from the overall figures, and one hour
// takes the singular.
TEST(Verdict, OneSentenceForEveryKindOfMonth) {
  const struct {
    const char* what;
    records::AssessResponse report;
    std::string verdict;
  } cases[] = {
      {"required demand short overall",
       reportWith({role(1, 6000, 0, 3000, 3000, 0), role(2, 6000, 0, 5000, 1000, 0),
                   role(3, 100, 0, 200, 0, 0)},
                  {0.67, 1, 0, 0.4}),
       "Required demand is 67% covered: 2 roles short by 66.7 hours in total"},
      {"one role short while others' spare capacity covers it in total",
       reportWith({role(3, 6000, 800, 4800, 1200, 800), role(1, 4000, 0, 4620, 0, 0)},
                  {1, 1, 0.21, 0.92}),
       "Required demand is covered in total, but 1 role is short by 20 hours of it"},
      {"optional demand short",
       reportWith({role(1, 82290, 26490, 93525, 0, 15255), role(2, 40440, 13950, 52650, 0, 1740)},
                  {1, 0.72, 0, 0.82}),
       "Required demand is covered; optional demand is 72% covered: 2 roles short by 283.3 "
       "hours in total"},
      {"optional demand short for one role only",
       reportWith({role(1, 600, 600, 660, 0, 540), role(2, 600, 0, 2000, 0, 0)},
                  {1, 1, 0.5, 0.95}),
       "Required demand is covered; optional demand is covered in total, but 1 role is short "
       "by 9 hours of it"},
      {"a single hour", reportWith({role(1, 60, 60, 60, 0, 60)}, {1, 0, 0, 0.6}),
       "Required demand is covered; optional demand is 0% covered: 1 role short by 1 hour in "
       "total"},
      {"everything covered", reportWith({role(1, 1000, 0, 1125, 0, 0), role(2, 0, 500, 500, 0, 0)},
                                        {1, 1, 1, 1}),
       "All demand is covered, with a reserve of 8%"},
      {"no demand", reportWith({}, {1, 1, 1, 1}, 0),
       "No demand at all: no shift template of this month asks for any role"},
  };
  // Only the verdict text is checked; it carries no closing period, which the page adds.
  for (const auto& c : cases) {
    EXPECT_EQ(computeFigures(c.report).verdict, c.verdict) << c.what;
  }
}

// 503 roles of which only id 502, the last, is short: the first 500 in report order are shown, so
// the short role is among the 3 hidden ones yet still counted.
TEST(Figures, AtMost500RolesShownAndTheRestCounted) {
  std::vector<records::RoleAssessment> roles;
  for (int64_t id = 0; id < 503; ++id) roles.push_back(role(id, 100, 0, 0, id == 502 ? 100 : 0, 0));
  const records::AssessResponse report = reportWith(roles, {0.9, 1, 0, 0.5});
  const Figures f = computeFigures(report);
  ASSERT_EQ(f.shownRoles.size(), 500u);
  EXPECT_EQ(f.shownRoles.front().line->RoleId, 0);
  EXPECT_EQ(f.shownRoles.back().line->RoleId, 499);
  EXPECT_EQ(f.hiddenRoles, 3u);
  EXPECT_EQ(f.rolesShortOfRequired, 1u) << "hidden roles still count in the verdict";
}

// The window starts on 1 March, so a week starting on 26 February is marked; a start that cannot
// be read gives no date and no mark.
TEST(Figures, WeeksStartingBeforeTheMonthAreMarked) {
  records::AssessResponse report = reportWith({role(1, 60, 0, 60, 0, 0)}, {1, 1, 1, 1}, 0);
  report.Weeks = {{"2024-02-26T00:00:00+01:00", 0, 0, 0},
                  {"2024-03-04T00:00:00+01:00", 0, 0, 0},
                  {"not a date", 0, 0, 0}};
  const Figures f = computeFigures(report);
  EXPECT_EQ(f.monthTitle, "March 2024");
  ASSERT_EQ(f.weeks.size(), 3u);
  EXPECT_TRUE(f.weeks[0].startsBeforeMonth);
  EXPECT_FALSE(f.weeks[1].startsBeforeMonth);
  EXPECT_FALSE(f.weeks[2].start.has_value());
  EXPECT_FALSE(f.weeks[2].startsBeforeMonth);
}

// Texts before the heading are assumptions and the heading itself is dropped; `order` holds one
// index into `distinct` per shift, so indices 1,0,0,2,1,0 give night 3, lab 2, desk 1, six shifts
// in all.
TEST(Figures, DataIssuesGroupedMostShiftsFirstThenInOrderOfAppearance) {
  records::AssessResponse report = reportWith({role(1, 60, 0, 60, 0, 0)}, {1, 1, 1, 1});
  report.Assumptions = {"fixed 1", "fixed 2", "DATA ISSUES:"};
  report.DataIssues.distinct = {"night", "lab", "desk"};
  report.DataIssues.order = {1, 0, 0, 2, 1, 0};
  const Figures f = computeFigures(report);
  EXPECT_EQ(f.assumptions, (std::vector<std::string_view>{"fixed 1", "fixed 2"}));
  ASSERT_EQ(f.issues.size(), 3u);
  EXPECT_EQ(f.issues[0].text, "night");
  EXPECT_EQ(f.issues[0].shifts, 3u);
  EXPECT_EQ(f.issues[1].text, "lab");
  EXPECT_EQ(f.issues[1].shifts, 2u);
  EXPECT_EQ(f.issues[2].text, "desk");
  EXPECT_EQ(f.issues[2].shifts, 1u);
  EXPECT_EQ(f.issueShifts, 6u);
}

// Every text has one shift except the last, which has two and so comes first; ties keep report
// order, so texts kShownIssueTexts − 1 and kShownIssueTexts fall off the list as 2 hidden texts of
// 2 shifts, while the total counts every shift.
TEST(Figures, DataIssueTextsBeyondTheLimitAreCounted) {
  records::AssessResponse report = reportWith({role(1, 60, 0, 60, 0, 0)}, {1, 1, 1, 1});
  report.Assumptions = {"DATA ISSUES:"};
  for (uint32_t i = 0; i < kShownIssueTexts + 2; ++i) {
    report.DataIssues.distinct.push_back("issue " + std::to_string(i));
    report.DataIssues.order.push_back(i);
    if (i == kShownIssueTexts + 1) report.DataIssues.order.push_back(i);
  }
  const Figures f = computeFigures(report);
  ASSERT_EQ(f.issues.size(), kShownIssueTexts);
  EXPECT_EQ(f.issues[0].text, "issue " + std::to_string(kShownIssueTexts + 1))
      << "the text of two shifts comes first";
  EXPECT_EQ(f.hiddenIssueTexts, 2u);
  EXPECT_EQ(f.hiddenIssueShifts, 2u);
  EXPECT_EQ(f.issueShifts, kShownIssueTexts + 3);
}

// Without the heading nothing is a data issue, and repeated assumption texts are kept as repeated.
TEST(Figures, WithoutTheHeadingEveryTextIsAnAssumption) {
  records::AssessResponse report = reportWith({}, {1, 1, 1, 1}, 0);
  report.Assumptions = {"a", "b", "a"};
  const Figures f = computeFigures(report);
  EXPECT_EQ(f.assumptions, (std::vector<std::string_view>{"a", "b", "a"}));
  EXPECT_TRUE(f.issues.empty());
  EXPECT_EQ(f.issueShifts, 0u);
}

}  // namespace
}  // namespace capacity::view

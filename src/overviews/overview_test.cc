// src/overviews: the year and the organisation at a glance, as page, text and CSV.

#include "overviews/overview.h"

#include <gtest/gtest.h>

#include "overviews/overview_page.h"

namespace capacity::view {
namespace {

// Each case gives the legend's text for shades 1 to 6. Every count from 1 to the largest must then
// land on a shade whose legend text is not empty. With a largest of 2, shades 3 and 6 read "1" and
// "2" and the other four are empty, so neither count may fall on those four.
TEST(GridShades, EachCellTakesTheShadeWhoseRangeTheLegendGivesIt) {
  const struct {
    const char* what;
    uint64_t largest;
    std::vector<std::string> legend;  // shades 1 to 6; "" when no count falls there
  } cases[] = {
      {"one person at most: the darkest shade only", 1, {"", "", "", "", "", "1"}},
      {"two people at most", 2, {"", "", "1", "", "", "2"}},
      {"six people: one shade each", 6, {"1", "2", "3", "4", "5", "6"}},
      {"twelve people: two each", 12, {"1\xE2\x80\x93" "2", "3\xE2\x80\x93" "4", "5\xE2\x80\x93" "6",
                                       "7\xE2\x80\x93" "8", "9\xE2\x80\x93" "10", "11\xE2\x80\x93" "12"}},
      {"seven people: the first shade holds two", 7, {"1", "2", "3", "4", "5", "6\xE2\x80\x93" "7"}},
  };
  for (const auto& c : cases) {
    for (int shade = 1; shade <= kGridShades; ++shade) {
      EXPECT_EQ(shadeRangeText(shade, c.largest), c.legend[static_cast<size_t>(shade - 1)])
          << c.what << ", shade " << shade;
    }
    for (uint64_t p = 1; p <= c.largest; ++p) {
      const int shade = shadeOf(p, c.largest);
      const std::string range = shadeRangeText(shade, c.largest);
      EXPECT_FALSE(range.empty()) << c.what << ": " << p << " people on a shade the legend lacks";
    }
    // Zero people take shade 0, which lies outside the legend's six shades, and the largest count
    // always takes the darkest shade, kGridShades.
    EXPECT_EQ(shadeOf(0, c.largest), 0) << c.what;
    EXPECT_EQ(shadeOf(c.largest, c.largest), kGridShades) << c.what << ": the largest is darkest";
  }
  // A largest count of 2^52 checks that the shade a count gets is still computed without overflow
  // when the count is that large.
  EXPECT_EQ(shadeOf(uint64_t{1} << 52, uint64_t{1} << 52), kGridShades) << "no overflow";
}

// Builds a successfully read input whose window starts and ends at `start`, with the given role
// lines and `weeks` identical zeroed week lines; the week count enters the people figures (five
// weeks here).
Loaded reportInput(const std::string& start, std::vector<records::RoleAssessment> roles, size_t weeks) {
  Loaded in;
  in.path = start;
  in.ok = true;
  in.report.Window = {start, start};
  in.report.Roles = std::move(roles);
  for (size_t i = 0; i < weeks; ++i) in.report.Weeks.push_back({start, 0, 0, 0});
  return in;
}

TEST(Overview, MonthsInCalendarOrderRolesByShortfallPagesNamedByMonth) {
  // Role 9 is short of required demand in March only; role 2 of optional
  // demand in both months; role 5 has no demand in March.
  const Loaded april = reportInput("2024-04-01T00:00:00+02:00",
                                   {{2, 100, 9000, 0, 0, 4620, 0, 0, 0}, {5, 60, 0, 60, 0, 0, 0, 0, 0}}, 5);
  const Loaded march = reportInput("2024-03-01T00:00:00+01:00",
                                   {{9, 2310, 0, 0, 2310, 0, 0, 0, 0}, {2, 100, 9000, 0, 0, 4621, 0, 0, 0}}, 5);
  const Loaded marchAgain = reportInput("2024-03-01T00:00:00+01:00", {}, 5);
  // April is given first and March twice. The overview orders months by calendar, keeps the two
  // Marches in the order given, and gives the second its own page name with a "-2" suffix.
  const Overview o = computeOverview({&april, &march, &marchAgain}, true);
  ASSERT_EQ(o.months.size(), 3u);
  EXPECT_EQ(o.months[0].input, &march);
  EXPECT_EQ(o.months[1].input, &marchAgain) << "the same month keeps the input order";
  EXPECT_EQ(o.months[2].input, &april);
  EXPECT_EQ(o.months[0].pageFile, "2024-03.html");
  EXPECT_EQ(o.months[1].pageFile, "2024-03-2.html");
  EXPECT_EQ(o.months[2].pageFile, "2024-04.html");
  // Three rows for the three distinct role ids across all inputs, however many inputs mention each
  // one.
  ASSERT_EQ(o.roles.size(), 3u);
  EXPECT_EQ(o.roles[0].roleId, 9) << "required shortfall first";
  EXPECT_EQ(o.roles[1].roleId, 2);
  EXPECT_EQ(o.roles[2].roleId, 5);
  // 4621 minutes over 5 weeks of 2310: 1 person; 2310 over 5 weeks: 1.
  EXPECT_EQ(o.roles[1].people[0], std::optional<uint64_t>(1));
  // The second March input has no role lines, so every role's cell in its column is nullopt rather
  // than zero.
  EXPECT_EQ(o.roles[1].people[1], std::nullopt) << "no line in the empty March";
  EXPECT_EQ(o.roles[1].people[2], std::optional<uint64_t>(1));
  EXPECT_EQ(o.roles[2].people[0], std::nullopt);
  // Role 5 has a line only in April, and that line yields 0 people; in March it has no line and
  // stays nullopt.
  EXPECT_EQ(o.roles[2].people[2], std::optional<uint64_t>(0));
  // 9241 is 4620 plus 4621: role 2's two months are summed.
  EXPECT_EQ(o.roles[1].optionalShortfallMinutes, 9241u);
  EXPECT_EQ(o.roles[1].monthsShort, 2u);
  ASSERT_EQ(o.largestGaps.size(), 3u);
  // Roles 9 and 2 both need one person in March; the tie goes to role 2, whose shortfall there is
  // the larger.
  EXPECT_EQ(o.roles[o.largestGaps[0].role].roleId, 2) << "ties broken by the larger shortfall";
  EXPECT_EQ(o.largestGaps[0].month, 0u);
}

}  // namespace
}  // namespace capacity::view

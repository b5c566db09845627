#include "records/json_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace capacity::records {
namespace {

TEST(JsonWriter, DoublesUseShortestFormAndSwitchToExponentOutsidePlainRange) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {0.1, "0.1"},
      {0.57, "0.57"},
      {2.5, "2.5"},
      {1, "1"},
      {100, "100"},
      {0, "0"},
      {-0.0, "-0"},
      {0.000001, "0.000001"},
      {0.0000001, "1e-7"},
      {1.5e-7, "1.5e-7"},
      {2.5e-10, "2.5e-10"},
      {1e20, "100000000000000000000"},
      {1e21, "1e+21"},
      {-1e21, "-1e+21"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {5e-324, "5e-324"},
      {0.9999999999999999, "0.9999999999999999"},
      {-0.3, "-0.3"},
  };
  for (const Case& c : cases) {
    std::string out;
    ASSERT_TRUE(appendJsonDouble(out, c.value)) << c.text;
    EXPECT_EQ(out, c.text);
  }
}

TEST(JsonWriter, WholeDoublesFrom2To53UpTo1e21AreShortestDigitsPaddedWithZeros) {
  struct Case {
    const char* why;
    double value;
    const char* text;
  } cases[] = {
      {"2^53 - 1: below 2^53 the exact digits are the shortest", 0x1.fffffffffffffp+52,
       "9007199254740991"},
      {"2^53 itself", 0x1p53, "9007199254740992"},
      {"2^53 + 2, the next double", 0x1.0000000000001p+53, "9007199254740994"},
      {"2^54 needs all 17 digits", 0x1p54, "18014398509481984"},
      {"2^54 + 4, the next double", 0x1.0000000000001p+54, "18014398509481988"},
      {"2^57 (read from 144115188075855877): one digit fewer than exact",
       144115188075855877.0, "144115188075855870"},
      {"2^60: 16 digits, three zeros", 0x1p60, "1152921504606847000"},
      {"2^60 + 256, the next double", 0x1.0000000000001p+60, "1152921504606847200"},
      {"minus 2^60 keeps its sign", -0x1p60, "-1152921504606847000"},
      {"1e20", 1e20, "100000000000000000000"},
      {"the double after 1e20", 0x1.5af1d78b58c41p+66, "100000000000000020000"},
      {"123456789012345680000 (exactly ...683968)", 123456789012345680000.0,
       "123456789012345680000"},
      {"2^69", 0x1p69, "590295810358705700000"},
      {"the largest double below 1e21", 0x1.b1ae4d6e2ef4fp+69, "999999999999999900000"},
  };
  for (const Case& c : cases) {
    std::string out;
    ASSERT_TRUE(appendJsonDouble(out, c.value)) << c.why;
    EXPECT_EQ(out, c.text) << c.why;
  }
}

TEST(JsonWriter, NonFiniteDoublesCannotBeWritten) {
  std::string out;
  EXPECT_FALSE(appendJsonDouble(out, std::numeric_limits<double>::quiet_NaN()));
  EXPECT_FALSE(appendJsonDouble(out, std::numeric_limits<double>::infinity()));
  EXPECT_FALSE(appendJsonDouble(out, -std::numeric_limits<double>::infinity()));
}

TEST(JsonWriter, StringEscapes) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"plain", "\"plain\""},
      {"<a&b>", "\"<a&b>\""},
      {"q\"b\\", "\"q\\\"b\\\\\""},
      {"\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
      {std::string("\x00\x01\x07\x1f", 4), "\"\\u0000\\u0001\\u0007\\u001f\""},
      {"\x7f", "\"\x7f\""},
      {"\xE2\x80\xA8|\xE2\x80\xA9", "\"\\u2028|\\u2029\""},
      {"\xE2\x86\x92 \xF0\x9F\x98\x80", "\"\xE2\x86\x92 \xF0\x9F\x98\x80\""},
      {"a\xE2\x82" "b", "\"a\\ufffd\\ufffdb\""},
      {"\xC0\xAF", "\"\\ufffd\\ufffd\""},          // overlong
      {"\xED\xA0\x80", "\"\\ufffd\\ufffd\\ufffd\""},  // encoded surrogate
      {"\xFF", "\"\\ufffd\""},
  };
  for (const Case& c : cases) {
    std::string out;
    appendJsonString(out, c.in);
    EXPECT_EQ(out, c.out);
  }
}

AssessResponse sampleReport() {
  AssessResponse r;
  r.RunId = "r1";
  r.CreatedAtISO = "2026-01-02T03:04:05Z";
  r.Window = {"2021-02-01T00:00:00+01:00", "2021-02-28T23:59:59+01:00"};
  r.ReserveTargetPct = 0.1;
  r.Overall = {1, 1, 0.21, 0.92};
  r.Roles.push_back({3, 6000, 800, 4800, 1200, 800, 1, 1, 1});
  r.Weeks.push_back({"2021-02-01T00:00:00+01:00", 4500, 700, 5310});
  r.Assumptions = {"a", "b"};
  return r;
}

TEST(JsonWriter, ReportHasFieldOrderKeysAndOneLineFeed) {
  const auto text = encodeReport(sampleReport());
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text,
            "{\"runId\":\"r1\",\"createdAtISO\":\"2026-01-02T03:04:05Z\","
            "\"window\":{\"startISO\":\"2021-02-01T00:00:00+01:00\",\"endISO\":\"2021-02-28T23:59:59+01:00\"},"
            "\"reserveTargetPct\":0.1,"
            "\"overall\":{\"requiredCoveragePct\":1,\"niceCoveragePct\":1,\"reserveCoveragePct\":0.21,\"progressScore\":0.92},"
            "\"roles\":[{\"roleId\":3,\"requiredMinutes\":6000,\"niceMinutes\":800,\"capacityMinutes\":4800,"
            "\"requiredShortfallMinutes\":1200,\"niceShortfallMinutes\":800,\"fteNeededForRequired\":1,"
            "\"fteNeededForNice\":1,\"fteNeededTotal\":1}],"
            "\"weeks\":[{\"weekStartISO\":\"2021-02-01T00:00:00+01:00\",\"requiredMinutes\":4500,\"niceMinutes\":700,\"capacityMinutes\":5310}],"
            "\"assumptions\":[\"a\",\"b\"]}\n");
}

TEST(JsonWriter, EmptyListsAreWrittenAsEmptyArrays) {
  AssessResponse r = sampleReport();
  r.Roles.clear();
  r.Weeks.clear();
  const auto text = encodeReport(r);
  ASSERT_TRUE(text.has_value());
  EXPECT_NE(text->find("\"roles\":[],\"weeks\":[]"), std::string::npos);
}

TEST(JsonWriter, NonFiniteReserveTargetFailsTheWholeReport) {
  AssessResponse r = sampleReport();
  r.ReserveTargetPct = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(encodeReport(r).has_value());
  r.ReserveTargetPct = -std::numeric_limits<double>::infinity();
  EXPECT_FALSE(encodeReport(r).has_value());
}

TEST(JsonWriter, IntegersAtTheLimits) {
  std::string out;
  appendJsonInt(out, std::numeric_limits<int64_t>::min());
  out.push_back(' ');
  appendJsonInt(out, std::numeric_limits<int64_t>::max());
  out.push_back(' ');
  appendJsonInt(out, 0);
  EXPECT_EQ(out, "-9223372036854775808 9223372036854775807 0");
}

}  // namespace
}  // namespace capacity::records

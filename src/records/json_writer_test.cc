/*
 * Exercises the JSON writer from its smallest parts up to whole reports. Numbers are checked
 * against exact expected texts. String escaping is compared with a plain byte-by-byte reference,
 * at every offset within a word and on pseudo-random bytes. Reports are built from a small sample,
 * and `encodeReport` gives the whole text that streamed pieces must add up to. The last tests
 * cover sink failure, non-finite numbers and the integer limits.
 */
#include "records/json_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "common/utf8.h"

namespace capacity::records {
namespace {

// The range edges matter most: 0.000001 is still plain and 1e-7 is not, 1e20 is plain and 1e21 is
// not. -0.0 counts as magnitude zero, so it takes the plain form and keeps its sign.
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

// From 2^53 on, neighbouring doubles are 2 or more apart, so the shortest digits that read back to
// the same double can stop before the units. For 2^60 = 1152921504606846976 the next doubles are
// 256 away, so 1152921504606847 (16 digits) plus three zeros already identifies it.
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
  // `appendJsonDouble` returns before touching `out`, so the same string can be reused for each
  // value.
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

// The escaping rules one byte at a time, as plainly as they read: the
// reference for the word-at-a-time scanner.
std::string referenceEscape(std::string_view text) {
  // Deliberately has no word-at-a-time path and no run copying, so a mismatch points at the fast
  // scanner in `appendJsonString`.
  std::string out = "\"";
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = p[i];
    if (c >= 0x80) {
      const DecodedRune r = decodeRune(p + i, text.size() - i);
      if (!r.valid) {
        out += "\\ufffd";
      } else if (r.rune == 0x2028 || r.rune == 0x2029) {
        out += r.rune == 0x2028 ? "\\u2028" : "\\u2029";
      } else {
        out.append(text.substr(i, static_cast<size_t>(r.width)));
      }
      i += static_cast<size_t>(r.width);
      continue;
    }
    static const char* const kNamed[] = {"\\b", "\\t", "\\n", nullptr, "\\f", "\\r"};
    if (c == '"') {
      out += "\\\"";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c >= 8 && c <= 13 && kNamed[c - 8] != nullptr) {
      out += kNamed[c - 8];
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out.push_back(static_cast<char>(c));
    }
    ++i;
  }
  return out + "\"";
}

// Space and '~' are the edges of the plain range and DEL is just past it. These catch a wrong
// borrow or high-bit test in the word check.
TEST(JsonWriter, EscapingMatchesTheByteByByteRulesAtEveryOffsetOfAWord) {
  // Each special byte or sequence at every position within and across
  // eight-byte words, in plain text of several lengths.
  const std::string specials[] = {
      "\"", "\\", "\n", std::string(1, '\0'), "\x1f", "\x7f", " ", "~",
      "\xC3\xA9",            // é
      "\xE2\x86\x92",        // the arrow
      "\xE2\x80\xA8",        // U+2028
      "\xF0\x9F\x98\x80",    // four bytes
      "\xE2\x82",            // cut short
      "\xFF", "\xC0\xAF"};
  for (const std::string& special : specials) {
    // Up to 17 leading bytes puts the special at every offset of the first, second and third
    // words. The `after` lengths let it be read either in a full word or in the byte-by-byte tail.
    for (size_t before = 0; before <= 17; ++before) {
      for (const size_t after : {size_t{0}, size_t{1}, size_t{7}, size_t{8}, size_t{9}, size_t{20}}) {
        const std::string text = std::string(before, 'a') + special + std::string(after, 'z');
        std::string out;
        appendJsonString(out, text);
        ASSERT_EQ(out, referenceEscape(text))
            << "special byte(s) " << referenceEscape(special) << " after " << before
            << " plain bytes, followed by " << after;
      }
    }
  }
}

TEST(JsonWriter, EscapingMatchesTheByteByByteRulesOnPseudoRandomBytes) {
  // A fixed seed makes any failure repeat. The high bits are taken because the low bits of such a
  // generator cycle quickly.
  uint64_t state = 12345;
  auto next = [&] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<unsigned>(state >> 33);
  };
  for (int n = 0; n < 3000; ++n) {
    // Lengths 0 to 39, so texts both shorter and longer than a word occur.
    std::string text(next() % 40, ' ');
    for (char& c : text) {
      // Mostly printable ASCII, now and then anything.
      c = static_cast<char>(next() % 4 == 0 ? next() % 256 : 0x20 + next() % 95);
    }
    std::string out;
    appendJsonString(out, text);
    ASSERT_EQ(out, referenceEscape(text)) << "text " << n << ": " << referenceEscape(text);
  }
}

// A small report with one role and one week. Values such as 0.1 and 0.21 check shortest-form
// doubles inside the report, and whole doubles such as 6000 check that no fraction is added.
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

// Keys come in the order of the report's field rows, with no spaces, and the text ends with
// exactly one line feed.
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
  // `sendValue` writes the brackets even when the loop body never runs.
  EXPECT_NE(text->find("\"roles\":[],\"weeks\":[]"), std::string::npos);
}

TEST(JsonWriter, NonFiniteReserveTargetFailsTheWholeReport) {
  AssessResponse r = sampleReport();
  // Both cases fail in `finite` before any byte is produced, so no partial text is returned.
  r.ReserveTargetPct = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(encodeReport(r).has_value());
  r.ReserveTargetPct = -std::numeric_limits<double>::infinity();
  EXPECT_FALSE(encodeReport(r).has_value());
}

// A report whose data issues come to several pieces: 3 distinct texts
// referenced 30,000 times.
AssessResponse reportWithManyIssues() {
  AssessResponse r = sampleReport();
  r.Assumptions.push_back(kDataIssuesHeading);
  r.DataIssues.distinct = {"first \"quoted\" issue", "second issue \xE2\x86\x92", "third"};
  // i * 7 % 3 cycles 0, 1, 2, 0, ..., so all three texts are referenced about 10,000 times each.
  for (uint32_t i = 0; i < 30000; ++i) r.DataIssues.order.push_back(i * 7 % 3);
  return r;
}

// References are written in list order, so a text appears once per reference. Each copy is escaped
// once, which gives "line\\nbreak" with its newline escaped.
TEST(JsonWriter, DataIssuesFollowTheAssumptionsOneTextPerReference) {
  AssessResponse r = sampleReport();
  r.Assumptions.push_back(kDataIssuesHeading);
  r.DataIssues.distinct = {"x<y", "line\nbreak"};
  r.DataIssues.order = {1, 0, 0, 1};
  const auto text = encodeReport(r);
  ASSERT_TRUE(text.has_value());
  EXPECT_NE(text->find("\"assumptions\":[\"a\",\"b\",\"DATA ISSUES:\",\"line\\nbreak\","
                       "\"x<y\",\"x<y\",\"line\\nbreak\"]}\n"),
            std::string::npos)
      << *text;

  // Clearing the assumptions also removes the heading. The first copied issue then starts without
  // the comma stored before it in the escaped buffer.
  r.Assumptions.clear();  // no texts before the issues: no comma before the first
  const auto alone = encodeReport(r);
  ASSERT_TRUE(alone.has_value());
  EXPECT_NE(alone->find("\"assumptions\":[\"line\\nbreak\",\"x<y\","), std::string::npos) << *alone;
}

TEST(JsonWriter, StreamedReportComesInBoundedPiecesThatMakeTheWholeText) {
  const AssessResponse r = reportWithManyIssues();
  std::vector<std::string> pieces;
  const ReportSink collect = [&](std::string_view piece) {
    pieces.emplace_back(piece);
    return 0;
  };
  const StreamResult result = streamReport(r, collect);
  EXPECT_EQ(result.status, StreamStatus::Written);
  std::string joined;
  for (const std::string& piece : pieces) {
    EXPECT_FALSE(piece.empty());
    // A piece is sent as soon as it reaches the size, so it exceeds it by
    // at most one element.
    EXPECT_LT(piece.size(), kReportPieceBytes + 64);
    joined += piece;
  }
  // About 500 kB in 64 KiB pieces comes to roughly eight sends.
  EXPECT_GT(pieces.size(), 5u) << "about 500 kB of issues";
  const auto whole = encodeReport(r);
  ASSERT_TRUE(whole.has_value());
  // Equal texts show that where the pieces break does not change any byte.
  EXPECT_EQ(joined, *whole);
  EXPECT_EQ(joined.back(), '\n');
}

TEST(JsonWriter, SinkFailurePartWayStopsTheReport) {
  const AssessResponse r = reportWithManyIssues();
  int calls = 0;
  // 28 stands in as the errno of the failed write. Once `error` is set in the `PieceWriter`,
  // `send` and `sendWhenFull` return false and each caller returns at once.
  const ReportSink failSecond = [&](std::string_view) { return ++calls == 2 ? 28 : 0; };
  const StreamResult result = streamReport(r, failSecond);
  EXPECT_EQ(result.status, StreamStatus::SinkFailed);
  EXPECT_EQ(result.error, 28);
  // A third call would mean a piece was sent after the failure.
  EXPECT_EQ(calls, 2) << "nothing more after the failed piece";
}

TEST(JsonWriter, NonFiniteNumberSendsNothingAtAll) {
  AssessResponse r = reportWithManyIssues();
  // The bad value sits inside a record of the roles list, so this checks that `finite` descends
  // into lists of records.
  r.Roles[0].FTENeededTotal = std::numeric_limits<double>::infinity();
  int calls = 0;
  const ReportSink count = [&](std::string_view) { return ++calls, 0; };
  EXPECT_EQ(streamReport(r, count).status, StreamStatus::NotEncodable);
  r = reportWithManyIssues();
  r.ReserveTargetPct = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(streamReport(r, count).status, StreamStatus::NotEncodable);
  // The counter is shared by both runs, so zero shows that neither run reached the sink.
  EXPECT_EQ(calls, 0);
}

TEST(JsonWriter, IntegersAtTheLimits) {
  std::string out;
  // The minimum is 20 characters with its sign, which fits the 24-byte buffer.
  appendJsonInt(out, std::numeric_limits<int64_t>::min());
  out.push_back(' ');
  appendJsonInt(out, std::numeric_limits<int64_t>::max());
  out.push_back(' ');
  appendJsonInt(out, 0);
  EXPECT_EQ(out, "-9223372036854775808 9223372036854775807 0");
}

}  // namespace
}  // namespace capacity::records

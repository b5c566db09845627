// Reading zone files: every version and block, malformed and truncated
// files, and where the Berlin zone is looked for.
#include "calendar/zone.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <sstream>
#include <span>
#include <string>
#include <unistd.h>
#include <vector>
#include "calendar/zone_testing.h"

namespace capacity::calendar {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// The UTC zone must give a single period covering the whole int64 time line, so both extremes and
// zero are each checked for offset 0 and open bounds.
TEST(ParseZoneFile, UtcZoneHasOneOffsetForAllTime) {
  const Zone z = utcZone();
  EXPECT_EQ(z.name, "UTC");
  for (int64_t t : {kMin, int64_t{0}, kMax}) {
    const ZonePeriod p = lookupPeriod(z, t);
    EXPECT_EQ(p.offset, 0);
    EXPECT_EQ(p.start, kMin);
    EXPECT_EQ(p.end, kMax);
  }
}

TEST(ParseZoneFile, AcceptsEveryVersionAndReadsTheRightBlock) {
  // If the reader took this 32-bit block instead of the 64-bit one, the offsets check below would
  // see 999 in place of 3600.
  Block decoy = miniBerlin();  // a 32-bit block that differs from the 64-bit one
  decoy.recs[1].utoff = 999;
  Block withLeaps = miniBerlin();
  // Leap records and indicator counts equal to the three time types have to be skipped over
  // without changing the parsed changes; counts of 2 or 4 are refused in RefusesMalformedData.
  withLeaps.leaps = {{utc(1972, 6, 30, 23, 59, 60), 1}, {utc(1972, 12, 31, 23, 59, 60), 2}};
  withLeaps.isstdcnt = 3;
  withLeaps.isutcnt = 3;

  struct Case {
    const char* what;
    std::string bytes;
    size_t changes;
    bool footer;
  };
  // Each case lists how many explicit changes and whether a footer rule should come out; an empty
  // footer gives no rule, and "/167" sits at the stated upper limit of a rule's time.
  const Case cases[] = {
      {"version 1", encodeV1(miniBerlin()), 5, false},
      {"version 2, slim 32-bit block", validV2(), 5, true},
      {"version 2, 32-bit block ignored", encodeV2('2', decoy, miniBerlin(), "CET-1CEST,M3.5.0,M10.5.0/3"), 5, true},
      {"version 3", encodeV2('3', slimV1(), miniBerlin(), "<+01>-1<+02>,M3.5.0,M10.5.0/167"), 5, true},
      {"version 4", encodeV2('4', slimV1(), miniBerlin(), "CET-1CEST,M3.5.0,M10.5.0/3"), 5, true},
      {"empty footer", encodeV2('2', slimV1(), miniBerlin(), ""), 5, false},
      {"leap seconds and indicators", encodeV2('2', slimV1(), withLeaps, "CET-1CEST,M3.5.0,M10.5.0/3"), 5, true},
      {"no changes", encodeV2('2', slimV1(), slimV1(), ""), 0, false},
  };
  for (const auto& c : cases) {
    auto z = parseZoneFile(c.bytes, "Europe/Berlin");
    ASSERT_TRUE(z.has_value()) << c.what;
    EXPECT_EQ(z->name, "Europe/Berlin");
    EXPECT_EQ(z->changeTimes.size(), c.changes) << c.what;
    EXPECT_EQ(z->footer.has_value(), c.footer) << c.what;
    // Only the files built from miniBerlin carry the local-mean-time, winter and summer offsets
    // that can be checked here.
    if (c.changes == 5) {
      EXPECT_EQ(z->offsets, (std::vector<int64_t>{3208, 3600, 7200})) << c.what;
      // Early June 2024 falls before the last listed change, so the summer offset comes from the
      // listed periods; 1893 lies before the first change and takes the first time type,
      // +00:53:28.
      EXPECT_EQ(lookupPeriod(*z, utc(2024, 6, 1)).offset, 7200) << c.what;
      EXPECT_EQ(lookupPeriod(*z, utc(1893, 1, 1)).offset, 3208) << c.what;
    }
  }
}

// Without a footer rule the period after the last change, the end of summer time on 2024-10-27 at
// 01:00 UTC, runs open to the top of the range, so a date in 2500 still reads as winter time.
TEST(ParseZoneFile, LastListedPeriodWithoutFooterLastsForever) {
  auto z = parseZoneFile(encodeV1(miniBerlin()), "Europe/Berlin");
  ASSERT_TRUE(z.has_value());
  const ZonePeriod p = lookupPeriod(*z, utc(2500, 7, 1));
  EXPECT_EQ(p.offset, 3600);
  EXPECT_EQ(p.start, utc(2024, 10, 27, 1));
  EXPECT_EQ(p.end, kMax);
}

// The extremes -2^31 and 2^31-1 must come back sign-extended into int64, not read as unsigned
// values.
TEST(ParseZoneFile, VersionOneTimesAreSigned32Bit) {
  Block b = miniBerlin();
  b.times = {-2147483648LL, -1, 2147483647LL};
  b.types = {1, 2, 1};
  auto z = parseZoneFile(encodeV1(b), "X");
  ASSERT_TRUE(z.has_value());
  EXPECT_EQ(z->changeTimes, (std::vector<int64_t>{-2147483648LL, -1, 2147483647LL}));
}

// Each mutation starts from a fresh miniBerlin and is tried both as a version 1 file and as the
// 64-bit block of a version 2 file, so both read paths must refuse it.
TEST(ParseZoneFile, RefusesMalformedData) {
  using Mutate = std::function<void(Block&)>;
  struct Case {
    const char* what;
    Mutate mutate;
  };
  const Case cases[] = {
      {"no time types", [](Block& b) { b.times.clear(); b.types.clear(); b.recs.clear(); }},
      {"type index out of range", [](Block& b) { b.types[2] = 3; }},
      {"times out of order", [](Block& b) { std::swap(b.times[1], b.times[2]); }},
      {"repeated time", [](Block& b) { b.times[2] = b.times[1]; }},
      {"offset of 26 hours", [](Block& b) { b.recs[1].utoff = 26 * 3600; }},
      {"offset of -26 hours", [](Block& b) { b.recs[1].utoff = -26 * 3600; }},
      {"most negative offset", [](Block& b) { b.recs[1].utoff = std::numeric_limits<int32_t>::min(); }},
      {"summer flag 2", [](Block& b) { b.recs[2].isdst = 2; }},
      {"designation out of range", [](Block& b) { b.recs[2].desig = 13; }},
      {"no designations", [](Block& b) { b.chars.clear(); for (auto& r : b.recs) r.desig = 0; }},
      {"standard indicators for some types", [](Block& b) { b.isstdcnt = 2; }},
      {"UT indicators for too many types", [](Block& b) { b.isutcnt = 4; }},
  };
  for (const auto& c : cases) {
    Block b = miniBerlin();
    c.mutate(b);
    EXPECT_FALSE(parseZoneFile(encodeV1(b), "X").has_value()) << c.what << " (version 1)";
    EXPECT_FALSE(parseZoneFile(encodeV2('2', slimV1(), b, ""), "X").has_value())
        << c.what << " (version 2)";
  }
}

// Each case changes one thing in an otherwise valid version 2 file; the footer must sit between
// two line feeds, and nothing may follow it.
TEST(ParseZoneFile, RefusesMalformedFraming) {
  const std::string good = validV2();
  const size_t second = encodeBlock('2', slimV1(), 4).size();  // start of the 64-bit header
  // The replacement overwrites bytes in place and keeps the length, so only the named field
  // differs from the good file.
  auto patched = [&](size_t at, std::string_view with) {
    std::string s = good;
    s.replace(at, with.size(), with);
    return s;
  };
  struct Case {
    const char* what;
    std::string bytes;
  };
  // The huge counts claim far more data than the file holds and must be refused rather than read
  // or allocated for; version 1 data has no footer, so even a lone line feed after it is refused.
  const Case cases[] = {
      {"empty", ""},
      {"bad magic", patched(0, "TZiF")},
      {"version 1 byte '1'", patched(4, "1")},
      {"version 5", patched(4, "5")},
      {"second header of another version", patched(second + 4, "3")},
      {"second header without magic", patched(second, "TZix")},
      {"trailing byte", good + "x"},
      {"footer without final line feed", good.substr(0, good.size() - 1)},
      {"footer without leading line feed",
       encodeBlock('2', slimV1(), 4) + encodeBlock('2', miniBerlin(), 8) + "CET-1\n"},
      {"footer with a line feed inside", encodeV2('2', slimV1(), miniBerlin(), "CET-1\nCET-1")},
      {"footer that is no TZ string", encodeV2('2', slimV1(), miniBerlin(), "Central European")},
      {"trailing byte after version 1 data", encodeV1(miniBerlin()) + "\n"},
      {"huge transition count", patched(second + 32, "\xff\xff\xff\xff")},
      {"huge designation count", patched(second + 40, "\x7f\xff\xff\xff")},
      {"huge leap count in the 32-bit block", patched(28, "\xff\xff\xff\xff")},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(parseZoneFile(c.bytes, "X").has_value()) << c.what;
  }
}

// Every proper prefix of a real file is truncated and must be refused;
// every single-byte change must give no zone or a sound one.
TEST(ParseZoneFile, TruncatedAndCorruptedFilesNeverBreakTheReader) {
  // A real compiled file is added when the host has one, so the checks are not limited to the test
  // encoder's layout.
  std::vector<std::string> files = {validV2(), encodeV1(miniBerlin())};
  if (fs::exists(kHostBerlin)) files.push_back(readFile(kHostBerlin));
  for (const std::string& file : files) {
    ASSERT_TRUE(parseZoneFile(file, "X").has_value());
    // Prefix lengths 0 up to one short of the full size are all truncations, and each must give no
    // result.
    for (size_t n = 0; n < file.size(); ++n) {
      EXPECT_FALSE(parseZoneFile(std::string_view(file).substr(0, n), "X").has_value()) << n;
    }
    for (size_t i = 0; i < file.size(); ++i) {
      // Three bit patterns per byte give 3 × size parses per file; a parse that succeeds must
      // still pass expectSoundZone.
      for (unsigned char flip : {0x01, 0x80, 0xff}) {
        std::string bad = file;
        bad[i] = static_cast<char>(static_cast<unsigned char>(bad[i]) ^ flip);
        auto z = parseZoneFile(bad, "X");
        if (z) expectSoundZone(*z);
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Finding the file

TEST(LoadZone, FirstDirectoryWithAGoodFileWins) {
  // The test stops when TempDir gives no path, since later writes would go elsewhere.
  TempDir tmp;
  ASSERT_FALSE(tmp.path.empty());
  const fs::path empty = tmp.path / "empty";
  const fs::path broken = tmp.path / "broken";
  const fs::path good = tmp.path / "good";
  const fs::path other = tmp.path / "other";
  const fs::path nested = tmp.path / "nested";
  fs::create_directories(empty);
  // The first 100 bytes of a valid file: the entry exists but does not parse.
  writeFile(broken / "Europe/Berlin", validV2().substr(0, 100));
  writeFile(good / "Europe/Berlin", validV2());
  writeFile(other / "Europe/Berlin", encodeV1(miniBerlin()));
  // The entry exists but is a directory, so it must fall through like a missing file.
  fs::create_directories(nested / "Europe/Berlin");  // a directory, not a file

  struct Case {
    const char* what;
    std::vector<std::string> dirs;
    const char* name;
    bool footer;  // distinguishes the good file (footer) from the other one
  };
  // Failures of every kind fall through to the next directory; an empty directory string yields
  // nothing, and a trailing slash on a directory makes no difference.
  const Case cases[] = {
      {"no directories", {}, "UTC", false},
      {"empty directory", {empty.string()}, "UTC", false},
      {"missing directory", {(tmp.path / "missing").string()}, "UTC", false},
      {"entry is a directory", {nested.string()}, "UTC", false},
      {"truncated file", {broken.string()}, "UTC", false},
      {"empty name skipped", {"", good.string()}, "Europe/Berlin", true},
      {"without trailing slash", {good.string()}, "Europe/Berlin", true},
      {"with trailing slash", {good.string() + "/"}, "Europe/Berlin", true},
      {"failures fall through",
       {empty.string(), nested.string(), broken.string(), good.string(), other.string()},
       "Europe/Berlin", true},
      {"earlier good file wins", {other.string(), good.string()}, "Europe/Berlin", false},
  };
  for (const auto& c : cases) {
    const Zone z = loadZoneFrom(c.dirs, "Europe/Berlin");
    EXPECT_EQ(z.name, c.name) << c.what;
    EXPECT_EQ(z.footer.has_value(), c.footer) << c.what;
    // The fallback is exactly utcZone(): no changes and a single offset of 0.
    if (z.name == std::string("UTC")) {
      EXPECT_TRUE(z.changeTimes.empty()) << c.what;
      EXPECT_EQ(z.offsets, std::vector<int64_t>{0}) << c.what;
    }
  }
}

// The file parses on its own, yet loadZoneFrom returns UTC, so the size bound is applied before
// any parsing.
TEST(LoadZone, OversizedFileIsRefusedUnread) {
  // A well-formed file whose designation block alone is over the bound.
  Block big = miniBerlin();
  // The designation block alone reaches the bound, so headers and records push the file past it.
  big.chars.resize(kMaxZoneFileBytes, 'A');
  const std::string bytes = encodeV2('2', slimV1(), big, "CET-1CEST,M3.5.0,M10.5.0/3");
  ASSERT_TRUE(parseZoneFile(bytes, "X").has_value());
  TempDir tmp;
  ASSERT_FALSE(tmp.path.empty());
  writeFile(tmp.path / "Europe/Berlin", bytes);
  EXPECT_EQ(loadZoneFrom({tmp.path.string()}, "Europe/Berlin").name, "UTC");
}

// Sets ZONEINFO for one test and restores the previous value.
struct ZoneinfoEnv {
  // Holds the earlier value, or nothing when ZONEINFO was unset, so the destructor unsets it
  // instead of leaving an empty value behind; the value is copied because setenv may invalidate
  // the pointer getenv returned.
  std::optional<std::string> saved;
  explicit ZoneinfoEnv(const std::string& value) {
    if (const char* v = std::getenv("ZONEINFO")) saved = v;
    setenv("ZONEINFO", value.c_str(), 1);
  }
  ~ZoneinfoEnv() {
    if (saved) {
      setenv("ZONEINFO", saved->c_str(), 1);
    } else {
      unsetenv("ZONEINFO");
    }
  }
};

// The version 1 miniBerlin file is told apart from any host file by its five changes and missing
// footer.
TEST(LoadBerlin, ZoneinfoDirectoryComesFirst) {
  TempDir tmp;
  ASSERT_FALSE(tmp.path.empty());
  writeFile(tmp.path / "Europe/Berlin", encodeV1(miniBerlin()));
  ZoneinfoEnv env(tmp.path.string());
  const Zone z = loadBerlin();
  EXPECT_EQ(z.name, "Europe/Berlin");
  EXPECT_EQ(z.changeTimes.size(), 5u);
  EXPECT_FALSE(z.footer.has_value());
}

// ZONEINFO set to an empty directory, a missing one and the empty string must each fall through to
// the system directories and give the same zone as parsing the host's file directly.
TEST(LoadBerlin, EmptyOrMissingZoneinfoFallsBackToTheSystemFiles) {
  if (!fs::exists(kHostBerlin)) GTEST_SKIP() << "no " << kHostBerlin << " on this host";
  auto host = parseZoneFile(readFile(kHostBerlin), "Europe/Berlin");
  ASSERT_TRUE(host.has_value());
  TempDir tmp;
  ASSERT_FALSE(tmp.path.empty());
  for (const std::string& dir : {tmp.path.string(), (tmp.path / "missing").string(), std::string()}) {
    ZoneinfoEnv env(dir);
    const Zone z = loadBerlin();
    EXPECT_EQ(z.name, "Europe/Berlin") << dir;
    EXPECT_EQ(z.changeTimes, host->changeTimes) << dir;
    EXPECT_EQ(z.offsets, host->offsets) << dir;
  }
}

}  // namespace
}  // namespace capacity::calendar

// What the zone tests share: temporary folders and files, the slim Berlin
// file compiled with zic, and zone files encoded by hand, block by block.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "calendar/zone.h"

namespace capacity::calendar::testing {

namespace fs = std::filesystem;

inline constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
inline constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
inline constexpr const char* kHostBerlin = "/usr/share/zoneinfo/Europe/Berlin";
inline constexpr const char* kZic = "/usr/sbin/zic";

// Unix seconds of a UTC date and clock time, by the standard calendar.
inline int64_t utc(int y, unsigned mo, unsigned d, int h = 0, int mi = 0, int s = 0) {
  using namespace std::chrono;
  const sys_days day{year{y} / month{mo} / ::std::chrono::day{d}};
  return day.time_since_epoch().count() * 86400LL + h * 3600LL + mi * 60LL + s;
}

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void writeFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// A fresh directory for one test, removed when the test ends.
struct TempDir {
  fs::path path;
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "zone_test_XXXXXX").string();
    char* made = mkdtemp(tmpl.data());
    if (made != nullptr) path = made;
  }
  ~TempDir() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
};

// The EU rules as Germany has followed them since 1981, in zic's source
// form; compiled slim, the file lists the changes up to 1996 and leaves every
// later one to its footer rule.
inline constexpr const char* kBerlinSource =
    "Rule EU 1981 max - Mar lastSun 1:00u 1:00 S\n"
    "Rule EU 1981 1995 - Sep lastSun 1:00u 0 -\n"
    "Rule EU 1996 max - Oct lastSun 1:00u 0 -\n"
    "Zone Europe/Berlin 0:53:28 - LMT 1893 Apr\n"
    "  1:00 - CET 1980\n"
    "  1:00 EU CE%sT\n";

// Compiles kBerlinSource with `zic -b slim` into dir/Europe/Berlin.
inline bool compileSlimBerlin(const fs::path& dir) {
  const fs::path source = dir / "berlin.zi";
  writeFile(source, kBerlinSource);
  const std::string cmd = std::string(kZic) + " -b slim -d '" + (dir / "zones").string() + "' '" +
                          source.string() + "' >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0 && fs::exists(dir / "zones/Europe/Berlin");
}

// Checks what every parsed zone must satisfy and what every lookup must give.
inline void expectSoundZone(const Zone& z) {
  ASSERT_FALSE(z.offsets.empty());
  ASSERT_EQ(z.changeTimes.size(), z.changeTypes.size());
  for (size_t i = 1; i < z.changeTimes.size(); ++i) {
    ASSERT_LT(z.changeTimes[i - 1], z.changeTimes[i]);
  }
  for (uint8_t t : z.changeTypes) ASSERT_LT(t, z.offsets.size());
  for (int64_t o : z.offsets) ASSERT_LT(o < 0 ? -o : o, 26 * 3600);
  for (int64_t t : {kMin, int64_t{-1} << 40, int64_t{0}, utc(2024, 6, 1), int64_t{1} << 40, kMax}) {
    const ZonePeriod p = lookupPeriod(z, t);
    ASSERT_LE(p.start, t);
    ASSERT_TRUE(t < p.end || p.end == kMax) << t;
  }
}

// ---------------------------------------------------------------------------
// Building zone files byte by byte

struct TypeRec {
  int32_t utoff;
  uint8_t isdst;
  uint8_t desig;
};

struct Block {
  std::vector<int64_t> times;
  std::vector<uint8_t> types;
  std::vector<TypeRec> recs;
  std::string chars;
  std::vector<std::pair<int64_t, int32_t>> leaps;
  uint32_t isstdcnt = 0;
  uint32_t isutcnt = 0;
};

inline void putBE(std::string& out, uint64_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

inline std::string encodeBlock(char version, const Block& b, int timeSize) {
  std::string out = "TZif";
  out.push_back(version);
  out.append(15, '\0');
  putBE(out, b.isutcnt, 4);
  putBE(out, b.isstdcnt, 4);
  putBE(out, b.leaps.size(), 4);
  putBE(out, b.times.size(), 4);
  putBE(out, b.recs.size(), 4);
  putBE(out, b.chars.size(), 4);
  for (int64_t t : b.times) putBE(out, static_cast<uint64_t>(t), timeSize);
  for (uint8_t t : b.types) out.push_back(static_cast<char>(t));
  for (const TypeRec& r : b.recs) {
    putBE(out, static_cast<uint32_t>(r.utoff), 4);
    out.push_back(static_cast<char>(r.isdst));
    out.push_back(static_cast<char>(r.desig));
  }
  out += b.chars;
  for (const auto& [t, corr] : b.leaps) {
    putBE(out, static_cast<uint64_t>(t), timeSize);
    putBE(out, static_cast<uint32_t>(corr), 4);
  }
  out.append(b.isstdcnt, '\0');
  out.append(b.isutcnt, '\1');
  return out;
}

// Berlin in miniature: local mean time, then CET and CEST changes of 2023
// and 2024. Local mean time ends in 1902 here (really 1893), so that every
// change also fits the 32-bit times of a version 1 file.
inline Block miniBerlin() {
  Block b;
  b.times = {utc(1902, 1, 1), utc(2023, 3, 26, 1), utc(2023, 10, 29, 1),
             utc(2024, 3, 31, 1), utc(2024, 10, 27, 1)};
  b.types = {1, 2, 1, 2, 1};
  b.recs = {{3208, 0, 0}, {3600, 0, 4}, {7200, 1, 8}};
  b.chars = std::string("LMT\0CET\0CEST\0", 13);
  return b;
}

// The 32-bit block that a slim file carries for old readers.
inline Block slimV1() {
  Block b;
  b.recs = {{0, 0, 0}};
  b.chars = std::string(1, '\0');
  return b;
}

inline std::string encodeV1(const Block& b) { return encodeBlock('\0', b, 4); }

inline std::string encodeV2(char version, const Block& v1, const Block& v2, const std::string& footer) {
  return encodeBlock(version, v1, 4) + encodeBlock(version, v2, 8) + "\n" + footer + "\n";
}

inline std::string validV2() { return encodeV2('2', slimV1(), miniBerlin(), "CET-1CEST,M3.5.0,M10.5.0/3"); }


}  // namespace capacity::calendar::testing

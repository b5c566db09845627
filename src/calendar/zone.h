// The time zone in which every local date and clock time of a run is read:
// Europe/Berlin from the host's compiled zone files, or UTC when that entry
// cannot be loaded.
//
// A lookup answers with the offset *and* the period [start, end) that holds
// the instant, so the local-time construction can resolve skipped and
// repeated clock times itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace capacity::calendar {

// One stretch of the UTC time line with a fixed offset. Bounds are Unix
// seconds; start may be INT64_MIN and end INT64_MAX for open ends.
struct ZonePeriod {
  int64_t offset;  // seconds east of UTC
  int64_t start;   // first second of the period
  int64_t end;     // first second after it
};

// A recurring summer-time rule from the footer of a zone file, e.g.
// "CET-1CEST,M3.5.0,M10.5.0/3": standard offset, and optionally the summer
// offset with the two yearly change dates.
struct RuleDate {
  enum Kind { JulianNoLeap, ZeroBasedDay, MonthWeekDay } kind = MonthWeekDay;
  int day = 0;    // Jn: 1..365, n: 0..365, Mm.w.d: weekday 0..6
  int week = 0;   // Mm.w.d: 1..5 (5 = last)
  int month = 0;  // Mm.w.d: 1..12
  int64_t time = 7200;  // seconds after local midnight (may be negative or > 24h)
};

struct FooterRule {
  int64_t stdOffset = 0;  // seconds east of UTC
  bool hasDst = false;
  int64_t dstOffset = 0;
  RuleDate dstStart;      // change to summer time, in local standard time
  RuleDate dstEnd;        // change back, in local summer time
};

struct Zone {
  std::string name;                  // "Europe/Berlin" or "UTC"
  std::vector<int64_t> changeTimes;  // ascending Unix seconds of the explicit changes
  std::vector<uint8_t> changeTypes;  // index into offsets for each change
  std::vector<int64_t> offsets;      // offset of each time type, seconds east of UTC
  std::optional<FooterRule> footer;  // rule for instants after the last explicit change
};

// Offset 0 for all time, no changes.
Zone utcZone();

// Parses a compiled zone file (TZif versions 1 to 4; the 64-bit data block
// and the footer rule are used when present). No result for malformed,
// truncated or inconsistent data.
std::optional<Zone> parseZoneFile(std::string_view bytes, std::string name);

// Reads the footer rule of a zone file, a POSIX TZ string such as
// "CET-1CEST,M3.5.0,M10.5.0/3" (names plain or in <...>, offsets
// [+-]hh[:mm[:ss]], dates Jn, n or Mm.w.d with an optional /time of up to
// +-167 hours). No result when the text is not such a string; the empty text
// is no rule either.
std::optional<FooterRule> parseFooterRule(std::string_view text);

// Zone files larger than this are refused unread (real ones are a few KB).
inline constexpr size_t kMaxZoneFileBytes = 1 << 20;

// The entry `name` from the first directory in `dirs` whose file reads and
// parses; UTC when none does. loadBerlin() is this with the search list
// below; tests call it with their own directories.
Zone loadZoneFrom(const std::vector<std::string>& dirs, std::string_view name);

// Europe/Berlin, looked for under $ZONEINFO first and then in
// /usr/share/zoneinfo/, /usr/share/lib/zoneinfo/, /usr/lib/locale/TZ/ and
// /etc/zoneinfo, the first entry that reads and parses winning; UTC when none
// does. Never reports anything.
Zone loadBerlin();

// The period that contains the instant unixSec. Instants before the first
// change take the file's first time type (in Europe/Berlin local mean time,
// +00:53:28); instants after the last change follow the footer rule when the
// file has one. Bounds are the change instants themselves (the first period
// of the footer rule starts at the last listed change); two neighbouring
// periods may share an offset where the file lists a change of name only.
// No allocation; O(log n) in the listed changes, constant time in the rule;
// defined for every int64 instant (far-off change instants clamp to the
// int64 range).
ZonePeriod lookupPeriod(const Zone& zone, int64_t unixSec);

}  // namespace capacity::calendar

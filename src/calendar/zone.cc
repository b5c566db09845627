// Reader of compiled zone files (TZif) and the offset-period lookup.
//
// File layout (all integers big-endian):
//   header:  "TZif", version byte, 15 reserved bytes, six 32-bit counts
//            isutcnt, isstdcnt, leapcnt, timecnt, typecnt, charcnt
//   data:    timecnt transition times (4 bytes in the first block, 8 in the
//            second), timecnt type indices (1 byte each), typecnt records
//            (32-bit utoff, isdst byte, designation index byte), charcnt
//            designation bytes, leapcnt leap-second records (4+4 or 8+4
//            bytes), isstdcnt and isutcnt indicator bytes
//   version 2 and later repeat header and data with 64-bit times, then a
//   footer: a line feed, a POSIX TZ string, a line feed, end of file.
//
// Choices worth knowing:
// - Leap-second records are checked for size and skipped: the program counts
//   POSIX seconds, as the rest of the time line does.
// - A footer that is present but cannot be read makes the whole file
//   malformed (no zone), so the search goes on to the next directory and
//   finally to UTC rather than silently freezing the offsets of 2037.
// - Bytes after the end of the data (or after the footer) make the file
//   malformed too: a zone file is exactly its declared size.
#include "calendar/zone.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "calendar/gregorian.h"
#include "common/ascii.h"

namespace capacity::calendar {

namespace {

constexpr int64_t kMinInstant = std::numeric_limits<int64_t>::min();
constexpr int64_t kMaxInstant = std::numeric_limits<int64_t>::max();
// Offsets beyond a day and a bit mean corrupt data, not a real zone.
constexpr int64_t kMaxAbsOffset = 26 * 3600;
constexpr size_t kHeaderBytes = 44;

// ---------------------------------------------------------------------------
// Byte reading

struct Cursor {
  std::string_view bytes;
  size_t pos = 0;

  size_t left() const { return bytes.size() - pos; }
};

uint32_t readU32(const Cursor& c, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(c.bytes[at + i]);
  return v;
}

uint64_t readU64(const Cursor& c, size_t at) {
  uint64_t v = 0;
  for (size_t i = 0; i < 8; ++i) v = (v << 8) | static_cast<unsigned char>(c.bytes[at + i]);
  return v;
}

struct Header {
  char version = 0;
  uint32_t isutcnt = 0, isstdcnt = 0, leapcnt = 0, timecnt = 0, typecnt = 0, charcnt = 0;
};

std::optional<Header> readHeader(Cursor& c) {
  if (c.left() < kHeaderBytes) return std::nullopt;
  if (c.bytes.substr(c.pos, 4) != "TZif") return std::nullopt;
  Header h;
  h.version = c.bytes[c.pos + 4];
  if (h.version != 0 && h.version != '2' && h.version != '3' && h.version != '4') {
    return std::nullopt;
  }
  size_t at = c.pos + 20;
  h.isutcnt = readU32(c, at);
  h.isstdcnt = readU32(c, at + 4);
  h.leapcnt = readU32(c, at + 8);
  h.timecnt = readU32(c, at + 12);
  h.typecnt = readU32(c, at + 16);
  h.charcnt = readU32(c, at + 20);
  c.pos += kHeaderBytes;
  return h;
}

// Size of the data block that follows a header; 64-bit arithmetic so that
// hostile counts cannot wrap (each count is below 2^32, the factors small).
uint64_t dataBytes(const Header& h, uint64_t timeSize) {
  return uint64_t{h.timecnt} * timeSize + h.timecnt + uint64_t{h.typecnt} * 6 + h.charcnt +
         uint64_t{h.leapcnt} * (timeSize + 4) + h.isstdcnt + h.isutcnt;
}

// Reads and checks one data block into `zone`. The cursor must sit at its
// start; the caller has already made sure that the whole block is there.
bool readData(Cursor& c, const Header& h, size_t timeSize, Zone& zone) {
  // A zone needs at least one time type; the indicator arrays are either
  // absent or one entry per type; designations must exist for the indices.
  if (h.typecnt == 0 || h.typecnt > 256) return false;
  if (h.isutcnt != 0 && h.isutcnt != h.typecnt) return false;
  if (h.isstdcnt != 0 && h.isstdcnt != h.typecnt) return false;
  if (h.charcnt == 0) return false;

  size_t at = c.pos;
  zone.changeTimes.clear();
  zone.changeTypes.clear();
  zone.offsets.clear();
  zone.changeTimes.reserve(h.timecnt);
  zone.changeTypes.reserve(h.timecnt);
  zone.offsets.reserve(h.typecnt);

  for (uint32_t i = 0; i < h.timecnt; ++i) {
    int64_t t = timeSize == 8 ? static_cast<int64_t>(readU64(c, at))
                              : static_cast<int64_t>(static_cast<int32_t>(readU32(c, at)));
    if (!zone.changeTimes.empty() && t <= zone.changeTimes.back()) return false;
    zone.changeTimes.push_back(t);
    at += timeSize;
  }
  for (uint32_t i = 0; i < h.timecnt; ++i) {
    auto type = static_cast<unsigned char>(c.bytes[at++]);
    if (type >= h.typecnt) return false;
    zone.changeTypes.push_back(type);
  }
  for (uint32_t i = 0; i < h.typecnt; ++i) {
    int64_t utoff = static_cast<int32_t>(readU32(c, at));
    auto isdst = static_cast<unsigned char>(c.bytes[at + 4]);
    auto desig = static_cast<unsigned char>(c.bytes[at + 5]);
    if (utoff <= -kMaxAbsOffset || utoff >= kMaxAbsOffset) return false;
    if (isdst > 1 || desig >= h.charcnt) return false;
    zone.offsets.push_back(utoff);
    at += 6;
  }
  // Designations are not needed: offsets alone drive every calculation.
  at += h.charcnt;
  // Leap-second records: skipped (see the file comment).
  at += static_cast<size_t>(h.leapcnt) * (timeSize + 4);
  for (uint32_t i = 0; i < h.isstdcnt + h.isutcnt; ++i) {
    if (static_cast<unsigned char>(c.bytes[at++]) > 1) return false;
  }
  c.pos = at;
  return true;
}

// ---------------------------------------------------------------------------
// Footer (POSIX TZ string)

struct TextCursor {
  std::string_view s;
  size_t pos = 0;

  bool atEnd() const { return pos >= s.size(); }
  char peek() const { return atEnd() ? '\0' : s[pos]; }
  bool take(char ch) {
    if (peek() != ch) return false;
    ++pos;
    return true;
  }
};


// A zone abbreviation: three or more letters, or <...> holding three or more
// letters, digits, '+' or '-'.
bool parseName(TextCursor& c) {
  size_t n = 0;
  if (c.take('<')) {
    while (!c.atEnd() && c.peek() != '>') {
      char ch = c.peek();
      if (!isAsciiLetter(ch) && !isDigit(ch) && ch != '+' && ch != '-') return false;
      ++c.pos;
      ++n;
    }
    return c.take('>') && n >= 3;
  }
  while (isAsciiLetter(c.peek())) {
    ++c.pos;
    ++n;
  }
  return n >= 3;
}

// Unsigned decimal of at most maxDigits digits, value at most maxValue.
std::optional<int64_t> parseNumber(TextCursor& c, int maxDigits, int64_t maxValue) {
  int digits = 0;
  int64_t v = 0;
  while (isDigit(c.peek())) {
    if (++digits > maxDigits) return std::nullopt;
    v = v * 10 + (c.peek() - '0');
    ++c.pos;
  }
  if (digits == 0 || v > maxValue) return std::nullopt;
  return v;
}

// [+-]hh[:mm[:ss]] in seconds, hours at most maxHours.
std::optional<int64_t> parseClock(TextCursor& c, int64_t maxHours) {
  int64_t sign = 1;
  if (c.take('-')) {
    sign = -1;
  } else {
    c.take('+');
  }
  auto h = parseNumber(c, maxHours > 99 ? 3 : 2, maxHours);
  if (!h) return std::nullopt;
  int64_t total = *h * 3600;
  if (c.take(':')) {
    auto m = parseNumber(c, 2, 59);
    if (!m) return std::nullopt;
    total += *m * 60;
    if (c.take(':')) {
      auto s = parseNumber(c, 2, 59);
      if (!s) return std::nullopt;
      total += *s;
    }
  }
  return sign * total;
}

// Offsets in the string count west of Greenwich; the zone stores east.
std::optional<int64_t> parseOffset(TextCursor& c) {
  auto v = parseClock(c, 24);
  if (!v) return std::nullopt;
  return -*v;
}

std::optional<RuleDate> parseRuleDate(TextCursor& c) {
  RuleDate d;
  if (c.take('J')) {
    auto n = parseNumber(c, 3, 365);
    if (!n || *n < 1) return std::nullopt;
    d.kind = RuleDate::JulianNoLeap;
    d.day = static_cast<int>(*n);
  } else if (c.take('M')) {
    auto m = parseNumber(c, 2, 12);
    if (!m || *m < 1 || !c.take('.')) return std::nullopt;
    auto w = parseNumber(c, 1, 5);
    if (!w || *w < 1 || !c.take('.')) return std::nullopt;
    auto wd = parseNumber(c, 1, 6);
    if (!wd) return std::nullopt;
    d.kind = RuleDate::MonthWeekDay;
    d.month = static_cast<int>(*m);
    d.week = static_cast<int>(*w);
    d.day = static_cast<int>(*wd);
  } else {
    auto n = parseNumber(c, 3, 365);
    if (!n) return std::nullopt;
    d.kind = RuleDate::ZeroBasedDay;
    d.day = static_cast<int>(*n);
  }
  d.time = 7200;
  if (c.take('/')) {
    auto t = parseClock(c, 167);
    if (!t) return std::nullopt;
    d.time = *t;
  }
  return d;
}

// ---------------------------------------------------------------------------
// Calendar arithmetic for the footer rule. Days count from 1970-01-01
// (calendar/gregorian.h); years may be far outside the usual range (instants
// near the int64 limits reach years around +-2.9e11), which every formula
// holds without overflow.

// Day number (since 1970-01-01) of the rule's date in a year that begins on
// day jan1 and is a leap year or not.
int64_t ruleDay(const RuleDate& r, int64_t jan1, bool leap) {
  switch (r.kind) {
    case RuleDate::JulianNoLeap:
      // 29 February is never counted.
      return jan1 + r.day - 1 + (leap && r.day >= 60 ? 1 : 0);
    case RuleDate::ZeroBasedDay:
      return jan1 + r.day;
    case RuleDate::MonthWeekDay:
      break;
  }
  const int64_t m = r.month;
  const int64_t first = jan1 + daysBeforeMonth(m, leap);
  const int64_t len = daysBeforeMonth(m + 1, leap) - daysBeforeMonth(m, leap);
  // The rule counts weekdays from Sunday = 0.
  const auto wanted = static_cast<Weekday>((r.day + 6) % 7);
  int64_t dom = 1 + daysUntil(weekdayOf(first), wanted) + 7 * (r.week - 1);
  while (dom > len) dom -= 7;  // week 5 means the last such weekday
  return first + dom - 1;
}

// An instant held as whole days plus seconds into the day, so that footer
// change instants of years near the int64 limits compare exactly even where
// they cannot be written as Unix seconds.
struct WideInstant {
  int64_t days;
  int64_t secs;  // 0 .. 86399

  bool operator<(const WideInstant& o) const {
    return days != o.days ? days < o.days : secs < o.secs;
  }
  bool operator<=(const WideInstant& o) const { return !(o < *this); }
};

// days plus extra seconds (|extra| is at most a few hundred hours).
WideInstant makeWide(int64_t days, int64_t extraSecs) {
  int64_t carry = extraSecs / kSecondsPerDay;
  int64_t rest = extraSecs % kSecondsPerDay;
  if (rest < 0) {
    rest += kSecondsPerDay;
    --carry;
  }
  return {days + carry, rest};
}

WideInstant wideFromUnix(int64_t t) {
  int64_t days = t / kSecondsPerDay;
  int64_t rest = t % kSecondsPerDay;
  if (rest < 0) {
    rest += kSecondsPerDay;
    --days;
  }
  return {days, rest};
}

// Unix seconds of a wide instant, clamped into the int64 range.
int64_t unixFromWide(const WideInstant& w) {
  constexpr int64_t kMaxDays = kMaxInstant / kSecondsPerDay;  // 106751991167300
  if (w.days >= 0) {
    if (w.days > kMaxDays || (w.days == kMaxDays && w.secs > kMaxInstant - kMaxDays * kSecondsPerDay)) {
      return kMaxInstant;
    }
    return w.days * kSecondsPerDay + w.secs;
  }
  // Negative days: write as (days + 1) * 86400 - (86400 - secs).
  constexpr int64_t kMinDaysPlusOne = kMinInstant / kSecondsPerDay;  // truncates toward 0
  const int64_t up = w.days + 1;
  if (up < kMinDaysPlusOne) return kMinInstant;
  const int64_t base = up * kSecondsPerDay;
  const int64_t down = kSecondsPerDay - w.secs;  // 1 .. 86400
  if (base < kMinInstant + down) return kMinInstant;
  return base - down;
}

struct FooterEvent {
  WideInstant at;
  bool toDst;
};

// The footer period holding t, its start not before `floorStart`.
ZonePeriod footerPeriod(const FooterRule& rule, int64_t t, int64_t floorStart) {
  if (!rule.hasDst) return {rule.stdOffset, floorStart, kMaxInstant};

  const WideInstant wt = wideFromUnix(t);
  const int64_t localYear = civilFromDays(makeWide(wt.days, wt.secs + rule.stdOffset).days).year;

  // Rule times reach a week past the end of their year at most, so the
  // changes of two years on either side always frame the instant. Within a
  // year the changes are listed in time order (summer first in the north,
  // last in the south), and a stable sort keeps that order for equal
  // instants: summer time that ends exactly when next year's begins is
  // summer all year, a start equal to the end of the same year none at all.
  FooterEvent events[10];
  size_t n = 0;
  int64_t jan1 = daysToMonthStart(localYear - 2, 1);
  for (int64_t y = localYear - 2; y <= localYear + 2; ++y) {
    const bool leap = isLeapYear(y);
    const WideInstant start =
        makeWide(ruleDay(rule.dstStart, jan1, leap), rule.dstStart.time - rule.stdOffset);
    const WideInstant end =
        makeWide(ruleDay(rule.dstEnd, jan1, leap), rule.dstEnd.time - rule.dstOffset);
    if (start <= end) {
      events[n++] = {start, true};
      events[n++] = {end, false};
    } else {
      events[n++] = {end, false};
      events[n++] = {start, true};
    }
    jan1 += leap ? 366 : 365;
  }
  // Insertion sort: stable, in place, and the list is nearly sorted already.
  for (size_t i = 1; i < n; ++i) {
    const FooterEvent e = events[i];
    size_t j = i;
    for (; j > 0 && e.at < events[j - 1].at; --j) events[j] = events[j - 1];
    events[j] = e;
  }

  // The last change at or before t, and the first one after it.
  size_t after = 0;
  while (after < n && events[after].at <= wt) ++after;
  ZonePeriod p;
  if (after == 0) {
    // Cannot happen with the year window above; stay defined regardless.
    p.offset = events[0].toDst ? rule.stdOffset : rule.dstOffset;
    p.start = floorStart;
  } else {
    const FooterEvent& last = events[after - 1];
    p.offset = last.toDst ? rule.dstOffset : rule.stdOffset;
    p.start = std::max(unixFromWide(last.at), floorStart);
  }
  p.end = after < n ? unixFromWide(events[after].at) : kMaxInstant;
  return p;
}

// ---------------------------------------------------------------------------
// Files

std::optional<std::string> readFileBounded(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return std::nullopt;
  std::string data;
  char buf[4096];
  bool ok = true;
  for (;;) {
    size_t got = std::fread(buf, 1, sizeof buf, f);
    data.append(buf, got);
    if (data.size() > kMaxZoneFileBytes) {
      ok = false;
      break;
    }
    if (got < sizeof buf) {
      ok = std::ferror(f) == 0;  // a directory, for one, fails here
      break;
    }
  }
  std::fclose(f);
  if (!ok) return std::nullopt;
  return data;
}

}  // namespace

// ---------------------------------------------------------------------------

Zone utcZone() {
  Zone z;
  z.name = "UTC";
  z.offsets = {0};
  return z;
}

std::optional<FooterRule> parseFooterRule(std::string_view text) {
  TextCursor c{text};
  FooterRule r;
  if (!parseName(c)) return std::nullopt;
  auto stdOff = parseOffset(c);
  if (!stdOff) return std::nullopt;
  r.stdOffset = *stdOff;
  if (c.atEnd()) return r;

  if (!parseName(c)) return std::nullopt;
  r.hasDst = true;
  r.dstOffset = r.stdOffset + 3600;
  if (!c.atEnd() && c.peek() != ',') {
    auto dstOff = parseOffset(c);
    if (!dstOff) return std::nullopt;
    r.dstOffset = *dstOff;
  }
  // The rules have no default that every host agrees on; files always carry
  // them, so a string without them is not accepted.
  if (!c.take(',')) return std::nullopt;
  auto start = parseRuleDate(c);
  if (!start || !c.take(',')) return std::nullopt;
  auto end = parseRuleDate(c);
  if (!end || !c.atEnd()) return std::nullopt;
  r.dstStart = *start;
  r.dstEnd = *end;
  return r;
}

std::optional<Zone> parseZoneFile(std::string_view bytes, std::string name) {
  Cursor c{bytes};
  auto h1 = readHeader(c);
  if (!h1) return std::nullopt;
  Zone zone;
  zone.name = std::move(name);

  const uint64_t size1 = dataBytes(*h1, 4);
  if (size1 > c.left()) return std::nullopt;
  if (h1->version == 0) {
    if (!readData(c, *h1, 4, zone)) return std::nullopt;
    if (c.left() != 0) return std::nullopt;
    return zone;
  }

  // Version 2 and later: the 32-bit block only serves old readers.
  c.pos += static_cast<size_t>(size1);
  auto h2 = readHeader(c);
  if (!h2 || h2->version != h1->version) return std::nullopt;
  const uint64_t size2 = dataBytes(*h2, 8);
  if (size2 > c.left()) return std::nullopt;
  if (!readData(c, *h2, 8, zone)) return std::nullopt;

  // Footer: line feed, TZ string without line feeds, line feed, end.
  if (c.left() < 2 || bytes[c.pos] != '\n') return std::nullopt;
  const size_t textStart = c.pos + 1;
  const size_t textEnd = bytes.find('\n', textStart);
  if (textEnd == std::string_view::npos || textEnd + 1 != bytes.size()) return std::nullopt;
  const std::string_view text = bytes.substr(textStart, textEnd - textStart);
  if (!text.empty()) {
    auto rule = parseFooterRule(text);
    if (!rule) return std::nullopt;
    if (rule->stdOffset <= -kMaxAbsOffset || rule->stdOffset >= kMaxAbsOffset ||
        rule->dstOffset <= -kMaxAbsOffset || rule->dstOffset >= kMaxAbsOffset) {
      return std::nullopt;
    }
    zone.footer = *rule;
  }
  return zone;
}

Zone loadZoneFrom(const std::vector<std::string>& dirs, std::string_view name) {
  for (const std::string& dir : dirs) {
    if (dir.empty()) continue;
    std::string path = dir;
    if (path.back() != '/') path += '/';
    path += name;
    auto data = readFileBounded(path);
    if (!data) continue;
    auto zone = parseZoneFile(*data, std::string(name));
    if (zone) return std::move(*zone);
  }
  return utcZone();
}

Zone loadBerlin() {
  std::vector<std::string> dirs;
  if (const char* env = std::getenv("ZONEINFO"); env != nullptr && env[0] != '\0') {
    dirs.emplace_back(env);
  }
  for (const char* d :
       {"/usr/share/zoneinfo/", "/usr/share/lib/zoneinfo/", "/usr/lib/locale/TZ/", "/etc/zoneinfo"}) {
    dirs.emplace_back(d);
  }
  return loadZoneFrom(dirs, "Europe/Berlin");
}

ZonePeriod lookupPeriod(const Zone& zone, int64_t unixSec) {
  const auto& times = zone.changeTimes;
  const int64_t firstOffset = zone.offsets.empty() ? 0 : zone.offsets[0];
  if (times.empty()) {
    if (zone.footer) return footerPeriod(*zone.footer, unixSec, kMinInstant);
    return {firstOffset, kMinInstant, kMaxInstant};
  }
  // Index of the first change after the instant.
  const size_t next =
      static_cast<size_t>(std::upper_bound(times.begin(), times.end(), unixSec) - times.begin());
  if (next == 0) return {firstOffset, kMinInstant, times[0]};
  // Parsed zones always have one type per change and every type in range;
  // a zone put together by hand falls back to the first type.
  const size_t type = next - 1 < zone.changeTypes.size() ? zone.changeTypes[next - 1] : 0;
  const int64_t offset = type < zone.offsets.size() ? zone.offsets[type] : firstOffset;
  if (next < times.size()) return {offset, times[next - 1], times[next]};
  if (zone.footer) return footerPeriod(*zone.footer, unixSec, times.back());
  return {offset, times.back(), kMaxInstant};
}

}  // namespace capacity::calendar

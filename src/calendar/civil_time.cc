// The local-time construction, the reading of calendar fields and the text
// forms of an instant.
//
// Every field passed in may be any 64-bit value (a year comes straight from
// the input document). Where a sum or product can leave the 64-bit range it
// is computed in wrapping arithmetic, so an absurd year gives some fixed
// instant instead of undefined behaviour; for every year a calendar can
// sensibly show the results are exact.
#include "calendar/civil_time.h"

#include <chrono>

#include "calendar/gregorian.h"
#include "common/arith.h"

namespace capacity::calendar {
namespace {

constexpr int64_t kNanosPerSecond = 1000000000;

int64_t offsetAt(const Zone* zone, int64_t unixSec) {
  if (zone == nullptr) return 0;
  return lookupPeriod(*zone, unixSec).offset;
}

// Appends the decimal digits of v, zero-padded to at least `width` digits.
void appendPadded(std::string& out, uint64_t v, int width) {
  char buf[24];
  int n = 0;
  do {
    buf[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  while (n < width) buf[n++] = '0';
  while (n > 0) out.push_back(buf[--n]);
}

// The date part of the text: year (a sign when negative, at least four
// digits), month and day.
void appendDate(std::string& out, const CivilFields& f) {
  uint64_t year = static_cast<uint64_t>(f.year);
  if (f.year < 0) {
    out.push_back('-');
    year = 0 - year;  // magnitude, also for the smallest int64
  }
  appendPadded(out, year, 4);
  out.push_back('-');
  appendPadded(out, static_cast<uint64_t>(f.month), 2);
  out.push_back('-');
  appendPadded(out, static_cast<uint64_t>(f.day), 2);
}

// The construction itself; a null zone means UTC, where no offset is looked up.
Instant makeLocalIn(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute,
                    int64_t second, int64_t nsec, const Zone* zone) {
  // Month into year: month 13 is January of the next year, 0 December of the
  // previous one.
  const int64_t m0 = wrapSub(month, 1);
  year = wrapAdd(year, floorDiv(m0, 12));
  month = floorMod(m0, 12) + 1;

  // Carries from the small fields upward; floor division lets a negative
  // field borrow from the next larger one.
  second = wrapAdd(second, floorDiv(nsec, kNanosPerSecond));
  nsec = floorMod(nsec, kNanosPerSecond);
  minute = wrapAdd(minute, floorDiv(second, 60));
  second = floorMod(second, 60);
  hour = wrapAdd(hour, floorDiv(minute, 60));
  minute = floorMod(minute, 60);
  day = wrapAdd(day, floorDiv(hour, 24));
  hour = floorMod(hour, 24);

  // The day counts on or back from day 1 of the normalised month.
  const int64_t days = wrapAdd(daysToMonthStart(year, month), wrapSub(day, 1));
  const int64_t local =
      wrapAdd(wrapMul(days, kSecondsPerDay), hour * 3600 + minute * 60 + second);

  Instant result;
  result.nsec = static_cast<int32_t>(nsec);
  result.zone = zone;
  result.sec = local;
  if (zone == nullptr) return result;

  // Offset resolution: try the offset of the period that holds the local
  // reading taken as UTC; if the shifted instant leaves that period, the
  // offset of the period it lands in decides, without a further test. In
  // Europe/Berlin this reads every clock time of 02:00-02:59 on a changeover
  // Sunday with +01:00.
  const ZonePeriod p1 = lookupPeriod(*zone, local);
  if (p1.offset == 0) return result;
  const int64_t utc = wrapSub(local, p1.offset);
  if (utc >= p1.start && utc < p1.end) {
    result.sec = utc;
    return result;
  }
  const int64_t o2 = lookupPeriod(*zone, utc).offset;
  result.sec = wrapSub(local, o2);
  return result;
}

}  // namespace

Instant makeLocal(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute,
                  int64_t second, int64_t nsec, const Zone& zone) {
  return makeLocalIn(year, month, day, hour, minute, second, nsec, &zone);
}

Instant makeUtc(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute,
                int64_t second, int64_t nsec) {
  return makeLocalIn(year, month, day, hour, minute, second, nsec, nullptr);
}

CivilFields readFields(const Instant& t) {
  const int64_t offset = offsetAt(t.zone, t.sec);
  const int64_t local = wrapAdd(t.sec, offset);
  const int64_t days = floorDiv(local, kSecondsPerDay);
  const int64_t sod = floorMod(local, kSecondsPerDay);
  const CivilDate date = civilFromDays(days);

  CivilFields f;
  f.year = date.year;
  f.month = date.month;
  f.day = date.day;
  f.hour = static_cast<int>(sod / 3600);
  f.minute = static_cast<int>(sod / 60 % 60);
  f.second = static_cast<int>(sod % 60);
  f.nsec = t.nsec;
  f.weekday = weekdayOf(days);
  f.offset = offset;
  return f;
}

Instant addCalendar(const Instant& t, int64_t years, int64_t months, int64_t days) {
  const CivilFields f = readFields(t);
  return makeLocalIn(wrapAdd(f.year, years), wrapAdd(f.month, months), wrapAdd(f.day, days),
                     f.hour, f.minute, f.second, f.nsec, t.zone);
}

Instant addDuration(const Instant& t, int64_t nanos) {
  Instant r = t;
  int64_t ns = static_cast<int64_t>(t.nsec) + floorMod(nanos, kNanosPerSecond);
  int64_t sec = wrapAdd(t.sec, floorDiv(nanos, kNanosPerSecond));
  if (ns >= kNanosPerSecond) {
    ns -= kNanosPerSecond;
    sec = wrapAdd(sec, 1);
  }
  r.sec = sec;
  r.nsec = static_cast<int32_t>(ns);
  return r;
}

int64_t elapsedNanos(const Instant& a, const Instant& b) {
  const int64_t secs = wrapSub(b.sec, a.sec);
  return wrapAdd(wrapMul(secs, kNanosPerSecond),
                 static_cast<int64_t>(b.nsec) - static_cast<int64_t>(a.nsec));
}

bool isAfter(const Instant& a, const Instant& b) {
  return a.sec > b.sec || (a.sec == b.sec && a.nsec > b.nsec);
}

bool isBefore(const Instant& a, const Instant& b) { return isAfter(b, a); }

std::string rfc3339(const Instant& t) {
  const CivilFields f = readFields(t);
  std::string out;
  out.reserve(32);
  appendDate(out, f);
  out.push_back('T');
  appendPadded(out, static_cast<uint64_t>(f.hour), 2);
  out.push_back(':');
  appendPadded(out, static_cast<uint64_t>(f.minute), 2);
  out.push_back(':');
  appendPadded(out, static_cast<uint64_t>(f.second), 2);
  if (f.offset == 0) {
    out.push_back('Z');
    return out;
  }
  // Offsets with seconds (local mean time) are cut toward zero to whole
  // minutes; the sign follows the minutes that remain.
  const int64_t minutes = f.offset / 60;
  out.push_back(minutes < 0 ? '-' : '+');
  const uint64_t mag = static_cast<uint64_t>(minutes < 0 ? -minutes : minutes);
  appendPadded(out, mag / 60, 2);
  out.push_back(':');
  appendPadded(out, mag % 60, 2);
  return out;
}

std::string dateText(const Instant& t) {
  std::string out;
  out.reserve(16);
  appendDate(out, readFields(t));
  return out;
}

std::optional<Instant> readDateText(std::string_view text, const Zone& zone) {
  // Exactly ten bytes read as a date can only be four year digits, no sign.
  const std::optional<DateText> read = readDatePrefix(text);
  if (!read || read->length != 10 || text.size() != 10) return std::nullopt;
  const CivilDate& d = read->date;
  return makeLocal(d.year, d.month, d.day, 0, 0, 0, 0, zone);
}

Instant now(const Zone& zone) {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
  Instant t;
  t.sec = floorDiv(ns, kNanosPerSecond);
  t.nsec = static_cast<int32_t>(floorMod(ns, kNanosPerSecond));
  t.zone = &zone;
  return t;
}

}  // namespace capacity::calendar

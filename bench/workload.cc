// The workload generator behind capacity_gen and the micro-benchmarks.
#include "workload.h"

#include <cstdint>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

namespace capacity::bench {
namespace {

// splitmix64: tiny, fast and identical on every platform (unlike the
// distributions of <random>).
struct Rng {
  // This is the generator's only state. The same seed always yields the same sequence, and so the
  // same document.
  uint64_t state;
  uint64_t next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // Uniform in [lo, hi].
  int64_t range(int64_t lo, int64_t hi) {
    // The result is inclusive at both ends, with hi - lo + 1 possible values: range(-3, 3) draws
    // from 7 values.
    return lo + static_cast<int64_t>(next() % static_cast<uint64_t>(hi - lo + 1));
  }
  // This is true for outcomes 1 to percent of 1 to 100; chance(10) succeeds on 10 of 100 outcomes.
  bool chance(int percent) { return range(1, 100) <= percent; }
  template <class T, size_t N>
  const T& pick(const T (&items)[N]) {
    // N is deduced from the array, so the index next() % N always lies inside it.
    return items[next() % N];
  }
};

// The defaults describe kind S; makeWorkload overrides fields for the other kinds.
struct Kind {
  int64_t templates = 30;
  int64_t users = 150;
  int64_t roles = 12;
  int64_t holidays = 15;
  int64_t templatesPerDepartment = 30;
  // This is the percentage chance that a template's min_workers is set one below its must-have
  // sum.
  int issuePercent = 3;         // templates whose must-have sum exceeds min_workers
  // A value of zero adds no unknown member at all.
  size_t blobBytes = 0;         // unknown-key text per user and template
  size_t longNameBytes = 0;     // padding of user names
  // This many extension_ members are appended to the payload after the users.
  int nestedValues = 0;         // unknown values nested nestedDepth levels deep
  int nestedDepth = 0;
  bool userLabel = false;       // a key the tool does not know on every user
};

constexpr const char* kFirst[] = {
    "Anna",  "Ben",   "Clara", "David", "Elif",  "Felix", "Greta", "Hannes", "Ida",   "Jonas",
    "Katja", "Lukas", "Mia",   "Noah",  "Olga",  "Paul",  "Rosa",  "Samir",  "Tanja", "Uwe",
    "Vera",  "Wim",   "Yara",  "Zoe",   "Jörg",  "Ayşe",  "Łukasz", "Maëlle"};
constexpr const char* kLast[] = {
    "Müller", "Schmidt", "Schneider", "Fischer", "Weber",  "Meyer",  "Wagner", "Becker",
    "Schulz", "Hoffmann", "Koch",     "Richter", "Klein",  "Wolf",   "Yılmaz", "Nowak",
    "Kowalski", "Neumann", "Schwarz", "Zimmermann", "Braun", "Krüger", "Hartmann", "Lange"};
// Indexed by department modulo its length, so department names repeat after 13 departments.
constexpr const char* kUnits[] = {"Ward", "ICU", "ER", "Surgery", "Maternity", "Oncology",
                                  "Cardiology", "Pediatrics", "Geriatrics", "Radiology",
                                  "Store", "Warehouse", "Kitchen"};

struct ShiftKind {
  const char* name;
  const char* start;
  const char* end;
};
// Start and end are written verbatim as JSON strings. Night and the long night end before they
// start, which makes them cross midnight.
constexpr ShiftKind kShifts[] = {
    {"Early", "06:00", "14:00"},     {"Late", "14:00", "22:00"},
    {"Night", "22:00", "06:00"},     {"Day", "08:00", "16:30"},
    {"Long day", "07:00", "19:30"},  {"Long night", "19:00", "07:30"},
    {"Short", "09:00", "13:00"},     {"Twilight", "17:00", "23:00"},
    {"On call", "00:00", "00:00"},   {"Mid", "10:00", "18:45"},
};
// Only ordinary templates draw from this table; holiday variants and parentless templates get mask
// 0.
constexpr int64_t kMasks[] = {31, 31, 31, 127, 127, 96, 96, 1, 62, 65};

// Holidays of a German year: fixed dates and offsets from Easter Sunday.
struct HolidayKind {
  bool easter;
  int month, day, offset;
};
// Easter entries use only offset and fixed entries only month and day. The first 16 holidays
// reproduce this table exactly; later ones cycle through it with random changes.
constexpr HolidayKind kHolidays[] = {
    {false, 1, 1, 0},  {true, 0, 0, -2},  {true, 0, 0, 0},   {true, 0, 0, 1},
    {false, 5, 1, 0},  {true, 0, 0, 39},  {true, 0, 0, 49},  {true, 0, 0, 50},
    {true, 0, 0, 60},  {false, 10, 3, 0}, {false, 12, 25, 0}, {false, 12, 26, 0},
    {false, 3, 8, 0},  {false, 11, 1, 0}, {false, 2, 29, 0},  {true, 0, 0, -48},
};

// Neither key nor str escapes anything, so callers must pass text that is already valid between
// JSON quotes.
struct Out {
  std::string s;
  void raw(std::string_view v) { s.append(v); }
  void num(int64_t v) { s.append(std::to_string(v)); }
  void key(std::string_view k) {
    s.push_back('"');
    s.append(k);
    s.append("\":");
  }
  void str(std::string_view v) {
    s.push_back('"');
    s.append(v);
    s.push_back('"');
  }
};

// Text that the tool never reads: prose with escapes and non-ASCII, so the
// reader's string scanning is exercised, not just its memchr.
void blobText(Out& o, Rng& rng, size_t bytes) {
  // The doubled backslashes become JSON escape sequences in the output; for example, the quoted
  // entry is emitted as \"quoted\".
  static constexpr const char* kWords[] = {
      "handover", "notes", "patient", "Übergabe", "\\\"quoted\\\"", "line\\nbreak", "café",
      "rota",     "swap",  "\\u00e9", "tab\\t",   "coverage",     "→",            "ok"};
  o.s.push_back('"');
  const size_t start = o.s.size();
  // The loop stops once at least bytes have been written, so a blob can overshoot by one word and
  // ends in a space.
  while (o.s.size() - start < bytes) {
    o.raw(rng.pick(kWords));
    o.s.push_back(' ');
  }
  o.s.push_back('"');
}

// An unknown member of a record: a long text, a list of numbers and a small
// object, all of which the reader must check and drop.
void unknownMember(Out& o, Rng& rng, size_t bytes) {
  // The leading comma assumes the record already has a member, which holds at both call sites.
  o.s.push_back(',');
  o.key("audit");
  o.raw("{\"comment\":");
  blobText(o, rng, bytes / 2);
  o.raw(",\"history\":[");
  const size_t start = o.s.size();
  bool first = true;
  while (o.s.size() - start < bytes / 2) {
    if (!first) o.s.push_back(',');
    first = false;
    o.num(rng.range(-100000, 100000));
    // Each integer gains a fraction and an exponent: -42 becomes -42.25e-3.
    o.raw(".25e-3");
  }
  o.raw("],\"flags\":{\"a\":true,\"b\":false,\"c\":null}}");
}

// The opening and closing loops run in mirror order so the brackets match. Depth 3 yields
// {"n":[{"n":0}]}.
void nestedValue(Out& o, int depth) {
  // Alternating objects and arrays: {"n":[{"n":[ ... ]}]}
  for (int i = 0; i < depth; ++i) o.raw(i % 2 == 0 ? "{\"n\":" : "[");
  o.raw("0");
  for (int i = depth; i-- > 0;) o.raw(i % 2 == 0 ? "}" : "]");
}

// Everything draws from one Rng in a fixed order, so reordering any draw changes the bytes
// produced for a given seed.
void generate(const Kind& k, uint64_t seed, Out& o) {
  Rng rng{seed};
  // This is a ceiling division: 5,000 templates at 30 per department give 167 departments.
  const int64_t departments =
      (k.templates + k.templatesPerDepartment - 1) / k.templatesPerDepartment;
  // For L this is 2000 / 167 = 11. It never drops below 1 when there are more departments than
  // roles.
  const int64_t rolesPerDept = k.roles / departments > 0 ? k.roles / departments : 1;
  // Each call consumes random numbers, so it cannot be hoisted or cached without changing the
  // output.
  auto deptRole = [&](int64_t dept) {
    // Mostly the department's own roles; now and then a role of the whole
    // organisation (the first few ids).
    if (rng.chance(10)) return 100 + rng.range(0, k.roles < 4 ? k.roles - 1 : 3);
    // For L, department 5 starts at role 55 and draws ids 155 to 165, wrapping modulo the role
    // count.
    const int64_t first = (dept * rolesPerDept) % k.roles;
    return 100 + (first + rng.range(0, rolesPerDept - 1)) % k.roles;
  };

  o.raw("{\"user_id\":");
  o.num(rng.range(1, 9999));
  o.raw(",\"payload\":{\"department_id\":");
  o.num(rng.range(1, 500));
  o.raw(",\"year\":2024,\"month\":3");

  // Holidays: the real calendar first, then regional variants of it.
  o.raw(",\"holidays\":[");
  for (int64_t i = 0; i < k.holidays; ++i) {
    if (i) o.s.push_back(',');
    const HolidayKind& h = kHolidays[i % (sizeof kHolidays / sizeof kHolidays[0])];
    o.raw("{\"id\":");
    o.num(i + 1);
    if (h.easter) {
      o.raw(",\"calculation_type\":\"easter_relative\",\"easter_offset\":");
      o.num(i < 16 ? h.offset : h.offset + rng.range(-3, 3));
    } else {
      o.raw(",\"calculation_type\":\"fixed\",\"month\":");
      o.num(i < 16 ? h.month : rng.range(1, 12));
      o.raw(",\"day\":");
      o.num(i < 16 ? h.day : rng.range(1, 28));
    }
    o.s.push_back('}');
  }
  o.s.push_back(']');

  o.raw(",\"shift_templates\":[");
  // Only templates that are neither variants nor parentless are added (see the end of the loop),
  // so every parent is an earlier ordinary template.
  std::vector<int64_t> ordinary;  // ids of templates a variant may replace
  for (int64_t i = 0; i < k.templates; ++i) {
    if (i) o.s.push_back(',');
    const int64_t id = 1000 + i;
    const int64_t dept = i / k.templatesPerDepartment;
    const ShiftKind& sk = rng.pick(kShifts);
    // A roll of 1 to 18 makes a variant once an ordinary template exists. Otherwise 1 to 21 makes
    // the template parentless; this covers the first template on rolls up to 21.
    const int kindRoll = static_cast<int>(rng.range(1, 100));
    const bool variant = kindRoll <= 18 && !ordinary.empty();
    const bool parentless = !variant && kindRoll <= 21;
    o.raw("{\"zst_id\":");
    o.num(id);
    o.raw(",\"zst_name\":\"");
    o.raw(kUnits[dept % (sizeof kUnits / sizeof kUnits[0])]);
    o.s.push_back(' ');
    o.num(dept + 1);
    o.s.push_back(' ');
    o.raw(sk.name);
    if (variant) o.raw(" (holiday)");
    o.raw("\",\"zst_start_time\":");
    o.str(sk.start);
    o.raw(",\"zst_end_time\":");
    o.str(sk.end);
    o.raw(",\"zst_day_mask\":");
    o.num(variant || parentless ? 0 : rng.pick(kMasks));

    // Must-have roles; their sum usually fits min_workers.
    const int64_t mustCount = rng.range(1, 3);
    int64_t sumMust = 0;
    // The must-have list is buffered because min_workers and max_workers, which depend on sumMust,
    // are written before it.
    std::string must;
    for (int64_t r = 0; r < mustCount; ++r) {
      const int64_t c = rng.range(1, 3);
      sumMust += c;
      if (r) must.push_back(',');
      must += "{\"role_id\":" + std::to_string(deptRole(dept)) +
              ",\"count\":" + std::to_string(c) + "}";
    }
    const bool issue = rng.chance(k.issuePercent);
    o.raw(",\"zst_min_workers\":");
    // With counts 2 and 3, sumMust is 5: an issue template gets min 4, and the others get 5 to 7.
    // The max of 7 to 10 stays above either.
    o.num(issue ? sumMust - 1 : sumMust + rng.range(0, 2));
    o.raw(",\"zst_max_workers\":");
    o.num(sumMust + rng.range(2, 5));
    o.raw(",\"zst_holiday_mode\":");
    o.raw(variant || parentless ? "true" : "false");
    o.raw(",\"zst_priority\":");
    o.num(rng.range(0, 5));
    o.raw(",\"zst_parent_template_id\":");
    if (variant) {
      // The parent is drawn from the last 20 ordinary ids: with 50 of them, indices 30 to 49.
      o.num(ordinary[static_cast<size_t>(rng.range(
          ordinary.size() > 20 ? static_cast<int64_t>(ordinary.size()) - 20 : 0,
          static_cast<int64_t>(ordinary.size()) - 1))]);
    } else {
      o.raw("null");
    }
    o.raw(",\"holiday_ids\":[");
    if (variant) {
      const int64_t n = rng.range(1, 3);
      for (int64_t h = 0; h < n; ++h) {
        if (h) o.s.push_back(',');
        // Ids lie in 1 to k.holidays and may repeat within one template.
        o.num(rng.range(1, k.holidays));
      }
    }
    o.raw("],\"department_ids\":[");
    o.num(dept + 1);
    o.raw("],\"zst_must_have_roles\":[");
    o.raw(must);
    o.raw("],\"zst_nice_to_have_roles\":[");
    const int64_t niceCount = rng.range(0, 2);
    for (int64_t r = 0; r < niceCount; ++r) {
      if (r) o.s.push_back(',');
      o.raw("{\"role_id\":");
      o.num(deptRole(dept));
      o.raw(",\"count\":");
      o.num(rng.range(1, 2));
      o.s.push_back('}');
    }
    o.s.push_back(']');
    if (k.blobBytes) unknownMember(o, rng, k.blobBytes);
    o.s.push_back('}');
    if (!variant && !parentless) ordinary.push_back(id);
  }
  o.s.push_back(']');

  o.raw(",\"users\":[");
  static constexpr const char* kHours[] = {"38.5", "40", "30", "20", "19.25", "10", "25.5",
                                           "35",   "32", "12", "38.5", "39"};
  for (int64_t i = 0; i < k.users; ++i) {
    if (i) o.s.push_back(',');
    // Users are spread over all departments and draw their roles from their own department.
    const int64_t dept = rng.range(0, departments - 1);
    o.raw("{\"user_id\":");
    o.num(100000 + i);
    o.raw(",\"name\":\"");
    o.raw(rng.pick(kFirst));
    o.s.push_back(' ');
    o.raw(rng.pick(kLast));
    // One "-Doppelname" (11 bytes) is appended per 12 bytes asked for: 600 gives 50 copies, 550
    // bytes.
    for (size_t pad = 0; pad < k.longNameBytes; pad += 12) o.raw("-Doppelname");
    o.raw("\",\"roles\":[");
    const int64_t n = rng.range(1, 4);
    for (int64_t r = 0; r < n; ++r) {
      if (r) o.s.push_back(',');
      o.num(deptRole(dept));
    }
    o.raw("],\"required_hours_per_week\":");
    o.raw(rng.pick(kHours));
    if (k.blobBytes) unknownMember(o, rng, k.blobBytes);
    if (k.userLabel) o.raw(",\"shift_preference\":\"early\"");
    o.s.push_back('}');
  }
  o.s.push_back(']');

  for (int i = 0; i < k.nestedValues; ++i) {
    o.raw(",\"extension_");
    o.num(i);
    o.raw("\":");
    nestedValue(o, k.nestedDepth);
  }
  // These close the payload and then the envelope, so the extension members belong to the payload.
  o.raw("}}\n");
}

}  // namespace

// An unknown kind yields nullopt. S keeps the defaults, which is why its branch is empty.
std::optional<std::string> makeWorkload(std::string_view kind, uint64_t seed) {
  Kind k;
  if (kind == "S") {
  } else if (kind == "L" || kind == "XL") {
    // XL multiplies every count of L by ten; everything else stays at the defaults.
    const int64_t f = kind == "XL" ? 10 : 1;
    k.templates = 5000 * f;
    k.users = 50000 * f;
    k.roles = 2000 * f;
    k.holidays = 100 * f;
  } else if (kind == "large" || kind == "large-labels") {
    k.templates = 50000;
    k.users = 500000;
    k.roles = 20000;
    k.holidays = 100;
    k.issuePercent = 41;  // about 313,000 data-issue texts
    k.userLabel = kind == "large-labels";
  } else if (kind == "users") {
    k.users = 400000;
  } else if (kind == "skipped") {
    k.templates = 300;
    k.users = 5000;
    k.blobBytes = 6000;
    k.longNameBytes = 600;
  } else if (kind == "nested") {
    k.nestedValues = 400;
    k.nestedDepth = 9990;
  } else {
    return std::nullopt;
  }
  Out o;
  generate(k, seed, o);
  return std::move(o.s);
}

}  // namespace capacity::bench

// capacity_check's warnings against what the run does with an accepted month.
//
// 1. A warning that says something is dropped or not read is true: cutting
//    that thing out of the document, byte for byte, leaves the report (same
//    clock, same creation time) unchanged. What is cut, per code:
//
//    code                          what the edit takes out (none: no such claim)
//    unknown-key, extra-key,
//    misplaced-key                 the member
//    repeated-key                  later value null and no effect claimed: the later member;
//                                  else a later number, text, truth value or null: the
//                                  earlier member of the field; a later list or object is
//                                  decoded over the earlier one, so nothing is dropped: none
//    null-list                     the member
//    null-keeps-earlier            the member (null or absent, the earlier value stays; the
//                                  one cut made inside a list or object given twice)
//    null-entry                    the entry
//    count-missing                 the entry
//    role-id-missing               none: the demand moves to role 0
//    no-payload                    the whole document: the report of empty input
//    no-month                      every member of the named field (year or month) in the
//                                  payload; none when the pointer names the payload
//    no-shift-templates            every member of shift_templates in the payload
//    bad-clock-text                the template; none when it still replaces its parent
//    must-have-above-min-workers   none: the demand counts as written
//    negative-count                the entry
//    negative-min-workers          every member of zst_min_workers in the template
//    day-mask-no-weekday           the template
//    day-mask-high-bits            the mask written over with its weekday bits
//    holiday-mode-without-parent   every member of holiday_ids and zst_day_mask in the template
//    unknown-parent                none: the variant still runs on its holidays
//    parent-never-replaced         none: the variant still runs on its holidays
//    unused-parent                 every member of zst_parent_template_id in the template
//    unused-holiday-ids            every member of holiday_ids in the template
//    variant-without-holidays      the template
//    unknown-holiday-id            the id
//    holiday-date-does-not-exist   the holiday when it falls on no day and no other holiday
//                                  has its id (the last holiday of an id is the one read);
//                                  none when it moves
//    unknown-calculation-type      the type written over with "fixed"
//    easter-offset-missing         none: the holiday falls on Easter Sunday
//    repeated-holiday-id           the holiday (a later one of its id is read instead)
//    default-hours, negative-hours,
//    hours-out-of-range            every member of required_hours_per_week in the user
//    user-without-demanded-role    the user
//    role-without-staff            none: the demand stays a shortfall
//    text-after-document           everything from the warning's place on
//
//    A code missing from this table fails the target, so a new warning gets
//    its row. Nothing is cut inside a list or object given twice: the later
//    one is decoded over the earlier, so a cut there brings back what the
//    earlier one held.
// 2. A field of a record whose removal changes the report is one the run
//    reads (records/fields.h, and for a template or holiday as its kind
//    reads it: assessment/template_rules.h, calendar/holiday.h), or has a
//    warning on it or on its record. A field given twice, or inside a list
//    given twice, is left to the repeated-key row above.
//
// 3. Every warning's pointer names a member or element of the document, and
//    its line and column are those of that member's key or the value.
//
// 4. Kept to a few findings per code (as the text form shows them), the
//    check keeps exactly the first of each code in place order and counts
//    every finding, as the whole list does.
//
// Each input tries at most kMaxClaims warnings and kMaxFields fields, from a
// place drawn from its bytes, so a large month stays quick.
#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assessment/template_rules.h"
#include "calendar/civil_time.h"
#include "calendar/holiday.h"
#include "calendar/zone.h"
#include "checker/check.h"
#include "common/escape.h"
#include "document_map.h"
#include "engine/engine.h"
#include "fuzz_check.h"
#include "records/fields.h"

namespace {

namespace records = capacity::records;
namespace calendar = capacity::calendar;
namespace check = capacity::check;
namespace assessment = capacity::assessment;
using capacity::fuzz::Item;
using capacity::fuzz::kNoItem;

constexpr size_t kMaxClaims = 12;
constexpr size_t kMaxFields = 12;
// Depths in the document: the payload's members 2, a user, template or
// holiday 3, a role count 5.
constexpr int kRecordDepth = 3;
constexpr int kEntryDepth = 5;

const calendar::Zone& berlinZone() {
  static const calendar::Zone zone =
      calendar::loadZoneFrom({"/usr/share/zoneinfo"}, "Europe/Berlin");
  return zone;
}

const calendar::Instant& fixedNow() {
  static const calendar::Instant now{1717198200, 0, &berlinZone()};
  return now;
}

std::string reportOf(std::string_view bytes) {
  const capacity::engine::Assessment a =
      capacity::engine::assessDocument(bytes, capacity::engine::RunOptions{}, berlinZone(),
                                       fixedNow());
  return a.outcome == capacity::engine::Outcome::Report ? a.report : "not a report";
}

struct Document {
  std::string_view bytes;
  std::vector<Item> items;
  records::InputEnvelope envelope;
  check::FileCheck check;
  std::string report;
};

// Says what broke, with the edited document and where the reports part,
// before libFuzzer saves the input. Input text is escaped on its way to
// the terminal.
void explain(const char* rule, std::string_view code, std::string_view pointer,
             std::string_view edited, std::string_view before = {}, std::string_view after = {}) {
  const auto text = [](std::string_view s, size_t from, size_t n) {
    s = s.substr(std::min(from, s.size()));
    return capacity::escapeUntrusted(s.substr(0, n));
  };
  std::fprintf(stderr, "%s: %s at \"%s\"\nedited document (%zu bytes): %s\n", rule,
               text(code, 0, code.size()).c_str(), text(pointer, 0, pointer.size()).c_str(),
               edited.size(), text(edited, 0, 4000).c_str());
  size_t at = 0;
  while (at < before.size() && at < after.size() && before[at] == after[at]) ++at;
  const size_t from = at > 200 ? at - 200 : 0;
  std::fprintf(stderr, "report before: ...%s\nreport after:  ...%s\n",
               text(before, from, 600).c_str(), text(after, from, 600).c_str());
}

std::optional<std::string> cutFields(const Document& d, size_t record,
                                     std::initializer_list<std::string_view> names) {
  if (record == kNoItem) return std::nullopt;
  std::vector<size_t> cut;
  for (const std::string_view name : names) {
    for (const size_t m : capacity::fuzz::membersNamed(d.items, record, name)) cut.push_back(m);
  }
  if (cut.empty()) return std::nullopt;
  return capacity::fuzz::withoutItems(d.bytes, d.items, cut);
}

std::optional<std::string> cutItem(const Document& d, size_t item) {
  if (item == kNoItem) return std::nullopt;
  return capacity::fuzz::withoutItems(d.bytes, d.items, {item});
}

// The role-list entry or holiday id a pointer names, itself or one of its
// members (not the template).
size_t entryOf(const Document& d, size_t item) {
  const size_t entry = capacity::fuzz::ancestorAt(d.items, item, kEntryDepth);
  return entry != kNoItem && !d.items[entry].member ? entry : kNoItem;
}

// repeated-key: the later member is `later`; the earlier one is the last
// member before it with the same key up to case.
std::optional<std::string> repeatedCut(const Document& d, const check::Finding& f, size_t later) {
  FUZZ_CHECK(later != kNoItem && d.items[later].member);
  const Item& l = d.items[later];
  if (l.kind == 'n' && !f.affectsFigures) return cutItem(d, later);
  if (l.kind == '[' || l.kind == '{') return std::nullopt;
  size_t earlier = kNoItem;
  for (const size_t m : capacity::fuzz::membersNamed(d.items, l.parent, l.key)) {
    if (d.items[m].begin < l.begin) earlier = m;
  }
  FUZZ_CHECK(earlier != kNoItem);
  return cutItem(d, earlier);
}

std::optional<std::string> valueOver(const Document& d, size_t item, std::string_view code) {
  if (item == kNoItem || !d.items[item].member) return std::nullopt;
  const Item& it = d.items[item];
  if (code == "unknown-calculation-type") {
    return capacity::fuzz::withValue(d.bytes, it, "\"fixed\"");
  }
  int64_t mask = 0;
  const char* first = d.bytes.data() + it.valueBegin;
  const auto [end, ec] = std::from_chars(first, d.bytes.data() + it.valueEnd, mask);
  FUZZ_CHECK(ec == std::errc() && end == d.bytes.data() + it.valueEnd);
  return capacity::fuzz::withValue(d.bytes, it, std::to_string(assessment::weekdayBits(mask)));
}

// Whether no other holiday has the id of the holiday at `record`: the run
// keeps one holiday per id, the last, so cutting a later one brings back an
// earlier one with its date.
bool idIsUnique(const Document& d, size_t record) {
  if (record == kNoItem) return false;
  const std::vector<records::Holiday>& holidays = d.envelope.Payload.Holidays;
  const size_t index = d.items[record].index;
  if (index >= holidays.size()) return false;
  size_t same = 0;
  for (const records::Holiday& h : holidays) same += h.ID == holidays[index].ID ? 1 : 0;
  return same == 1;
}

bool says(const check::Finding& f, std::string_view words) {
  return f.message.find(words) != std::string::npos;
}

// Whether an ancestor of `item` is a member given twice: a later list or
// object is decoded over the earlier one, so cutting something inside it
// brings back what the earlier one held there, and removing is not what
// the run does.
bool insideRepeated(const Document& d, size_t item) {
  for (size_t a = d.items[item].parent; a != kNoItem; a = d.items[a].parent) {
    if (d.items[a].repeated) return true;
  }
  return false;
}

// The document without what `f` says is dropped; nullopt when it says
// nothing is (the table above), or when the place lies in a list or object
// given twice.
std::optional<std::string> withoutDropped(const Document& d, const check::Finding& f) {
  const std::string_view c = f.code;
  const size_t item = capacity::fuzz::findItem(d.items, f.pointer, f.offset);
  if (c == "null-keeps-earlier") return cutItem(d, item);
  if (item != kNoItem && insideRepeated(d, item)) return std::nullopt;
  const size_t record = capacity::fuzz::ancestorAt(d.items, item, kRecordDepth);
  const size_t payload = capacity::fuzz::ancestorAt(d.items, item, 2) == kNoItem
                             ? kNoItem
                             : d.items[capacity::fuzz::ancestorAt(d.items, item, 2)].parent;
  if (c == "unknown-key" || c == "extra-key" || c == "misplaced-key" || c == "null-list") {
    return cutItem(d, item);
  }
  if (c == "repeated-key") return repeatedCut(d, f, item);
  if (c == "null-entry" || c == "count-missing" || c == "negative-count" ||
      c == "unknown-holiday-id") {
    return cutItem(d, entryOf(d, item));
  }
  if (c == "no-payload") return std::string();
  if (c == "no-month") {
    if (item == kNoItem || d.items[item].depth != 2) return std::nullopt;
    return cutFields(d, payload, {d.items[item].key});
  }
  if (c == "no-shift-templates") return cutFields(d, payload, {"shift_templates"});
  if (c == "negative-min-workers") return cutFields(d, record, {"zst_min_workers"});
  if (c == "holiday-mode-without-parent") {
    return cutFields(d, record, {"holiday_ids", "zst_day_mask"});
  }
  if (c == "unused-parent") return cutFields(d, record, {"zst_parent_template_id"});
  if (c == "unused-holiday-ids") return cutFields(d, record, {"holiday_ids"});
  if (c == "default-hours" || c == "negative-hours" || c == "hours-out-of-range") {
    return cutFields(d, record, {"required_hours_per_week"});
  }
  if (c == "day-mask-no-weekday" || c == "variant-without-holidays" ||
      c == "user-without-demanded-role" || c == "repeated-holiday-id" ||
      (c == "bad-clock-text" && !says(f, "replaces")) ||
      (c == "holiday-date-does-not-exist" && says(f, "falls on no day") &&
       idIsUnique(d, record))) {
    return cutItem(d, record);
  }
  if (c == "day-mask-high-bits" || c == "unknown-calculation-type") return valueOver(d, item, c);
  if (c == "text-after-document") return std::string(d.bytes.substr(0, f.offset));
  const bool noClaim = c == "role-id-missing" || c == "must-have-above-min-workers" ||
                       c == "unknown-parent" || c == "parent-never-replaced" ||
                       c == "role-without-staff" || c == "bad-clock-text" ||
                       c == "holiday-date-does-not-exist" || c == "easter-offset-missing";
  if (!noClaim) explain("a warning code without a row in the table", c, f.pointer, "");
  FUZZ_CHECK(noClaim);
  return std::nullopt;
}

// Pointers keep every key as written, so each names a member or element
// of the document (several, for a key written twice), and the finding
// stands on its key or value (its offset; line and column follow from it,
// as fuzz_agreement checks). Of a list given twice in two spellings
// ("shift_templates", then "SHIFT_TEMPLATES"), a field last given in the
// earlier list is named under the earlier spelling.
void checkPointersResolve(const Document& d) {
  for (const check::Finding& f : d.check.findings) {
    const size_t item = capacity::fuzz::findItem(d.items, f.pointer, f.offset);
    const bool resolves = f.pointer.empty() || item != kNoItem;
    if (!resolves) explain("a warning's pointer names nothing in the document", f.code, f.pointer, "");
    FUZZ_CHECK(resolves);
    const bool placed = f.pointer.empty() || item == kNoItem || d.items[item].begin == f.offset ||
                        d.items[item].valueBegin == f.offset;
    if (!placed) explain("a warning stands elsewhere than what its pointer names", f.code, f.pointer, "");
    FUZZ_CHECK(placed);
  }
}

void checkKeptPerCode(const Document& d) {
  constexpr size_t kKeep = 2;
  check::CheckedMonth month;
  const check::FileCheck kept = check::checkBytes(d.bytes, berlinZone(), fixedNow(), month, check::Keep{kKeep});
  std::map<std::string, size_t> seen;
  std::vector<const check::Finding*> first;
  for (const check::Finding& f : d.check.findings) {
    if (++seen[f.code] <= kKeep) first.push_back(&f);
  }
  bool same = kept.findings.size() == first.size();
  for (size_t i = 0; same && i < first.size(); ++i) {
    const check::Finding& a = kept.findings[i];
    const check::Finding& b = *first[i];
    same = a.offset == b.offset && a.line == b.line && a.column == b.column &&
           a.code == b.code && a.pointer == b.pointer && a.message == b.message &&
           a.severity == b.severity && a.affectsFigures == b.affectsFigures;
  }
  for (const auto& [code, n] : seen) {
    const auto counted = kept.perCode.find(code);
    same = same && counted != kept.perCode.end() && counted->second == n;
  }
  same = same && kept.perCode.size() == seen.size();
  if (!same) explain("the findings kept per code are not the first of the whole list", "", "", "");
  FUZZ_CHECK(same);
}

uint32_t drawFrom(std::string_view bytes) {
  uint32_t h = 2166136261u;
  for (const char c : bytes) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return h;
}

void checkDropClaims(const Document& d, uint32_t draw) {
  const std::vector<check::Finding>& all = d.check.findings;
  const size_t n = std::min(all.size(), kMaxClaims);
  for (size_t k = 0; k < n; ++k) {
    const check::Finding& f = all[(draw + k) % all.size()];
    const std::optional<std::string> edited = withoutDropped(d, f);
    if (!edited) continue;
    const std::string report = reportOf(*edited);
    const bool same = report == d.report;
    if (!same) {
      explain("the report changed without what a warning says is dropped", f.code, f.pointer,
              *edited, d.report, report);
    }
    FUZZ_CHECK(same);
  }
}

// The record a member is a field of, by the keys above it: the envelope,
// the payload, a user, template or holiday (index in its list), or a role
// count of template `index`.
struct FieldOf {
  records::RecordKind record = records::RecordKind::Envelope;
  size_t index = 0;
};

bool keyIs(const Document& d, size_t item, std::initializer_list<std::string_view> names) {
  if (item == kNoItem || !d.items[item].member) return false;
  const std::string lower = capacity::fuzz::foldKey(d.items[item].key);
  for (const std::string_view name : names) {
    if (lower == name) return true;
  }
  return false;
}

std::optional<FieldOf> fieldOf(const Document& d, size_t m) {
  using records::RecordKind;
  const std::vector<Item>& it = d.items;
  if (!it[m].member) return std::nullopt;
  for (size_t a = m; a != kNoItem; a = it[a].parent) {
    if (it[a].repeated) return std::nullopt;  // the repeated-key row's business
  }
  const auto up = [&](size_t item, int levels) {
    for (; levels > 0 && item != kNoItem; --levels) item = it[item].parent;
    return item;
  };
  const size_t payload = it[m].depth >= 2 ? capacity::fuzz::ancestorAt(it, m, 1) : kNoItem;
  switch (it[m].depth) {
    case 1: return FieldOf{RecordKind::Envelope, 0};
    case 2: return keyIs(d, payload, {"payload"}) ? std::optional(FieldOf{RecordKind::Payload, 0})
                                                  : std::nullopt;
    case 4: {
      if (!keyIs(d, payload, {"payload"})) return std::nullopt;
      const size_t list = up(m, 2);
      const size_t index = it[up(m, 1)].index;
      if (keyIs(d, list, {"users"})) return FieldOf{RecordKind::User, index};
      if (keyIs(d, list, {"shift_templates"})) return FieldOf{RecordKind::Template, index};
      if (keyIs(d, list, {"holidays"})) return FieldOf{RecordKind::Holiday, index};
      return std::nullopt;
    }
    case 6: {
      const size_t roleList = up(m, 2);
      if (!keyIs(d, payload, {"payload"}) || !keyIs(d, up(m, 4), {"shift_templates"}) ||
          !keyIs(d, roleList, {"zst_must_have_roles", "zst_nice_to_have_roles"})) {
        return std::nullopt;
      }
      return FieldOf{RecordKind::RoleCount, it[up(m, 3)].index};
    }
    default: return std::nullopt;
  }
}

// Whether the run reads the field `key` of the record, as that record's
// kind reads it.
bool readByRun(const Document& d, const FieldOf& f, const std::string& key) {
  using records::RecordKind;
  const int row = records::fieldRow(f.record, key);
  if (row < 0 || !records::fieldIsAssessed(f.record, row)) return false;
  const records::Payload& pl = d.envelope.Payload;
  if (f.record == RecordKind::Template && f.index < pl.ShiftTemplates.size()) {
    const records::ShiftTemplate& t = pl.ShiftTemplates[f.index];
    const assessment::TemplateKind kind = assessment::templateKind(t);
    if (key == "zst_day_mask") return assessment::readsDayMask(kind);
    if (key == "holiday_ids") return assessment::readsParentAndHolidays(kind);
    if (key == "zst_parent_template_id") return t.ZstHolidayMode;
  }
  if (f.record == RecordKind::Holiday && f.index < pl.Holidays.size()) {
    const calendar::HolidayKind kind = calendar::holidayKind(pl.Holidays[f.index]);
    if (key == "easter_offset") return kind == calendar::HolidayKind::EasterRelative;
    if (key == "month" || key == "day") return kind == calendar::HolidayKind::Fixed;
  }
  return true;
}

bool warnedOn(const Document& d, size_t m) {
  const std::string& self = d.items[m].pointer;
  const std::string& record = d.items[d.items[m].parent].pointer;
  for (const check::Finding& f : d.check.findings) {
    if (f.pointer == self || f.pointer == record) return true;
  }
  return false;
}

void checkFieldUse(const Document& d, uint32_t draw) {
  std::vector<std::pair<size_t, FieldOf>> fields;
  for (size_t m = 0; m < d.items.size(); ++m) {
    if (const std::optional<FieldOf> f = fieldOf(d, m)) fields.emplace_back(m, *f);
  }
  const size_t n = std::min(fields.size(), kMaxFields);
  for (size_t k = 0; k < n; ++k) {
    const auto& [m, f] = fields[(draw / 7 + k) % fields.size()];
    if (readByRun(d, f, capacity::fuzz::foldKey(d.items[m].key))) continue;
    const std::string edited = capacity::fuzz::withoutItems(d.bytes, d.items, {m});
    const std::string report = reportOf(edited);
    if (report == d.report || warnedOn(d, m)) continue;
    explain("removing a field the run does not read changed the report, and no warning is on it",
            "field", d.items[m].pointer, edited, d.report, report);
    FUZZ_CHECK(false);
  }
}

}  // namespace


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Document d;
  d.bytes = std::string_view(reinterpret_cast<const char*>(data), size);
  check::CheckedMonth month;
  d.check = check::checkBytes(d.bytes, berlinZone(), fixedNow(), month);
  if (!d.check.accepted) return 0;
  d.envelope = std::move(month.envelope);
  d.items = capacity::fuzz::mapDocument(d.bytes);
  d.report = reportOf(d.bytes);
  checkPointersResolve(d);
  checkKeptPerCode(d);
  const uint32_t draw = drawFrom(d.bytes);
  checkDropClaims(d, draw);
  checkFieldUse(d, draw);
  return 0;
}

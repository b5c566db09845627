// Words and places shared by the warnings.
#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "calendar/civil_time.h"
#include "calendar/gregorian.h"
#include "calendar/shift.h"
#include "checker/findings.h"
#include "i18n/forms.h"
#include "records/json_scanner.h"

namespace capacity::check {

namespace {

// The heap's order: the kept finding of the largest place on top.
bool keptBefore(const auto& a, const auto& b) {
  // As a heap comparator, this puts the kept finding with the largest offset on top; equal offsets
  // are ordered by arrival.
  return a.at != b.at ? a.at < b.at : a.order < b.order;
}

}  // namespace

// A perCode of SIZE_MAX keeps every finding and 0 keeps none but still counts them. With onFile,
// findings go to FindingRuns instead of memory.
Warnings::Warnings(Keep keep, i18n::Language lang)
    : keep_(keep.perCode), lang_(lang), runs_(keep.onFile ? std::make_shared<FindingRuns>() : nullptr) {}

// Lets a caller skip building a message that would be dropped. A refused finding is counted here,
// because add will not be called for it.
bool Warnings::wants(std::string_view code, uint64_t at) {
  if (keep_ == SIZE_MAX) return true;
  const auto kept = byCode_.find(code);
  // It is accepted when its code is below the limit or when it lies before the largest kept place,
  // which would then be displaced.
  if (kept == byCode_.end() || kept->second.size() < keep_ || at < kept->second.front().at) {
    return true;
  }
  auto count = perCode_.find(code);
  if (count == perCode_.end()) count = perCode_.emplace(std::string(code), 0).first;
  ++count->second;
  return false;
}

// Caches the counter of the last code so runs of one code skip the lookup. Pointers into an
// unordered_map's values stay valid across inserts. A code's severity is the first one seen.
void Warnings::count(std::string_view code, Severity severity) {
  if (lastCount_ == nullptr || code != lastCode_) {
    auto found = perCode_.find(code);
    if (found == perCode_.end()) found = perCode_.emplace(std::string(code), 0).first;
    if (severityOf_.find(code) == severityOf_.end()) severityOf_.emplace(code, severity);
    lastCode_.assign(code);
    lastCount_ = &found->second;
  }
  ++*lastCount_;
}

void Warnings::addBorrowed(uint64_t at, std::string_view pointer, std::string_view code,
                           std::string_view message, bool figures, Severity severity) {
  // With findings kept on file, the views are handed straight on without building owned strings
  // first.
  if (runs_) {
    count(code, severity);
    runs_->add({severity, figures, at, pointer, code, message}, found_++);
    return;
  }
  add(at, std::string(pointer), std::string(code), std::string(message), figures, severity);
}

void Warnings::add(uint64_t at, std::string pointer, std::string code, std::string message,
                   bool figures, Severity severity) {
  // Counting comes first, so perCode_ holds every finding, including those the heap later drops.
  count(code, severity);
  if (runs_) {
    runs_->add({severity, figures, at, pointer, code, message}, found_++);
    return;
  }
  Finding f;
  f.severity = severity;
  // Only the byte offset is known here; line and column are left 0.
  f.line = 0;
  f.column = 0;
  f.offset = at;
  f.pointer = std::move(pointer);
  f.code = std::move(code);
  f.message = std::move(message);
  f.affectsFigures = figures;
  // found_ numbers findings in arrival order, which breaks ties between equal offsets.
  Kept k{at, found_++, std::move(f)};
  if (keep_ == SIZE_MAX) {
    all_.push_back(std::move(k));
    return;
  }
  // With a limit of 0, findings are counted and nothing is kept.
  if (keep_ == 0) return;
  std::vector<Kept>& heap = byCode_[k.finding.code];
  // A full heap takes a newcomer only if it sorts before the top. Example: with 20 kept and the
  // top at offset 500, a finding at 100 drops the one at 500, while one at 600 is discarded.
  if (heap.size() == keep_) {
    if (!keptBefore(k, heap.front())) return;
    std::pop_heap(heap.begin(), heap.end(), keptBefore<Kept, Kept>);
    heap.pop_back();
  }
  heap.push_back(std::move(k));
  std::push_heap(heap.begin(), heap.end(), keptBefore<Kept, Kept>);
}

// Notes are left out, so -strict is not triggered by notes alone.
size_t Warnings::warningCount() const {
  size_t n = 0;
  for (const auto& [code, count] : perCode_) {
    const auto s = severityOf_.find(code);
    if (s == severityOf_.end() || s->second != Severity::Note) n += count;
  }
  return n;
}

void Warnings::note(uint64_t at, std::string pointer, std::string code, std::string message) {
  add(at, std::move(pointer), std::move(code), std::move(message), false, Severity::Note);
}

// Merges every code's heap into all_, sorts by place and then arrival, and moves the findings out.
// The kept findings are emptied, but the per-code counts remain.
std::vector<Finding> Warnings::takeSorted() {
  for (auto& [code, heap] : byCode_) {
    for (Kept& k : heap) all_.push_back(std::move(k));
  }
  byCode_.clear();
  std::sort(all_.begin(), all_.end(), keptBefore<Kept, Kept>);
  std::vector<Finding> out;
  out.reserve(all_.size());
  for (Kept& k : all_) out.push_back(std::move(k.finding));
  all_.clear();
  return out;
}

// An unknown name gives row -1 and answers false, as does a row beyond spots or one marked
// kNowhere.
bool given(const records::RecordSpots& spots, records::RecordKind record, std::string_view name) {
  const int i = records::fieldRow(record, name);
  return i >= 0 && static_cast<size_t>(i) < spots.field.size() &&
         spots.field[static_cast<size_t>(i)] != records::kNowhere;
}

// Builds "/<payload key>/<list key>/<index>" from the keys as written at this offset. The envelope
// gives "", the document's root, and kinds without a list get only the payload segment.
std::string RecordPath::at(uint64_t offset) const {
  using records::DecodeTrace;
  using records::RecordKind;
  if (record == RecordKind::Envelope) return "";
  std::string out = "/";
  records::appendPointerSegment(out, records::keyAt(trace, &DecodeTrace::payloadKey, offset));
  std::string DecodeTrace::*list = nullptr;
  if (record == RecordKind::User) list = &DecodeTrace::usersKey;
  if (record == RecordKind::Template) list = &DecodeTrace::templatesKey;
  if (record == RecordKind::Holiday) list = &DecodeTrace::holidaysKey;
  if (list == nullptr) return out;
  out += '/';
  records::appendPointerSegment(out, records::keyAt(trace, list, offset));
  out += '/';
  out += std::to_string(index);
  return out;
}

FieldPlace fieldPlace(const records::RecordSpots& spots, const RecordPath& self,
                      records::RecordKind record, std::string_view name) {
  // A field that was not written points at its record element instead.
  if (!given(spots, record, name)) return {spots.element, self.at(spots.element)};
  const int i = records::fieldRow(record, name);
  std::string_view written = name;
  // writtenKeys maps a field row to the spelling found in the document, so the pointer follows the
  // month's own key; the last match wins.
  for (const auto& [field, key] : spots.writtenKeys) {
    if (field == i) written = key;
  }
  const uint64_t at = spots.field[static_cast<size_t>(i)];
  std::string pointer = self.at(at) + "/";
  records::appendPointerSegment(pointer, written);
  return {at, std::move(pointer)};
}

std::string quoted(std::string_view text) {
  // A long key or value is cut, as excerpts are, at a character's start.
  if (text.size() <= kLongestQuoted) return "\"" + std::string(text) + "\"";
  size_t cut = kLongestQuoted;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return "\"" + std::string(text.substr(0, cut)) + "\"...";
}

// The choice is by n == 1 alone; a language's other plural forms are not handled here.
std::string plural(size_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

std::string joinIds(const int64_t* ids, size_t count) {
  std::string out;
  // At most eight ids are listed; with ten, the first eight are followed by ", ...".
  for (size_t i = 0; i < count && i < 8; ++i) {
    if (i) out += ", ";
    out += std::to_string(ids[i]);
  }
  if (count > 8) out += ", ...";
  return out;
}

namespace {

// A key reduced to its words: lower case, with camelCase humps, hyphens and
// spaces turned into underscores ("zstDayMask", "zst-day-mask" and
// "ZST_DAY_MASK" all give "zst_day_mask").
std::string snakeWords(std::string_view key) {
  std::string out;
  for (size_t i = 0; i < key.size(); ++i) {
    const char c = key[i];
    const bool upper = c >= 'A' && c <= 'Z';
    const bool lowerBefore = i > 0 && ((key[i - 1] >= 'a' && key[i - 1] <= 'z') ||
                                       (key[i - 1] >= '0' && key[i - 1] <= '9'));
    // An underscore goes in only after a lower-case letter or digit, so "ZST" stays "zst" while
    // "minWorkers" gives "min_workers". Dots also become underscores.
    if (upper && lowerBefore) out += '_';
    if (c == '-' || c == ' ' || c == '.') {
      out += '_';
    } else {
      out += json::foldAscii(c);
    }
  }
  return out;
}

std::string withoutSeparators(std::string_view words) {
  std::string out;
  for (const char c : words) {
    if (c != '_') out += c;
  }
  return out;
}

// Edits (insert, delete, replace, swap two neighbours) from a to b.
size_t editDistance(std::string_view a, std::string_view b) {
  // This is the full (|a|+1)×(|b|+1) table; closestKey bounds its size by refusing keys longer
  // than 64 bytes.
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      // A swap of two neighbours costs one edit, so "zst_dya_mask" is one edit from
      // "zst_day_mask".
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

}  // namespace

std::string weekdayNames(uint64_t mask, i18n::Language lang) {
  std::vector<std::string> names;
  // Walks the seven weekdays by enum value and joins the selected names in the language's list
  // form.
  for (int i = 0; i < 7; ++i) {
    const auto day = static_cast<calendar::Weekday>(i);
    if (calendar::maskHasDay(static_cast<int64_t>(mask), day)) {
      names.emplace_back(i18n::weekdayName(lang, day));
    }
  }
  return i18n::listText(lang, names);
}

std::string dateWords(const calendar::Instant& date, i18n::Language lang) {
  const calendar::CivilFields c = calendar::readFields(date);
  return i18n::dateInWords(lang, {c.year, c.month, c.day});
}

std::optional<std::string> closestKey(records::RecordKind record, std::string_view key) {
  // Longer keys get no suggestion, which also bounds the cost of editDistance.
  if (key.size() > 64) return std::nullopt;
  const std::string words = snakeWords(key);
  const std::string squeezed = withoutSeparators(words);
  std::string lower(key);
  for (char& c : lower) c = json::foldAscii(c);
  std::optional<std::string> best;
  // Only one or two edits are suggested, and only when that is under half the name's length. For
  // "roles" (5 letters), 2 edits are allowed since 4 < 5.
  size_t bestDistance = 3;
  for (const json::KeyName& k : records::fieldKeys(record)) {
    const std::string_view name(k.text, k.length);
    const std::string nameSqueezed = withoutSeparators(name);
    // Another spelling of the same words: camelCase, hyphens, run together,
    // or without the zst_ prefix that template keys share ("minWorkers").
    if (words == name || squeezed == nameSqueezed || "zst_" + words == name ||
        "zst" + squeezed == nameSqueezed) {
      return std::string(name);
    }
    // A typo in any letter case: the words, the key in lower case ("rOeS"),
    // or both run together ("ZST_dA_MasK").
    const size_t dist = std::min({editDistance(words, name), editDistance(lower, name),
                                  editDistance(squeezed, nameSqueezed)});
    if (dist < bestDistance && dist * 2 < name.size()) {
      bestDistance = dist;
      best = std::string(name);
    }
  }
  return best;
}

std::optional<std::string> nearShortKey(records::RecordKind record, std::string_view key) {
  // Only short keys are compared, and only against fields the assessment reads. bestDistance 2
  // allows at most one edit.
  if (key.empty() || key.size() > kShortKey) return std::nullopt;
  std::string lower(key);
  for (char& c : lower) c = json::foldAscii(c);
  const std::span<const records::FieldFacts> fields = records::recordFields(record);
  std::optional<std::string> best;
  size_t bestDistance = 2;
  for (const records::FieldFacts& f : fields) {
    if (!f.assessed) continue;
    const std::string_view name(f.key.text, f.key.length);
    // The key itself, or one word of it that no other key the record reads
    // has ("day" of zst_day_mask, but not "zst" or "time").
    std::vector<std::string_view> candidates{name};
    // Splits the name at underscores; after the last word, to is name.size(), so from passes the
    // end and the loop stops.
    for (size_t from = 0; from <= name.size();) {
      const size_t to = std::min(name.find('_', from), name.size());
      const std::string_view word = name.substr(from, to - from);
      const bool shared = std::any_of(fields.begin(), fields.end(), [&](const records::FieldFacts& g) {
        const std::string_view other(g.key.text, g.key.length);
        // Both strings are wrapped in underscores so only whole words match. "time" therefore
        // appears in both clock keys and is no candidate for either.
        return g.assessed && other != name && ("_" + std::string(other) + "_").find("_" + std::string(word) + "_") != std::string::npos;
      });
      if (word != name && !shared) candidates.push_back(word);
      from = to + 1;
    }
    for (const std::string_view c : candidates) {
      const size_t dist = editDistance(lower, c);
      if (dist < bestDistance) {
        bestDistance = dist;
        best = std::string(name);
      }
    }
  }
  return best;
}

// Lists the other record kinds whose assessed fields include the key, after it is reduced to snake
// words.
std::vector<records::RecordKind> recordsReading(records::RecordKind record, std::string_view key) {
  constexpr records::RecordKind kinds[] = {
      records::RecordKind::Envelope, records::RecordKind::Payload,   records::RecordKind::User,
      records::RecordKind::Template, records::RecordKind::RoleCount, records::RecordKind::Holiday};
  const std::string words = snakeWords(key);
  std::vector<records::RecordKind> out;
  for (const records::RecordKind kind : kinds) {
    if (kind == record) continue;
    const int row = records::fieldRow(kind, words);
    if (row >= 0 && records::fieldIsAssessed(kind, row)) out.push_back(kind);
  }
  return out;
}

}  // namespace capacity::check

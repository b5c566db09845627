// The parts of capacity_check's judgement, one file each: the errors of a
// rejected document (error_findings.cc), the notes the decoder took
// (note_findings.cc), the templates (template_findings.cc), the holidays and
// users (record_findings.cc). Each asks the run's own rules
// (assessment/template_rules.h, calendar/holiday.h, ...) what a value does
// and only adds the words.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assessment/month_run.h"
#include "checker/check.h"
#include "checker/finding_runs.h"
#include "checker/places.h"
#include "i18n/catalogue.h"
#include "i18n/language.h"
#include "records/decode_trace.h"
#include "records/records.h"

namespace capacity::check {

Finding errorFinding(const json::Error& e, const records::DecodeTrace& trace, i18n::Language lang);

// The warnings of one document as they are found, at byte offsets (their
// lines and columns are filled in once all are found: places.h);
// `figures` says whether the report leaves out, moves or changes what the
// document holds there.
//
// With `keepPerCode`, only the first that many of each code (by place) are
// kept and the rest counted: a month with an unknown key on each of its
// 500,000 users then costs no memory per finding. A caller with many
// findings of one code asks wants() before making a finding's words.
class Warnings {
 public:
  explicit Warnings(Keep keep = {}, i18n::Language lang = i18n::Language::English);
  // The language the findings are worded in.
  i18n::Language lang() const { return lang_; }
  // Whether a finding of `code` at `at` would be kept; when not, it is
  // counted here and the caller makes nothing of it.
  bool wants(std::string_view code, uint64_t at);
  void add(uint64_t at, std::string pointer, std::string code, std::string message,
           bool figures = true, Severity severity = Severity::Warning);
  // The same with texts the caller keeps (an unknown key's words, made once
  // for a key a month repeats on each user): copied only as they are kept.
  void addBorrowed(uint64_t at, std::string_view pointer, std::string_view code,
                   std::string_view message, bool figures, Severity severity);
  // A finding of Severity::Note (affectsFigures false).
  void note(uint64_t at, std::string pointer, std::string code, std::string message);
  // The kept findings in place order (found order among equal places), and
  // how many findings each code has.
  std::vector<Finding> takeSorted();
  // With Keep::onFile: every finding, in runs to read back in place order.
  std::shared_ptr<FindingRuns> takeRuns() { return std::move(runs_); }
  const std::map<std::string, size_t, std::less<>>& perCode() const { return perCode_; }
  // Findings that are not notes, those not kept too (every finding of a
  // code has the severity of the first).
  size_t warningCount() const;

 private:
  struct Kept {
    uint64_t at;
    uint64_t order;
    Finding finding;
  };
  // One more finding of `code`.
  void count(std::string_view code, Severity severity);

  size_t keep_;
  i18n::Language lang_;
  std::shared_ptr<FindingRuns> runs_;
  // The count of the code counted last: findings of one code come in a row.
  std::string lastCode_;
  size_t* lastCount_ = nullptr;
  uint64_t found_ = 0;
  std::map<std::string, size_t, std::less<>> perCode_;
  std::map<std::string, Severity, std::less<>> severityOf_;
  // All findings when nothing is capped; else per code, a heap whose top is
  // the kept finding of the largest place.
  std::vector<Kept> all_;
  std::map<std::string, std::vector<Kept>, std::less<>> byCode_;
};

// A record as its pointer names it: the envelope, the payload, or element
// `index` of the payload's list of users, templates or holidays. A list
// (or the payload) given twice in two spellings keeps the earlier one's
// members where they stand, so a pointer spells each key as written where
// the byte it names lies:
//   {"payload":{"shift_templates":[{"zst_day_mask":0}],
//               "Shift_Templates":[{"zst_id":1}]}}
//   the mask: /payload/shift_templates/0/zst_day_mask
//   the id:   /payload/Shift_Templates/0/zst_id
struct RecordPath {
  const records::DecodeTrace& trace;
  records::RecordKind record = records::RecordKind::Envelope;
  size_t index = 0;
  std::string at(uint64_t offset) const;
};

// Where a field of a record stands and its JSON Pointer, keys as written:
// the field's value when it was given, else the record itself.
struct FieldPlace {
  uint64_t at = 0;
  std::string pointer;
};
FieldPlace fieldPlace(const records::RecordSpots& spots, const RecordPath& self,
                      records::RecordKind record, std::string_view name);
bool given(const records::RecordSpots& spots, records::RecordKind record, std::string_view name);

// Words. A quoted text longer than kLongestQuoted bytes is cut, with "..."
// after the closing quote.
inline constexpr size_t kLongestQuoted = 100;
std::string quoted(std::string_view text);
std::string plural(size_t n, std::string_view one, std::string_view many);
std::string joinIds(const int64_t* ids, size_t count);
// "Monday, Wednesday and Sunday"; "1 March 2024" (i18n/forms.h)
std::string weekdayNames(uint64_t mask, i18n::Language lang = i18n::Language::English);
std::string dateWords(const calendar::Instant& date, i18n::Language lang = i18n::Language::English);
// The field of `record` that `key` most likely means: the same words in
// another spelling (camelCase, hyphens, letter case) or a near typo.
std::optional<std::string> closestKey(records::RecordKind record, std::string_view key);
// The field of `record` that a short key (at most kShortKey bytes), which
// closestKey leaves alone, most likely means: one edit or less from a key
// the run reads, or from a word of such a key that no other key the record
// reads has: "ids" and "di" for a holiday's "id", "dy" for a template's
// "zst_day_mask", "rol" for a role count's "role_id".
inline constexpr size_t kShortKey = 3;
std::optional<std::string> nearShortKey(records::RecordKind record, std::string_view key);
// The other kinds of record that read `key` (in any spelling closestKey
// takes for the same words): "required_hours_per_week" anywhere but in a
// user gives the user.
std::vector<records::RecordKind> recordsReading(records::RecordKind record, std::string_view key);

// The finding of one note of the decoder, if any. A NullList note asks
// the decoded month whether the list is read empty: it is worded after the
// whole document is decoded, the other notes as the decoder makes them.
// What an unknown key most likely means, remembered per record and key: a
// month may repeat one unknown key on each of its 500,000 users.
struct KeyAdvice {
  std::optional<std::string> closest;  // closestKey, of the key without invisible characters
  char32_t invisible = 0;              // the first invisible character of the key, if any
  bool belongsInPayload = false;       // a payload key outside the payload
  // closest is a short key's field (nearShortKey): the words say what the
  // record lacks without it.
  bool shortKey = false;
  // Near no field of its record, but a key other kinds of record read
  // (recordsReading): a warning of its own (misplaced-key).
  std::vector<records::RecordKind> readIn;
  // The finding's words, made once for a key that a month repeats on each
  // of its users.
  std::string words;
  // Near a key the tool reads: a warning (unknown-key, misplaced-key); else
  // a note (extra-key).
  bool nearKnownKey() const { return closest || belongsInPayload || !readIn.empty(); }
  const char* code() const {
    if (closest || belongsInPayload) return "unknown-key";
    return readIn.empty() ? "extra-key" : "misplaced-key";
  }
};
class KeyAdvisor {
 public:
  // The advice worded in `lang`.
  explicit KeyAdvisor(i18n::Language lang = i18n::Language::English) : lang_(lang) {}
  const KeyAdvice& advise(records::RecordKind record, std::string_view key);

 private:
  i18n::Language lang_;
  static constexpr size_t kRemembered = 4096;
  std::map<std::pair<records::RecordKind, std::string>, KeyAdvice, std::less<>> known_;
  // The key asked last, answered without a lookup: a month repeats one key.
  records::RecordKind lastRecord_ = records::RecordKind::Envelope;
  std::string lastKey_;
  KeyAdvice last_;
  bool hasLast_ = false;
};

// The finding of an unknown key of `record` at `at`, whose JSON Pointer is
// `pointer`: a warning near a known key, else a note (KeyAdvice).
void unknownKeyWarning(records::RecordKind record, std::string_view key, uint64_t at,
                       std::string_view pointer, KeyAdvisor& keys, Warnings& w);
// The finding of a decoder's note.
void noteWarning(const records::Payload& pl, records::DecodeNote& n, const ReadAt& doc,
                 KeyAdvisor& keys, Warnings& w);
void templateWarnings(const records::Payload& pl, const records::DecodeTrace& trace,
                      const assessment::MonthRun& run, const ReadAt& doc, Warnings& w);
void holidayWarnings(const records::Payload& pl, const records::DecodeTrace& trace,
                     int64_t year, const ReadAt& doc, Warnings& w);
void userWarnings(const records::Payload& pl, const records::DecodeTrace& trace,
                  const assessment::Demand& demand, const ReadAt& doc, Warnings& w);

}  // namespace capacity::check

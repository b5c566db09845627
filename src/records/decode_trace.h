// What the decoder tells a caller that reports on a document (capacity_check)
// besides the records: where each thing stands, under which JSON Pointer,
// which members it passed over and which fields it was given twice. The
// decoding itself, and with it what is accepted, is the same with or without
// a trace; the tool decodes without one.
//
//   {"payload":{"yaer":2024,"month":3,"MONTH":4}}
//   notes: UnknownKey "yaer" at 1:13 (/payload/yaer) in a Payload;
//          RepeatedField "MONTH" at 1:35 (/payload/MONTH), earlier "month" at 1:26
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "records/fields.h"
#include "records/json_scanner.h"

namespace capacity::records {

enum class NoteKind {
  UnknownKey,     // a key that names no field; skipped with its value
  RepeatedField,  // a field given again (same key, or another letter case)
  NullList,       // a list field given null (the first time): the list is empty
  NullElement,    // null as an element of a list of role counts: an all-zero entry
  UnsetField,     // a role count left without one of its fields (missing or null)
  NullKeepsEarlier,  // null given to a number, text or truth value that an earlier object
                     // or list (decoded over) set: null leaves it, so the earlier value counts
};

struct DecodeNote {
  NoteKind kind = NoteKind::UnknownKey;
  RecordKind record = RecordKind::Envelope;  // NullElement: the element's record
  int field = -1;             // the field's row in fieldKeys(record), where one is concerned
  json::Position at;          // the key's opening quote; NullElement: the null; UnsetField:
                              // the role count's opening brace
  std::string pointer;        // of the member or element, keys as written
  std::string key;            // as written (UnknownKey, RepeatedField, NullList)
  json::Position earlierAt;   // RepeatedField: the key given before
  std::string earlierKey;
  bool valueNull = false;     // RepeatedField: the later value is null
  int64_t entryRoleId = 0;    // UnsetField, NullKeepsEarlier of a role count: as decoded
  int64_t entryCount = 0;
  // The element of the list the record stands in (templates, holidays,
  // users): NullList of a template's role list, NullKeepsEarlier.
  size_t element = 0;
  // NullKeepsEarlier: the offset of the earlier value kept (kNowhere when
  // the record keeps no places: a user or a role count).
  uint64_t earlierValue = UINT64_MAX;
};

// A byte offset of the document that was never seen.
inline constexpr uint64_t kNowhere = UINT64_MAX;

// The most fields a record with spots has (the template's); trace_policy.h
// checks each record's table against it.
inline constexpr size_t kMostFields = 14;

// Where a record stands and where each of its fields' values starts, as byte
// offsets (kNowhere: never given); for a field given twice, the later
// value's place. Offsets, not lines and columns: a large month has 50,000
// templates, and capacity_check turns the few offsets its findings name into
// lines and columns at the end (checker/places.h). The fields sit in the
// record itself, which spares an allocation per template.
struct RecordSpots {
  RecordSpots() { field.fill(kNowhere); }
  uint64_t element = kNowhere;
  std::array<uint64_t, kMostFields> field;
  // The fields whose last key is not written as the field's own key
  // ("ZST_DAY_MASK" for "zst_day_mask"), by row, with the key as written.
  std::vector<std::pair<int, std::string>> writtenKeys;
  // Bit `row`: the value at field[row] is null.
  uint32_t nullAt = 0;
};
static_assert(kMostFields <= 32, "RecordSpots::nullAt has a bit per field");

struct DecodeTrace;

// A key of the envelope or payload written for a value that starts at `from`
// ("shift_templates" then "Shift_Templates": a later list decoded over the
// earlier one keeps the earlier one's members where they stand, under the
// earlier spelling).
struct WrittenKeys {
  std::string DecodeTrace::*field = nullptr;
  std::vector<std::pair<uint64_t, std::string>> fromAndKey;  // in document order
};

struct DecodeTrace {
  json::Tracking track;
  // The pointer of the value being decoded: path[0 .. depth), one segment
  // per level (a key as written, or an index), escaped by currentPointer. Segments past depth keep their memory for reuse, so
  // a document's millions of members cost no allocation each.
  std::vector<std::string> path;
  size_t depth = 0;
  // The member key being read, shared by every level: a level is done with
  // its key before the value under it is decoded.
  json::MemberKey key;
  std::vector<DecodeNote> notes;
  // The envelope and the payload (element: the opening brace).
  RecordSpots envelope;
  RecordSpots payload;
  // One per element of the final lists, in order; users by the offset of
  // their element only (a large month has 500,000). Deques, not vectors:
  // they grow without a moment of holding both the old and the doubled
  // copy, which would be capacity_check's peak memory on a large month.
  std::deque<uint64_t> users;
  std::deque<RecordSpots> templates;
  std::deque<RecordSpots> holidays;
  // The keys of the lists and of the payload as last written, for pointers
  // ("users" or "Users"); the rows of the key tables name them, and a
  // traced decode starts them at the keys of those rows.
  std::string usersKey;
  std::string templatesKey;
  std::string holidaysKey;
  std::string payloadKey;
  // Each of those keys as written each time, in document order.
  std::vector<WrittenKeys> writtenKeys;
  // The document's first byte, and the first byte after it that is not
  // whitespace (line 0: nothing follows).
  json::Position document;
  json::Position trailing;
  json::Position failedAt;  // after a failure: the place of its offset
  // Asked before a note of an unknown key, a field given again, a null
  // entry or a null that keeps an earlier value is made, with the note's
  // offset: false leaves it out (the asker counts it). Empty: every note is
  // made. A month may have such a note on each of its 500,000 users.
  // `record` and `key`: the record the note is in and, for an unknown key,
  // the key as written.
  std::function<bool(NoteKind kind, RecordKind record, std::string_view key, uint64_t at)> keepNote;
  bool keeps(NoteKind kind, RecordKind record, std::string_view key, uint64_t at) const {
    return !keepNote || keepNote(kind, record, key, at);
  }
  // Takes each note as it is made, instead of `notes`.
  std::function<void(DecodeNote&& note)> noteSink;
  void note(DecodeNote&& n) {
    if (noteSink) {
      noteSink(std::move(n));
    } else {
      notes.push_back(std::move(n));
    }
  }
  // Element indices of the lists being decoded, for the spots.
  size_t currentTemplate = 0;
  size_t currentHoliday = 0;
  size_t currentUser = 0;
  // The user or role count being decoded stands where an earlier list had
  // an element, and is decoded over it.
  bool elementOverEarlier = false;
};

// The key `field` (&DecodeTrace::templatesKey, ...) as written for the
// value in which the byte at `offset` lies.
const std::string& keyAt(const DecodeTrace& trace, std::string DecodeTrace::*field,
                         uint64_t offset);

// The JSON Pointer of the trace's current path.
std::string currentPointer(const DecodeTrace& trace);

// Enters a member (its key as written; ~ becomes ~0, / becomes ~1) or an
// element (its index); leave() goes back up one level.
void enterKey(DecodeTrace& trace, std::string_view key);
void enterIndex(DecodeTrace& trace, size_t index);
inline void leave(DecodeTrace& trace) { --trace.depth; }

// Appends a key as one pointer segment (~ becomes ~0, / becomes ~1).
void appendPointerSegment(std::string& out, std::string_view key);

// Notes that the list or object `field` (&DecodeTrace::usersKey, ...) is
// written as `key` for the value that starts at `from`.
void noteListKey(DecodeTrace& trace, std::string DecodeTrace::*field, uint64_t from,
                 std::string_view key);

// Notes that a field of the record at `spots` was last given under the key
// `written` (empty: the field's own key).
void noteWrittenKey(RecordSpots& spots, int row, const std::string& written);

}  // namespace capacity::records

// What the decoder (json_reader.cc) tells a trace as it passes through a
// document, as one of two policies it is compiled with:
//   NoTrace  the tool: every hook is empty and compiles away, so the decoding
//            loops cost what they cost before there were hooks;
//   Traced   capacity_check: places, pointers and notes into a DecodeTrace.
// Each decoding loop is written once, with the hooks beside the steps they
// describe; none of them decides anything.
#pragma once

#include <array>
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "records/decode_trace.h"
#include "records/json_scanner.h"
#include "records/records.h"

namespace capacity::records {

template <class Record>
constexpr RecordKind kindOf() {
  if constexpr (std::is_same_v<Record, InputEnvelope>) return RecordKind::Envelope;
  if constexpr (std::is_same_v<Record, Payload>) return RecordKind::Payload;
  if constexpr (std::is_same_v<Record, ShiftTemplate>) return RecordKind::Template;
  if constexpr (std::is_same_v<Record, Holiday>) return RecordKind::Holiday;
  if constexpr (std::is_same_v<Record, RoleCount>) return RecordKind::RoleCount;
  return RecordKind::User;  // User, and a user of the roster
}

struct NoTrace {
  static constexpr bool kKeepsKeys = false;
  json::MemberKey* key() { return nullptr; }
  void start(json::Scanner&) {}
  void document(json::Scanner&) {}
  template <class T>
  void element(json::Scanner&, size_t, bool, bool) {}
  void leave() {}
  template <class T>
  void listEnd(size_t) {}
  void failedIndex(size_t) {}

  // The members of one record.
  template <class Record, size_t N>
  struct Members {
    Members(NoTrace&, json::Scanner&) {}
    template <class Row>
    void enter(json::Scanner&, const Row (&)[N], int) {}
    void leave() {}
    void end(const Record&) {}
  };
};

struct Traced {
  static constexpr bool kKeepsKeys = true;
  DecodeTrace* t = nullptr;

  json::MemberKey* key() { return &t->key; }
  void start(json::Scanner& s) { s.track(t->track); }
  // The document's first byte is next.
  void document(json::Scanner& s) { t->document = s.position(); }

  // Element `index` of a list of T starts next (null gives an all-zero one);
  // `overEarlier`: an earlier list had an element there, which this one is
  // decoded over.
  template <class T>
  void element(json::Scanner& s, size_t index, bool isNull, bool overEarlier) {
    enterIndex(*t, index);
    t->elementOverEarlier = overEarlier && !isNull;
    if constexpr (std::is_same_v<T, RoleCount>) {
      if (isNull && t->keeps(NoteKind::NullElement, RecordKind::RoleCount, {}, s.offset())) {
        t->note({NoteKind::NullElement, RecordKind::RoleCount, -1, s.position(),
                            currentPointer(*t), {}, {}, {}});
      }
    }
    if constexpr (std::is_same_v<T, User>) {
      // A later "users" list decodes over the earlier one's elements.
      if (index < t->users.size()) {
        t->users[index] = s.offset();
      } else {
        t->users.push_back(s.offset());
      }
      t->currentUser = index;
    } else if constexpr (std::is_same_v<T, ShiftTemplate> || std::is_same_v<T, Holiday>) {
      constexpr bool kTemplate = std::is_same_v<T, ShiftTemplate>;
      std::deque<RecordSpots>& spots = kTemplate ? t->templates : t->holidays;
      if (index < spots.size()) {
        if (isNull) spots[index] = RecordSpots{};
      } else {
        spots.emplace_back();
      }
      spots[index].element = s.offset();
      (kTemplate ? t->currentTemplate : t->currentHoliday) = index;
    }
  }
  void leave() { records::leave(*t); }

  // A list of T ended with `count` elements (0 after null).
  template <class T>
  void listEnd(size_t count) {
    if constexpr (std::is_same_v<T, User>) t->users.resize(count);
    if constexpr (std::is_same_v<T, ShiftTemplate>) t->templates.resize(count);
    if constexpr (std::is_same_v<T, Holiday>) t->holidays.resize(count);
  }

  // Element `index` of an integer list failed: it completes the pointer.
  void failedIndex(size_t index) { enterIndex(*t, index); }

  // The members of one record: every key kept as written, its place and
  // pointer noted, unknown keys and fields given twice noted.
  template <class Record, size_t N>
  struct Members {
    DecodeTrace& t;
    RecordSpots* spots;
    std::array<bool, N> given{};
    std::array<bool, N> setNonNull{};  // the last value given is not null
    json::Position start;  // role counts only: the notes of unset fields point here
    std::array<json::Position, N> givenAt{};
    std::array<std::string, N> givenKey{};
    // A list given null and not again in this object, told at the end: a
    // later value of it in the same object is what the run reads.
    std::array<bool, N> nullList{};
    // A user or role count decoded over an earlier list's element: its
    // fields given null, told at the end when the value they keep is not 0.
    bool overEarlier = false;
    std::array<bool, N> nullOverEarlier{};
    static constexpr RecordKind kKind = kindOf<Record>();
    static_assert(N <= kMostFields, "a record's spots hold at most kMostFields fields");

    Members(Traced& trace, json::Scanner& s)
        : t(*trace.t), spots(spotsOf(*trace.t)) {
      if constexpr (kKind == RecordKind::RoleCount) start = s.position();
      if constexpr (kKind == RecordKind::RoleCount || kKind == RecordKind::User) {
        overEarlier = t.elementOverEarlier;
      }
      if (spots != nullptr) spots->element = s.offset();
    }

    size_t elementIndex() const {
      if constexpr (kKind == RecordKind::Template || kKind == RecordKind::RoleCount) {
        return t.currentTemplate;
      }
      if constexpr (kKind == RecordKind::Holiday) return t.currentHoliday;
      if constexpr (kKind == RecordKind::User) return t.currentUser;
      return 0;
    }

    // The member `f`, its key as written, under the record's pointer (at
    // the record's end, when the path stands at the record).
    std::string memberPointer(size_t f, std::string_view canonical) const {
      std::string out = currentPointer(t) + "/";
      appendPointerSegment(out, givenKey[f].empty() ? canonical : std::string_view(givenKey[f]));
      return out;
    }

    // The spots of the record being decoded, for the records that keep them.
    static RecordSpots* spotsOf(DecodeTrace& t) {
      if constexpr (kKind == RecordKind::Envelope) return &t.envelope;
      if constexpr (kKind == RecordKind::Payload) return &t.payload;
      if constexpr (kKind == RecordKind::Template) return &t.templates[t.currentTemplate];
      if constexpr (kKind == RecordKind::Holiday) return &t.holidays[t.currentHoliday];
      return nullptr;
    }

    // The member whose key was just read names `row` (or no row); its value
    // is next.
    template <class Row>
    void enter(json::Scanner& s, const Row (&fields)[N], int row) {
      const json::MemberKey& key = t.key;
      enterKey(t, key.text);
      if (row == json::kNoKey) {
        if (!t.keeps(NoteKind::UnknownKey, kKind, key.text, key.at.offset)) return;
        t.note(
            {NoteKind::UnknownKey, kKind, -1, key.at, currentPointer(t), key.text, {}, {}});
        return;
      }
      const size_t f = static_cast<size_t>(row);
      const std::string_view canonical(fields[f].key.text, fields[f].key.length);
      const bool isNull = s.atNull();
      if (given[f] && t.keeps(NoteKind::RepeatedField, kKind, {}, key.at.offset)) {
        DecodeNote note{NoteKind::RepeatedField, kKind, row, key.at, currentPointer(t),
                        key.text, givenAt[f],
                        givenKey[f].empty() ? std::string(canonical) : givenKey[f]};
        note.valueNull = isNull;
        t.note(std::move(note));
      }
      const FieldShape shape = fields[f].decode.shape;
      // A null number, text or truth value leaves what an earlier value set:
      // its place stays the earlier value's, the one the run reads.
      const bool earlierSpot = spots != nullptr && spots->field[f] != kNowhere &&
                               (spots->nullAt >> f & 1u) == 0;
      const bool keepsSpot = isNull && shape == FieldShape::Scalar && earlierSpot;
      if (!given[f] && isNull && shape == FieldShape::List) {
        nullList[f] = true;
      } else if (!given[f] && isNull && shape == FieldShape::Scalar && fields[f].decode.assessed) {
        if (earlierSpot && t.keeps(NoteKind::NullKeepsEarlier, kKind, {}, key.at.offset)) {
          DecodeNote note{NoteKind::NullKeepsEarlier, kKind, row, key.at, currentPointer(t),
                          key.text, {}, {}};
          note.element = elementIndex();
          note.earlierValue = spots->field[f];
          t.note(std::move(note));
        } else if (overEarlier) {
          nullOverEarlier[f] = true;
        }
      }
      if (given[f]) nullList[f] = false;
      given[f] = true;
      setNonNull[f] = !isNull;
      givenAt[f] = key.at;
      const std::string written = key.text == canonical ? std::string() : key.text;
      if (!keepsSpot) givenKey[f] = written;
      if (spots != nullptr && !keepsSpot) {
        spots->field[f] = s.offset();
        spots->nullAt = isNull ? spots->nullAt | (1u << f) : spots->nullAt & ~(1u << f);
        noteWrittenKey(*spots, row, givenKey[f]);
      }
      if (fields[f].writtenKey != nullptr && (!isNull || shape == FieldShape::List)) {
        noteListKey(t, fields[f].writtenKey, s.offset(), key.text);
      }
    }
    void leave() { records::leave(t); }

    // The record is complete. A role count without a role or a count is
    // decoded all the same; the notes keep what it became.
    void end(const Record& r) {
      for (size_t f = 0; f < N; ++f) {
        if (!nullList[f]) continue;
        DecodeNote note{NoteKind::NullList, kKind, static_cast<int>(f), givenAt[f], {}, {}, {}, {}};
        const json::KeyName& k = recordFields(kKind)[f].key;
        const std::string_view canonical(k.text, k.length);
        note.pointer = memberPointer(f, canonical);
        note.key = givenKey[f].empty() ? std::string(canonical) : givenKey[f];
        note.element = elementIndex();
        t.note(std::move(note));
      }
      if constexpr (kKind == RecordKind::RoleCount || std::is_same_v<Record, User>) {
        for (size_t f = 0; f < N; ++f) {
          if (!nullOverEarlier[f]) continue;
          bool kept = false;
          if constexpr (kKind == RecordKind::RoleCount) {
            kept = (f == 0 ? r.RoleID : r.Count) != 0;
          } else {
            kept = r.RequiredHoursPerWeek != 0;
          }
          if (!kept || !t.keeps(NoteKind::NullKeepsEarlier, kKind, {}, givenAt[f].offset)) continue;
          const json::KeyName& k = recordFields(kKind)[f].key;
          DecodeNote note{NoteKind::NullKeepsEarlier, kKind, static_cast<int>(f), givenAt[f],
                          memberPointer(f, std::string_view(k.text, k.length)), {}, {}, {}};
          note.key = givenKey[f].empty() ? std::string(k.text, k.length) : givenKey[f];
          note.element = elementIndex();
          if constexpr (kKind == RecordKind::RoleCount) {
            note.entryRoleId = r.RoleID;
            note.entryCount = r.Count;
          }
          t.note(std::move(note));
        }
      }
      if constexpr (kKind == RecordKind::RoleCount) {
        for (size_t f = 0; f < N; ++f) {
          if (setNonNull[f]) continue;
          DecodeNote note{NoteKind::UnsetField, kKind, static_cast<int>(f), start,
                          currentPointer(t), {}, {}, {}};
          note.entryRoleId = r.RoleID;
          note.entryCount = r.Count;
          t.note(std::move(note));
        }
      }
    }
  };
};

}  // namespace capacity::records

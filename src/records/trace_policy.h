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
  void element(json::Scanner&, size_t, bool) {}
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

  // Element `index` of a list of T starts next (null gives an all-zero one).
  template <class T>
  void element(json::Scanner& s, size_t index, bool isNull) {
    enterIndex(*t, index);
    if constexpr (std::is_same_v<T, RoleCount>) {
      if (isNull) {
        t->notes.push_back({NoteKind::NullElement, RecordKind::RoleCount, -1, s.position(),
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
    static constexpr RecordKind kKind = kindOf<Record>();
    static_assert(N <= kMostFields, "a record's spots hold at most kMostFields fields");

    Members(Traced& trace, json::Scanner& s)
        : t(*trace.t), spots(spotsOf(*trace.t)) {
      if constexpr (kKind == RecordKind::RoleCount) start = s.position();
      if (spots != nullptr) spots->element = s.offset();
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
        t.notes.push_back(
            {NoteKind::UnknownKey, kKind, -1, key.at, currentPointer(t), key.text, {}, {}});
        return;
      }
      const size_t f = static_cast<size_t>(row);
      const std::string_view canonical(fields[f].key.text, fields[f].key.length);
      if (given[f]) {
        t.notes.push_back({NoteKind::RepeatedField, kKind, row, key.at, currentPointer(t),
                           key.text, givenAt[f],
                           givenKey[f].empty() ? std::string(canonical) : givenKey[f]});
      }
      const bool isNull = s.atNull();
      if (given[f]) {
        t.notes.back().valueNull = isNull;
      } else if (isNull && fields[f].decode.shape == FieldShape::List) {
        t.notes.push_back(
            {NoteKind::NullList, kKind, row, key.at, currentPointer(t), key.text, {}, {}});
      }
      given[f] = true;
      setNonNull[f] = !isNull;
      givenAt[f] = key.at;
      givenKey[f] = key.text == canonical ? std::string() : key.text;
      if (spots != nullptr) {
        spots->field[f] = s.offset();
        noteWrittenKey(*spots, row, givenKey[f]);
      }
      if (fields[f].writtenKey != nullptr) t.*fields[f].writtenKey = key.text;
    }
    void leave() { records::leave(t); }

    // The record is complete. A role count without a role or a count is
    // decoded all the same; the notes keep what it became.
    void end(const Record& r) {
      if constexpr (kKind == RecordKind::RoleCount) {
        for (size_t f = 0; f < N; ++f) {
          if (setNonNull[f]) continue;
          DecodeNote note{NoteKind::UnsetField, kKind, static_cast<int>(f), start,
                          currentPointer(t), {}, {}, {}};
          note.entryRoleId = r.RoleID;
          note.entryCount = r.Count;
          t.notes.push_back(std::move(note));
        }
      }
    }
  };
};

}  // namespace capacity::records

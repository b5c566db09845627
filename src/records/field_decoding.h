// How a field of the input records is decoded from its JSON value: the
// decoder's state, the decoders by the field's type, the facts each carries
// (records/fields.h), and a record decoded member by member. Every step is
// written once, for a trace policy (trace_policy.h). Only json_reader.cc,
// which holds the key tables, includes this.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "records/decode_trace.h"
#include "records/fields.h"
#include "records/json_scanner.h"
#include "records/records.h"
#include "records/trace_policy.h"

// Internal linkage (an unnamed namespace, one copy per including unit): the
// compiler then inlines these small steps into the loops that call them, as
// it does with any function of a unit's own, which a copy shared between
// units would not get.
namespace capacity::records::decoding {
namespace {

template <class Trace>
struct Decoder {
  json::Scanner s;
  bool keepAll = true;              // false: fields outside the assessment are checked, not stored
  std::vector<int64_t> intScratch;  // elements of the integer list being read
  Trace trace;
};

// Each decoding function starts at the value's first byte (whitespace
// already skipped) and leaves the scanner just past the value. A value of
// the wrong JSON type fails the decode just as a syntax error does.

// null leaves a number, a text or a truth value as it is.
template <class Trace>
bool decodeInt(Decoder<Trace>& d, int64_t& field) {
  if (d.s.atNull()) return d.s.readNull();
  return d.s.readInteger(field);
}

// null makes the optional integer absent.
template <class Trace>
bool decodeOptionalInt(Decoder<Trace>& d, std::optional<int64_t>& field) {
  if (d.s.atNull()) {
    field.reset();
    return d.s.readNull();
  }
  int64_t v = 0;
  if (!d.s.readInteger(v)) return false;
  field = v;
  return true;
}

template <class Trace>
bool decodeDouble(Decoder<Trace>& d, double& field) {
  if (d.s.atNull()) return d.s.readNull();
  return d.s.readDouble(field);
}

template <class Trace>
bool decodeBool(Decoder<Trace>& d, bool& field) {
  if (d.s.atNull()) return d.s.readNull();
  return d.s.readBool(field);
}

template <class Trace>
bool decodeText(Decoder<Trace>& d, std::string& field) {
  if (d.s.atNull()) return d.s.readNull();
  return d.s.readText(field);
}

// A list of records: null empties it; an array sets its length and decodes
// each element over the element already at that place (new places start
// zero), so an object element keeps the members it leaves out. A null element
// is an all-zero record, over an earlier element too.
template <class Trace, class T, class DecodeElement>
bool decodeList(Decoder<Trace>& d, std::vector<T>& list, DecodeElement decodeElement) {
  if (d.s.atNull()) {
    list.clear();
    d.trace.template listEnd<T>(0);
    return d.s.readNull();
  }
  size_t count = 0;
  const bool ok = d.s.template forEachItem<'['>([&] {
    const bool isNull = d.s.atNull();
    const bool overEarlier = count < list.size();
    if (!overEarlier) {
      list.emplace_back();  // a new place starts zero
    } else if (isNull) {
      list[count] = T{};  // null makes an earlier one zero
    }
    d.trace.template element<T>(d.s, count, isNull, overEarlier);
    if (!decodeElement(d, list[count])) return false;
    d.trace.leave();
    ++count;
    return true;
  });
  if (!ok) return false;
  list.resize(count);
  d.trace.template listEnd<T>(count);
  return true;
}

// Reads an integer list into d.intScratch; element i starts from earlier[i]
// (a null element keeps it, as null keeps any number). wasNull is set when
// the value is null.
template <class Trace>
bool gatherIntList(Decoder<Trace>& d, const int64_t* earlier, size_t earlierSize, bool& wasNull) {
  wasNull = d.s.atNull();
  if (wasNull) return d.s.readNull();
  std::vector<int64_t>& values = d.intScratch;
  values.clear();
  return d.s.template forEachItem<'['>([&] {
    const size_t i = values.size();
    int64_t v = i < earlierSize ? earlier[i] : 0;
    if (!decodeInt(d, v)) {
      // The failing element's index completes the trace's pointer; the
      // elements that decode need none.
      d.trace.failedIndex(i);
      return false;
    }
    values.push_back(v);
    return true;
  });
}

// Same rules as decodeList; the elements are gathered first so that the list
// gets its final size in one step instead of growing element by element.
template <class Trace>
bool decodeIntList(Decoder<Trace>& d, std::vector<int64_t>& list) {
  bool wasNull = false;
  if (!gatherIntList(d, list.data(), list.size(), wasNull)) return false;
  if (wasNull) {
    list.clear();
  } else {
    list.assign(d.intScratch.begin(), d.intScratch.end());
  }
  return true;
}

// Fields that are not stored get the same checks, with nothing kept.
template <class Trace>
bool checkText(Decoder<Trace>& d) {
  if (d.s.atNull()) return d.s.readNull();
  return d.s.skipText();
}

template <class Trace>
bool checkInt(Decoder<Trace>& d) {
  int64_t unused = 0;
  return decodeInt(d, unused);
}

template <class Trace>
bool checkIntList(Decoder<Trace>& d) {
  bool wasNull = false;
  return gatherIntList(d, nullptr, 0, wasNull);
}

// ---------------------------------------------------------------------------
// Key tables. Each row binds one key to the decoder of the field it fills,
// with the facts about the field (records/fields.h) carried by the decoder:
// the shape of the value it reads and whether the run uses the field. The
// rows of a record are its table, in document order of a typical input (the
// scanner tries the row after the previous member's first).

// How a field of Record is decoded, and what that says about the field.
template <class Trace, class R>
struct Decode {
  using Record = R;
  FieldShape shape;
  bool assessed;
  bool (*run)(Decoder<Trace>&, R&);
};

template <class Trace, class Record>
struct Field {
  json::KeyName key;
  Decode<Trace, Record> decode;
  // With a trace: where the key is kept as last written, for pointers.
  std::string DecodeTrace::*writtenKey = nullptr;
};

constexpr json::KeyName key(const auto& text) { return json::keyName(text); }

template <class Member>
struct MemberOf;
template <class R, class T>
struct MemberOf<T R::*> {
  using Record = R;
};
template <auto M>
using RecordOf = typename MemberOf<decltype(M)>::Record;

// Decoders of one field, by the field's type.
template <class Trace, auto M>
bool readInteger(Decoder<Trace>& d, RecordOf<M>& r) { return decodeInt(d, r.*M); }
template <class Trace, auto M>
bool readOptionalInteger(Decoder<Trace>& d, RecordOf<M>& r) { return decodeOptionalInt(d, r.*M); }
template <class Trace, auto M>
bool readNumber(Decoder<Trace>& d, RecordOf<M>& r) { return decodeDouble(d, r.*M); }
template <class Trace, auto M>
bool readTruth(Decoder<Trace>& d, RecordOf<M>& r) { return decodeBool(d, r.*M); }
template <class Trace, auto M>
bool readText(Decoder<Trace>& d, RecordOf<M>& r) { return decodeText(d, r.*M); }
template <class Trace, auto M>
bool readIntegers(Decoder<Trace>& d, RecordOf<M>& r) { return decodeIntList(d, r.*M); }
template <class Trace, auto M, auto DecodeElement>
bool readList(Decoder<Trace>& d, RecordOf<M>& r) { return decodeList(d, r.*M, DecodeElement); }
template <class Trace, auto M, auto DecodeRecord>
bool readObject(Decoder<Trace>& d, RecordOf<M>& r) { return DecodeRecord(d, r.*M); }

template <class Trace, auto M>
constexpr Decode<Trace, RecordOf<M>> integer{FieldShape::Scalar, true, readInteger<Trace, M>};
template <class Trace, auto M>
constexpr Decode<Trace, RecordOf<M>> optionalInteger{FieldShape::Optional, true,
                                                      readOptionalInteger<Trace, M>};
template <class Trace, auto M>
constexpr Decode<Trace, RecordOf<M>> number{FieldShape::Scalar, true, readNumber<Trace, M>};
template <class Trace, auto M>
constexpr Decode<Trace, RecordOf<M>> truth{FieldShape::Scalar, true, readTruth<Trace, M>};
template <class Trace, auto M>
constexpr Decode<Trace, RecordOf<M>> text{FieldShape::Scalar, true, readText<Trace, M>};
template <class Trace, auto M>
constexpr Decode<Trace, RecordOf<M>> integers{FieldShape::List, true, readIntegers<Trace, M>};
template <class Trace, auto M, auto DecodeElement>
constexpr Decode<Trace, RecordOf<M>> list{FieldShape::List, true,
                                           readList<Trace, M, DecodeElement>};
template <class Trace, auto M, auto DecodeRecord>
constexpr Decode<Trace, RecordOf<M>> object{FieldShape::Object, true,
                                             readObject<Trace, M, DecodeRecord>};

// A field the assessment never reads: stored with Keep::AllFields, only
// checked with Keep::AssessedOnly.
template <const auto& Stored>
using StoredRecord = typename std::remove_cvref_t<decltype(Stored)>::Record;
template <class Trace, const auto& Stored, auto Checked>
bool readUnassessed(Decoder<Trace>& d, StoredRecord<Stored>& r) {
  return d.keepAll ? Stored.run(d, r) : Checked(d);
}
template <class Trace, const auto& Stored, auto Checked>
constexpr Decode<Trace, StoredRecord<Stored>> unassessed{
    Stored.shape, false, readUnassessed<Trace, Stored, Checked>};

// A record: null leaves it as it is; an object is decoded member by member
// over its current values. Values under keys that name no field are skipped.
template <class Trace, class Record, size_t N>
bool decodeRecord(Decoder<Trace>& d, const Field<Trace, Record> (&fields)[N], Record& r) {
  if (d.s.atNull()) return d.s.readNull();
  typename Trace::template Members<Record, N> members(d.trace, d.s);
  const bool ok = d.s.template forEachMember<Trace::kKeepsKeys>(
      fields,
      [&](int row) {
        members.enter(d.s, fields, row);
        const bool ok = row == json::kNoKey ? d.s.skipValue() : fields[row].decode.run(d, r);
        if (ok) members.leave();
        return ok;
      },
      d.trace.key());
  if (ok) members.end(r);
  return ok;
}

template <class A, size_t N, class B, size_t M>
constexpr bool sameFacts(const A (&a)[N], const B (&b)[M]) {
  if (N != M) return false;
  for (size_t i = 0; i < N; ++i) {
    if (a[i].key.length != b[i].key.length || a[i].decode.shape != b[i].decode.shape ||
        a[i].decode.assessed != b[i].decode.assessed) {
      return false;
    }
    for (size_t j = 0; j < json::kMaxKeyLength; ++j) {
      if (a[i].key.text[j] != b[i].key.text[j]) return false;
    }
  }
  return true;
}

}  // namespace
}  // namespace capacity::records::decoding

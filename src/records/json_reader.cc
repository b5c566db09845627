// The input records decoded from JSON values, as the tool decodes them
// (NoTrace), and the facts about fields read from the key tables. Bytes,
// escapes, numbers and nesting are the scanner's (json_scanner.h); which key
// fills which field, the merge rules for repeated keys and null, and what
// Keep::AssessedOnly leaves out are the key tables' (key_tables.h); each
// decoding step is written once, in field_decoding.h.
#include "records/json_reader.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

#include "records/decode_trace.h"
#include "records/field_decoding.h"
#include "records/json_scanner.h"
#include "records/key_tables.h"
#include "records/trace_policy.h"

namespace capacity::records {
namespace {

using namespace decoding;  // the decoders of field_decoding.h name each row's decoder

// ---------------------------------------------------------------------------
// The facts about fields, read from the rows (records/fields.h).

// The number of members of an aggregate: the most initializers it takes.
// Only ever asked in an unevaluated context, so the conversion needs no body.
struct AnyMember {
  template <class T>
  operator T() const;
};
template <class T, class... Given>
constexpr size_t memberCount() {
  if constexpr (requires { T{Given{}..., AnyMember{}}; }) {
    return memberCount<T, Given..., AnyMember>();
  } else {
    return sizeof...(Given);
  }
}

// A member added to a record needs its row: the compiler counts both.
static_assert(memberCount<RoleCount>() == std::size(kRoleCountFields<NoTrace>));
static_assert(memberCount<User>() == std::size(kUserFields<NoTrace>));
static_assert(memberCount<ShiftTemplate>() == std::size(kTemplateFields<NoTrace>));
static_assert(memberCount<Holiday>() == std::size(kHolidayFields<NoTrace>));
static_assert(memberCount<Payload>() == std::size(kPayloadFields<NoTrace>) + 1,
              "a payload has a row per member, but Roster, which \"users\" also fills");
static_assert(memberCount<InputEnvelope>() == std::size(kEnvelopeFields<NoTrace>));

template <class Row, size_t N>
constexpr std::array<FieldFacts, N> factsOf(const Row (&rows)[N]) {
  std::array<FieldFacts, N> facts{};
  for (size_t i = 0; i < N; ++i) {
    facts[i] = {rows[i].key, rows[i].decode.shape, rows[i].decode.assessed};
  }
  return facts;
}

template <size_t N>
constexpr std::array<json::KeyName, N> keysOf(const std::array<FieldFacts, N>& facts) {
  std::array<json::KeyName, N> keys{};
  for (size_t i = 0; i < N; ++i) keys[i] = facts[i].key;
  return keys;
}

constexpr auto kEnvelopeFacts = factsOf(kEnvelopeFields<NoTrace>);
constexpr auto kPayloadFacts = factsOf(kPayloadFields<NoTrace>);
constexpr auto kUserFacts = factsOf(kUserFields<NoTrace>);
constexpr auto kTemplateFacts = factsOf(kTemplateFields<NoTrace>);
constexpr auto kRoleCountFacts = factsOf(kRoleCountFields<NoTrace>);
constexpr auto kHolidayFacts = factsOf(kHolidayFields<NoTrace>);

constexpr auto kEnvelopeKeys = keysOf(kEnvelopeFacts);
constexpr auto kPayloadKeys = keysOf(kPayloadFacts);
constexpr auto kUserKeys = keysOf(kUserFacts);
constexpr auto kTemplateKeys = keysOf(kTemplateFacts);
constexpr auto kRoleCountKeys = keysOf(kRoleCountFacts);
constexpr auto kHolidayKeys = keysOf(kHolidayFacts);

}  // namespace

std::span<const FieldFacts> recordFields(RecordKind record) {
  switch (record) {
    case RecordKind::Envelope: return kEnvelopeFacts;
    case RecordKind::Payload: return kPayloadFacts;
    case RecordKind::User: return kUserFacts;
    case RecordKind::Template: return kTemplateFacts;
    case RecordKind::RoleCount: return kRoleCountFacts;
    case RecordKind::Holiday: return kHolidayFacts;
  }
  return {};
}

std::span<const json::KeyName> fieldKeys(RecordKind record) {
  switch (record) {
    case RecordKind::Envelope: return kEnvelopeKeys;
    case RecordKind::Payload: return kPayloadKeys;
    case RecordKind::User: return kUserKeys;
    case RecordKind::Template: return kTemplateKeys;
    case RecordKind::RoleCount: return kRoleCountKeys;
    case RecordKind::Holiday: return kHolidayKeys;
  }
  return {};
}

int fieldRow(RecordKind record, std::string_view name) {
  const std::span<const json::KeyName> keys = fieldKeys(record);
  for (size_t i = 0; i < keys.size(); ++i) {
    if (std::string_view(keys[i].text, keys[i].length) == name) return static_cast<int>(i);
  }
  return -1;
}

FieldShape fieldShape(RecordKind record, int field) {
  return recordFields(record)[static_cast<size_t>(field)].shape;
}

bool fieldIsAssessed(RecordKind record, int field) {
  return recordFields(record)[static_cast<size_t>(field)].assessed;
}

DecodeOutcome decodeEnvelope(const ByteSource& source, InputEnvelope& out, Keep keep,
                             json::Error* failure) {
  Decoder<NoTrace> d;
  d.keepAll = keep == Keep::AllFields;
  d.s.startStreaming(source);
  return decodeFirstValue(d, out, failure);
}

DecodeOutcome decodeEnvelopeFromBytes(std::string_view bytes, InputEnvelope& out, Keep keep,
                                      json::Error* failure) {
  Decoder<NoTrace> d;
  d.keepAll = keep == Keep::AllFields;
  d.s.startInMemory(bytes);
  return decodeFirstValue(d, out, failure);
}

}  // namespace capacity::records

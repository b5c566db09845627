// Decodes the input envelope from a byte stream.
//
// The reader pulls chunks from the source, stops the moment the first JSON
// value is complete and never asks for more: whatever follows it is neither
// parsed nor waited for. Bytes are decoded straight into the records; values
// under unknown keys are checked for syntax and dropped, never kept.
#pragma once

#include <string_view>

#include "records/decode_trace.h"
#include "records/json_scanner.h"
#include "records/records.h"

namespace capacity::records {

enum class DecodeOutcome {
  Decoded,  // an object (or null) was read into the envelope
  NoInput,  // the input held nothing but JSON whitespace; the envelope stays all zero
  Failed,   // syntax error, input cut short, wrong type, out-of-range number or read error
};

using json::ByteSource;

// Which fields the reader stores. Every field is checked the same way either
// way (a wrong type fails the decode); AssessedOnly leaves the fields that
// take no part in the assessment (fieldIsAssessed false, records/fields.h:
// the rows marked unassessed in json_reader.cc) at their zero values instead
// of storing them. It also puts the users into Payload.Roster instead
// of Payload.Users (a "users" list that follows another one and must be
// decoded over its elements goes to Users, the earlier users moved there
// first), so that a user costs no allocation of its own. The run uses it.
enum class Keep {
  AllFields,
  AssessedOnly,
};

// After a failure, *failure (when given) says what failed and where: the
// scanner's kind and byte offset (json_scanner.h), and for a read error the
// errno the source left. A file descriptor is read through a source over
// io::readSome (cli/run.cc), so that the records know nothing of files.
DecodeOutcome decodeEnvelope(const ByteSource& source, InputEnvelope& out,
                             Keep keep = Keep::AllFields, json::Error* failure = nullptr);

// Convenience for tests and fuzzing: the whole input in memory.
DecodeOutcome decodeEnvelopeFromBytes(std::string_view bytes, InputEnvelope& out,
                                      Keep keep = Keep::AllFields,
                                      json::Error* failure = nullptr);

// Decodes exactly as the tool does (Keep::AssessedOnly) and fills `trace`
// with places, pointers and notes (decode_trace.h); after the document, looks
// on for a byte other than whitespace (trace.trailing). After a failure,
// `failure` says what failed, trace.failedAt where, trace.path the pointer of
// the value concerned and trace.track.open the containers still open.
DecodeOutcome decodeEnvelopeTraced(const ByteSource& source, InputEnvelope& out,
                                   DecodeTrace& trace, json::Error& failure);

}  // namespace capacity::records

// Decodes the input envelope from a byte stream.
//
// The reader pulls chunks from the source, stops the moment the first JSON
// value is complete and never asks for more: whatever follows it is neither
// parsed nor waited for. Bytes are decoded straight into the records; values
// under unknown keys are checked for syntax and dropped, never kept.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <sys/types.h>

#include "records/records.h"

namespace capacity::records {

enum class DecodeOutcome {
  Decoded,  // an object (or null) was read into the envelope
  NoInput,  // the input held nothing but JSON whitespace; the envelope stays all zero
  Failed,   // syntax error, input cut short, wrong type, out-of-range number or read error
};

// Fills buf with up to n bytes; returns the count, 0 at end of input, or -1 on
// a read error.
using ByteSource = std::function<ssize_t(char* buf, size_t n)>;

// Which fields the reader stores. Every field is checked the same way either
// way (a wrong type fails the decode); AssessedOnly leaves the fields that
// take no part in the assessment at their zero values instead of storing
// them: User.UserID and User.Name, ShiftTemplate.ZstMaxWorkers,
// ZstPriority and DepartmentIds, Payload.DepartmentID and
// InputEnvelope.UserID. It also puts the users into Payload.Roster instead
// of Payload.Users (a "users" list that follows another one and must be
// decoded over its elements goes to Users, the earlier users moved there
// first), so that a user costs no allocation of its own. The run uses it.
enum class Keep {
  AllFields,
  AssessedOnly,
};

DecodeOutcome decodeEnvelope(const ByteSource& source, InputEnvelope& out,
                             Keep keep = Keep::AllFields);

// Reads the file descriptor with read(2) in chunks (EINTR retried).
DecodeOutcome decodeEnvelopeFromFd(int fd, InputEnvelope& out, Keep keep = Keep::AllFields);

// Convenience for tests and fuzzing: the whole input in memory.
DecodeOutcome decodeEnvelopeFromBytes(std::string_view bytes, InputEnvelope& out,
                                      Keep keep = Keep::AllFields);

}  // namespace capacity::records

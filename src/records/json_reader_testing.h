// What the reader's tests share: decoding a document from memory and in
// pieces (which must agree, compared by records/record_dump.h), and a
// source that hands a document over in pieces.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "records/json_reader.h"
#include "records/record_dump.h"

namespace capacity::records {

inline std::ostream& operator<<(std::ostream& os, DecodeOutcome o) {
  switch (o) {
    case DecodeOutcome::Decoded: return os << "Decoded";
    case DecodeOutcome::NoInput: return os << "NoInput";
    case DecodeOutcome::Failed: return os << "Failed";
  }
  return os << "?";
}

namespace testing {

constexpr DecodeOutcome kDecoded = DecodeOutcome::Decoded;
constexpr DecodeOutcome kNoInput = DecodeOutcome::NoInput;
constexpr DecodeOutcome kFailed = DecodeOutcome::Failed;

enum class AtEnd { EndOfInput, MustNotBeAsked };

// Serves `doc` in pieces of `chunk` bytes. Past the end it reports the end of
// input, or (MustNotBeAsked) fails the test and reports a read error, as a
// pipe whose writer stays open would leave the reader waiting.
inline ByteSource pieces(std::string doc, size_t chunk, AtEnd atEnd = AtEnd::EndOfInput) {
  auto offset = std::make_shared<size_t>(0);
  return [doc = std::move(doc), chunk, atEnd, offset](char* buf, size_t n) -> ssize_t {
    if (*offset == doc.size()) {
      if (atEnd == AtEnd::EndOfInput) return 0;
      ADD_FAILURE() << "asked for input after the value was complete: " << doc;
      return -1;
    }
    size_t take = std::min({chunk, n, doc.size() - *offset});
    std::copy_n(doc.data() + *offset, take, buf);
    *offset += take;
    return static_cast<ssize_t>(take);
  };
}

struct Decoding {
  DecodeOutcome outcome;
  InputEnvelope env;
};

// Decodes from memory, and checks that reading the same bytes in pieces of
// 1 and 3 bytes (so that every token is cut somewhere) gives the same result.
inline Decoding decode(const std::string& doc) {
  Decoding d;
  d.outcome = decodeEnvelopeFromBytes(doc, d.env);
  for (size_t chunk : {1, 3}) {
    InputEnvelope env;
    const DecodeOutcome o = decodeEnvelope(pieces(doc, chunk), env);
    EXPECT_EQ(o, d.outcome) << "in pieces of " << chunk << ": " << doc;
    if (o == kDecoded && d.outcome == kDecoded) {
      EXPECT_EQ(dump(env), dump(d.env)) << "in pieces of " << chunk << ": " << doc;
    }
  }
  return d;
}

inline DecodeOutcome outcomeOf(const std::string& doc) { return decode(doc).outcome; }

inline std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}


}  // namespace testing
}  // namespace capacity::records

// The decoding with a trace, for capacity_check: the same key tables and
// steps as the tool's (key_tables.h), in a unit of its own (key_tables.h says
// why).
#include "records/decode_trace.h"
#include "records/json_reader.h"
#include "records/key_tables.h"
#include "records/trace_policy.h"

namespace capacity::records {

using namespace decoding;

namespace {

// A traced decode starts each kept key at its row's key.
void startWrittenKeys(DecodeTrace& trace) {
  const auto start = [&trace](const auto& rows) {
    for (const auto& row : rows) {
      if (row.writtenKey != nullptr) {
        trace.*row.writtenKey = std::string(row.key.text, row.key.length);
      }
    }
  };
  start(kEnvelopeFields<Traced>);
  start(kPayloadFields<Traced>);
}

}  // namespace

DecodeOutcome decodeEnvelopeTraced(const ByteSource& source, InputEnvelope& out,
                                   DecodeTrace& trace, json::Error& failure) {
  Decoder<Traced> d;
  d.keepAll = false;
  d.trace.t = &trace;
  startWrittenKeys(trace);
  d.s.startStreaming(source);
  d.trace.start(d.s);
  const DecodeOutcome outcome = decodeFirstValue(d, out, &failure);
  if (outcome == DecodeOutcome::Decoded && d.s.skipSpace() >= 0) trace.trailing = d.s.position();
  if (outcome == DecodeOutcome::Failed) {
    // The failure's place, while its bytes are still at hand.
    trace.failedAt = d.s.positionOf(failure.offset);
  }
  return outcome;
}

}  // namespace capacity::records

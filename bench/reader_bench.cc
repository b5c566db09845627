// The JSON reader alone: bytes already in memory, decoded into the records.
// Throughput is reported per input byte, so the figures compare directly
// with the end-to-end MB/s of bench/run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "records/json_reader.h"
#include "workload.h"

namespace {

// As the run decodes: fields outside the assessment checked but not stored.
void decodeKind(benchmark::State& state, const char* kind) {
  const std::string doc = *capacity::bench::makeWorkload(kind);
  for (auto _ : state) {
    capacity::records::InputEnvelope env;
    const auto outcome = capacity::records::decodeEnvelopeFromBytes(
        doc, env, capacity::records::Keep::AssessedOnly);
    if (outcome != capacity::records::DecodeOutcome::Decoded) state.SkipWithError("not decoded");
    benchmark::DoNotOptimize(env);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(doc.size()));
}

// The same document fed through the chunked source, as standard input is.
void decodeKindChunked(benchmark::State& state, const char* kind) {
  const std::string doc = *capacity::bench::makeWorkload(kind);
  for (auto _ : state) {
    size_t at = 0;
    const capacity::records::ByteSource source = [&](char* buf, size_t n) -> ssize_t {
      const size_t take = std::min(n, doc.size() - at);
      std::copy_n(doc.data() + at, take, buf);
      at += take;
      return static_cast<ssize_t>(take);
    };
    capacity::records::InputEnvelope env;
    const auto outcome =
        capacity::records::decodeEnvelope(source, env, capacity::records::Keep::AssessedOnly);
    if (outcome != capacity::records::DecodeOutcome::Decoded) state.SkipWithError("not decoded");
    benchmark::DoNotOptimize(env);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(doc.size()));
}

// Every field stored, as tests and fuzzing decode.
void decodeKindAllFields(benchmark::State& state, const char* kind) {
  const std::string doc = *capacity::bench::makeWorkload(kind);
  for (auto _ : state) {
    capacity::records::InputEnvelope env;
    const auto outcome = capacity::records::decodeEnvelopeFromBytes(doc, env);
    if (outcome != capacity::records::DecodeOutcome::Decoded) state.SkipWithError("not decoded");
    benchmark::DoNotOptimize(env);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(doc.size()));
}

}  // namespace

BENCHMARK_CAPTURE(decodeKind, S, "S")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(decodeKind, L, "L")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decodeKind, XL, "XL")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decodeKind, users, "users")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decodeKind, skipped, "skipped")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decodeKind, nested, "nested")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decodeKindChunked, users, "users")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decodeKindAllFields, users, "users")->Unit(benchmark::kMillisecond);

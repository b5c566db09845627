// Zone lookups and the local-time construction: the calendar work that every
// shift of the day loop rests on.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "calendar/civil_time.h"
#include "calendar/zone.h"

namespace {

using namespace capacity::calendar;

// Reading the zone file and parsing it: once per run.
void loadZone(benchmark::State& state) {
  for (auto _ : state) {
    Zone z = loadBerlin();
    benchmark::DoNotOptimize(z);
  }
}
BENCHMARK(loadZone)->Unit(benchmark::kMicrosecond);

// Instants spread over 1970-2100: explicit changes up to 2037, the footer
// rule after.
std::vector<int64_t> instants() {
  std::vector<int64_t> out;
  uint64_t x = 88172645463325252ULL;
  for (int i = 0; i < 4096; ++i) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    out.push_back(static_cast<int64_t>(x % 4102444800ULL));
  }
  return out;
}

void lookup(benchmark::State& state) {
  const Zone zone = loadBerlin();
  const std::vector<int64_t> ts = instants();
  for (auto _ : state) {
    for (const int64_t t : ts) benchmark::DoNotOptimize(lookupPeriod(zone, t));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * ts.size()));
}
BENCHMARK(lookup);

// The same within one month of 2024, as the day loop asks.
void lookupOneMonth(benchmark::State& state) {
  const Zone zone = loadBerlin();
  std::vector<int64_t> ts;
  for (int i = 0; i < 4096; ++i) ts.push_back(1709247600 + int64_t{i} * 653);
  for (auto _ : state) {
    for (const int64_t t : ts) benchmark::DoNotOptimize(lookupPeriod(zone, t));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * ts.size()));
}
BENCHMARK(lookupOneMonth);

void makeLocalMarch2024(benchmark::State& state) {
  const Zone zone = loadBerlin();
  for (auto _ : state) {
    for (int day = 1; day <= 31; ++day) {
      for (int hour = 0; hour < 24; ++hour) {
        benchmark::DoNotOptimize(makeLocal(2024, 3, day, hour, 30, 0, 0, zone));
      }
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * 31 * 24));
}
BENCHMARK(makeLocalMarch2024);

void readFieldsMarch2024(benchmark::State& state) {
  const Zone zone = loadBerlin();
  std::vector<Instant> ts;
  for (int i = 0; i < 744; ++i) ts.push_back(Instant{1709247600 + int64_t{i} * 3600, 0, &zone});
  for (auto _ : state) {
    for (const Instant& t : ts) benchmark::DoNotOptimize(readFields(t));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * ts.size()));
}
BENCHMARK(readFieldsMarch2024);

}  // namespace

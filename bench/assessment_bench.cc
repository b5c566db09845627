// The assessment phases on decoded workloads: the day loop, the capacity
// distribution, the whole report in memory and its encoding.
#include <benchmark/benchmark.h>

#include <string>

#include "assessment/capacity.h"
#include "assessment/demand.h"
#include "calendar/holiday.h"
#include "calendar/month.h"
#include "engine/engine.h"
#include "records/json_reader.h"
#include "records/json_writer.h"
#include "workload.h"

namespace {

using namespace capacity;

// Holds everything the timed loops need, built once before timing starts, so each benchmark
// measures only its own phase. The members are initialised in declaration order, so zone is
// already loaded when the constructor body uses it.
struct Decoded {
  records::InputEnvelope env;
  calendar::Zone zone = calendar::loadBerlin();
  calendar::MonthWindow window;
  std::vector<calendar::Instant> weekStarts;
  calendar::HolidayTable holidays;

  explicit Decoded(const char* kind) {
    // Every kind registered in this file (S, L, XL and users) is one that makeWorkload accepts, so
    // the optional is never empty here.
    const std::string doc = *bench::makeWorkload(kind);
    // Keep::AssessedOnly stores only the fields the assessment reads, which is how the reader
    // benchmarks describe the run's own decoding.
    records::decodeEnvelopeFromBytes(doc, env, records::Keep::AssessedOnly);
    // The window depends on the decoded year and month, so it can only be built after decoding.
    // Every generated month is March 2024.
    window = calendar::monthWindow(env.Payload.Year, env.Payload.Month, zone,
                                   calendar::now(zone));
    // The week starts come from the window, so this step has to follow it.
    weekStarts = calendar::weekStarts(window);
    holidays = calendar::buildHolidayTable(env.Payload.Holidays);
  }
};

// Only accumulateDemand is timed. Items are the shift templates per iteration: kind S has 30
// templates, so 1,000 iterations report 30,000 items.
void dayLoop(benchmark::State& state, const char* kind) {
  const Decoded d(kind);
  for (auto _ : state) {
    assessment::Demand demand = assessment::accumulateDemand(
        d.env.Payload.ShiftTemplates, d.holidays, d.window, d.weekStarts, d.zone);
    benchmark::DoNotOptimize(demand);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(d.env.Payload.ShiftTemplates.size()));
}
BENCHMARK_CAPTURE(dayLoop, S, "S")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(dayLoop, L, "L")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(dayLoop, XL, "XL")->Unit(benchmark::kMillisecond);

// Demand and its role list are computed once before the loop, so only distributeUserCapacity is
// timed. The number of week starts is passed as the number of weeks.
void capacityDistribution(benchmark::State& state, const char* kind) {
  const Decoded d(kind);
  const assessment::Demand demand = assessment::accumulateDemand(
      d.env.Payload.ShiftTemplates, d.holidays, d.window, d.weekStarts, d.zone);
  const std::vector<int64_t> roleList = assessment::rolesFromMap(demand);
  for (auto _ : state) {
    assessment::Capacity cap =
        assessment::distributeUserCapacity(d.env.Payload.Users, d.env.Payload.Roster, roleList,
                                           d.weekStarts.size());
    benchmark::DoNotOptimize(cap);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(d.env.Payload.Roster.hours.size()));
}
BENCHMARK_CAPTURE(capacityDistribution, L, "L")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(capacityDistribution, XL, "XL")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(capacityDistribution, users, "users")->Unit(benchmark::kMillisecond);

// Everything between the decoded input and the encoded report.
void buildReport(benchmark::State& state, const char* kind) {
  const Decoded d(kind);
  // The clock is read once and passed as both instants, so every iteration builds the report for
  // the same moment.
  const calendar::Instant clock = calendar::now(d.zone);
  for (auto _ : state) {
    records::AssessResponse r = engine::buildReport(d.env, engine::RunOptions{}, d.zone, clock, clock);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK_CAPTURE(buildReport, S, "S")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(buildReport, L, "L")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(buildReport, XL, "XL")->Unit(benchmark::kMillisecond);

void encodeReport(benchmark::State& state, const char* kind) {
  const Decoded d(kind);
  const calendar::Instant clock = calendar::now(d.zone);
  // The report is built once. Only its encoding is timed.
  const records::AssessResponse r = engine::buildReport(d.env, engine::RunOptions{}, d.zone, clock, clock);
  size_t bytes = 0;
  for (auto _ : state) {
    const auto text = records::encodeReport(r);
    // Every iteration encodes the same report, so the last size stands for all of them when
    // throughput is computed below.
    bytes = text->size();
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK_CAPTURE(encodeReport, L, "L")->Unit(benchmark::kMillisecond);

}  // namespace

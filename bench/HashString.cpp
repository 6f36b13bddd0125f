#include "base/HashedString.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// A name already in the intern table: one hash pass and one probe, no allocation.
void HashStringHit(benchmark::State& state) {
  const std::string name = "entities/plants/wheat_stage_3";
  torvo::HashString(name);
  for (auto _ : state) benchmark::DoNotOptimize(torvo::HashString(name));
}
BENCHMARK(HashStringHit);

// New names: the probe misses and the text is copied into the table.
void HashStringMiss(benchmark::State& state) {
  std::vector<std::string> names;
  names.reserve(1 << 20);
  for (int i = 0; i < (1 << 20); ++i) names.push_back("bench-miss-" + std::to_string(i));
  size_t next = 0;
  for (auto _ : state) {
    if (next == names.size()) {
      state.PauseTiming();
      for (std::string& name : names) name += '+';
      next = 0;
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(torvo::HashString(names[next++]));
  }
}
BENCHMARK(HashStringMiss);

void HashStrOnly(benchmark::State& state) {
  const std::string name = "entities/plants/wheat_stage_3";
  for (auto _ : state) benchmark::DoNotOptimize(torvo::hash_str(name));
}
BENCHMARK(HashStrOnly);

}  // namespace

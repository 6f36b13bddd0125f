/*
 * Times four ways of drawing from a generator, each starting from the same seed so runs repeat the
 * same sequence, with every result passed to DoNotOptimize so the compiler cannot drop the draw.
 */
#include "base/math/Random.h"

#include <benchmark/benchmark.h>

namespace {

// Draws per second: items_per_second in the report.
void GeneratorGetRaw(benchmark::State& state) {
  torvo::Generator generator(42);
  for (auto _ : state) benchmark::DoNotOptimize(generator.getRaw());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(GeneratorGetRaw);

void GeneratorGet(benchmark::State& state) {
  torvo::Generator generator(42);
  for (auto _ : state) benchmark::DoNotOptimize(generator.get());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(GeneratorGet);

void GeneratorGetIntMinMax(benchmark::State& state) {
  torvo::Generator generator(42);
  for (auto _ : state) benchmark::DoNotOptimize(generator.getInt(1, 6));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(GeneratorGetIntMinMax);

void GeneratorGetWeighted(benchmark::State& state) {
  torvo::Generator generator(42);
  // The weights sum to 100, so each reads as a percentage: index 1 should come up in about 40 of
  // 100 draws.
  const int32_t weights[] = {10, 40, 5, 25, 20};
  for (auto _ : state) benchmark::DoNotOptimize(generator.getWeighted(weights));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(GeneratorGetWeighted);

}  // namespace

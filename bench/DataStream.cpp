/*
 * Measures the throughput of the typed binary streams in bytes per second, over 100,000 records of
 * mixed types. One function writes the records for every case, so growing writes, presized writes,
 * typed reads and the plain copy all handle the same bytes. The read and copy cases fill their
 * stream once, before the timed loop.
 */
#include "base/stream/DataStream.h"
#include "base/math/Rect.h"
#include "base/math/Vector.h"

#include <benchmark/benchmark.h>

namespace {

using namespace torvo;

// One record of the kinds a component save holds: 4 + 4 + 8 + 16 + 1 = 33 bytes.
constexpr int Records = 100000;
constexpr int64_t RecordBytes = 33;

// The order of the types here is the format: TypedReads must ask for them in the same order.
void writeRecords(WriteStream& out) {
  for (int i = 0; i < Records; ++i) {
    out.append(static_cast<uint32_t>(i));
    out.append(static_cast<float>(i) * 0.5f);
    out.append(Vector{1.0f, static_cast<float>(i)});
    out.append(Rect{0, 0, 16, static_cast<float>(i)});
    out.append(i % 3 == 0);
  }
}

void TypedWrites(benchmark::State& state) {
  for (auto _ : state) {
    // A new stream in each iteration keeps the cost of growing from empty inside the measurement.
    WriteStream out;
    writeRecords(out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * Records * RecordBytes);
}
BENCHMARK(TypedWrites);

void TypedReads(benchmark::State& state) {
  WriteStream out;
  writeRecords(out);
  for (auto _ : state) {
    ReadStream in(out.data(), out.size());
    float sum = 0;
    for (int i = 0; i < Records; ++i) {
      // Something from each value goes into the sum, which is handed to DoNotOptimize so that the
      // reads cannot be dropped.
      sum += static_cast<float>(in.read<uint32_t>());
      sum += in.read<float>();
      sum += in.read<Vector>().y;
      sum += in.read<Rect>().height;
      sum += in.read<bool>() ? 1.0f : 0.0f;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * Records * RecordBytes);
}
BENCHMARK(TypedReads);

// The baseline: the same bytes copied with memcpy, no checks, no growth.
void RawCopy(benchmark::State& state) {
  WriteStream out;
  writeRecords(out);
  std::vector<uint8_t> target(out.size());
  for (auto _ : state) {
    std::memcpy(target.data(), out.data(), out.size());
    benchmark::DoNotOptimize(target.data());
  }
  state.SetBytesProcessed(state.iterations() * Records * RecordBytes);
}
BENCHMARK(RawCopy);

}  // namespace

namespace {
void TypedWritesPresized(benchmark::State& state) {
  for (auto _ : state) {
    // 100,000 records of 33 bytes plus 64 to spare ask for 3,300,064 bytes up front; the
    // difference to TypedWrites is the cost of growth.
    torvo::WriteStream out(Records * RecordBytes + 64);
    writeRecords(out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * Records * RecordBytes);
}
BENCHMARK(TypedWritesPresized);
}

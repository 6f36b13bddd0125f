#include "base/stream/DataStream.h"
#include "file/File.h"
#include "file/Payload.h"
#include "file/VirtualFileSystem.h"

#include <benchmark/benchmark.h>
#include <lz4.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// A 50 MB save through file::save and file::load (payload, LZ4, atomic write with fsync, read),
// against the plain LZ4 block API on the same bytes, and against the raw write and read of the
// same bytes without a payload. Two kinds of data: records like a game save's (compressible) and
// random bytes (LZ4 gains nothing).
namespace {

namespace fs = std::filesystem;
using namespace torvo;

constexpr uint64_t SaveSize = 50ull << 20;

uint64_t nextRandom(uint64_t& state) {
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  return state;
}

// Entity-like records: an id, a position, a kind and a name from a small set.
WriteStream recordBytes() {
  static const char* const names[] = {"wheat", "stone", "conveyor", "chest", "pump", "sprinkler", "lamp", "fence"};
  WriteStream stream(SaveSize + 64);
  uint64_t seed = 0x9E3779B97F4A7C15ull;
  for (uint32_t id = 2; stream.size() < SaveSize - 64; ++id) {
    const uint64_t random = nextRandom(seed);
    stream.append(id);
    stream.append(static_cast<float>(random % 4096) * 16.0f);
    stream.append(static_cast<float>((random >> 12) % 1024) * 16.0f);
    stream.append(static_cast<uint16_t>((random >> 22) % 40));
    stream.string(names[(random >> 28) % 8]);
  }
  return stream;
}

WriteStream randomBytes() {
  WriteStream stream(SaveSize + 64);
  uint64_t seed = 0x2545F4914F6CDD1Dull;
  while (stream.size() < SaveSize) stream.append(nextRandom(seed));
  return stream;
}

struct Setup {
  Setup() : records(recordBytes()), random(randomBytes()) {
    char pattern[] = "/tmp/torvo-bench-XXXXXX";
    root = ::mkdtemp(pattern);
    file::virtualFileSystem = std::make_shared<file::VirtualFileSystem>();
    file::virtualFileSystem->mount("saves/", (root / "").string(), 1, static_cast<uint64_t>(-1));
    for (const auto& [name, stream] : {std::pair{"records", &records}, std::pair{"random", &random}}) {
      file::save(std::string("saves/") + name + ".sav", *stream);
      file::virtualFileSystem->writeAtomic(std::string("saves/") + name + ".raw", bytesOf(*stream));
    }
  }
  ~Setup() { fs::remove_all(root); }

  static std::span<const std::byte> bytesOf(const WriteStream& stream) {
    return std::as_bytes(std::span<const uint8_t>(stream.data(), stream.size()));
  }
  const WriteStream& data(int64_t kind) const { return kind == 0 ? records : random; }
  static std::string name(int64_t kind) { return kind == 0 ? "records" : "random"; }

  WriteStream records;
  WriteStream random;
  fs::path root;
};

Setup& setup() {
  static Setup instance;
  return instance;
}

void report(benchmark::State& state, int64_t kind) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * setup().data(kind).size()));
  state.SetLabel(Setup::name(kind));
}

void FileSave(benchmark::State& state) {
  const WriteStream& data = setup().data(state.range(0));
  const std::string path = "saves/" + Setup::name(state.range(0)) + ".sav";
  for (auto _ : state) benchmark::DoNotOptimize(file::save(path, data));
  report(state, state.range(0));
  state.counters["file_MB"] = static_cast<double>(fs::file_size(setup().root / (Setup::name(state.range(0)) + ".sav"))) / (1 << 20);
}

void FileLoad(benchmark::State& state) {
  const std::string path = "saves/" + Setup::name(state.range(0)) + ".sav";
  for (auto _ : state) {
    ReadStream stream = file::load(path);
    if (stream.size() != setup().data(state.range(0)).size()) state.SkipWithError("load failed");
  }
  report(state, state.range(0));
}

// The payload alone, in memory: the LZ4 work plus the header.
void EncodePayload(benchmark::State& state) {
  const WriteStream& data = setup().data(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(file::encodePayload(Setup::bytesOf(data)).size);
  report(state, state.range(0));
}

// Baselines: the plain LZ4 block API on the same bytes, into a fresh buffer per save as a one-off
// save needs (filling fresh pages is part of the cost).
void Lz4Compress(benchmark::State& state) {
  const WriteStream& data = setup().data(state.range(0));
  const int size = static_cast<int>(data.size());
  const int bound = LZ4_compressBound(size);
  for (auto _ : state) {
    std::unique_ptr<char[]> block(new char[bound]);
    benchmark::DoNotOptimize(LZ4_compress_default(reinterpret_cast<const char*>(data.data()), block.get(), size, bound));
  }
  report(state, state.range(0));
}

void Lz4Decompress(benchmark::State& state) {
  const WriteStream& data = setup().data(state.range(0));
  const int size = static_cast<int>(data.size());
  std::vector<char> block(LZ4_compressBound(size));
  block.resize(LZ4_compress_default(reinterpret_cast<const char*>(data.data()), block.data(), size,
                                    static_cast<int>(block.size())));
  for (auto _ : state) {
    // A fresh buffer per load, as the loader allocates one per file.
    std::unique_ptr<char[]> raw(new char[size]);
    benchmark::DoNotOptimize(LZ4_decompress_safe(block.data(), raw.get(), static_cast<int>(block.size()), size));
  }
  report(state, state.range(0));
}

// Without compression: the same bytes written and read as they are, through the same atomic write.
void RawWrite(benchmark::State& state) {
  const WriteStream& data = setup().data(state.range(0));
  const std::string path = "saves/" + Setup::name(state.range(0)) + ".raw";
  for (auto _ : state) benchmark::DoNotOptimize(file::virtualFileSystem->writeAtomic(path, Setup::bytesOf(data)));
  report(state, state.range(0));
}

void RawRead(benchmark::State& state) {
  const std::string path = "saves/" + Setup::name(state.range(0)) + ".raw";
  for (auto _ : state) {
    file::ReadBuffer buffer;
    uint64_t size = 0;
    benchmark::DoNotOptimize(file::virtualFileSystem->read(path, buffer, size));
  }
  report(state, state.range(0));
}

#define SAVE_BENCHMARK(name) \
  BENCHMARK(name)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime()

SAVE_BENCHMARK(FileSave);
SAVE_BENCHMARK(FileLoad);
SAVE_BENCHMARK(EncodePayload);
SAVE_BENCHMARK(Lz4Compress);
SAVE_BENCHMARK(Lz4Decompress);
SAVE_BENCHMARK(RawWrite);
SAVE_BENCHMARK(RawRead);

}  // namespace

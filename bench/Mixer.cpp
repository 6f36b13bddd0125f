// The software mixer: CPU time for 10 ms of output (480 frames at 48 kHz) with many voices playing,
// each spatial with a parameter curve, including the update that computes their gains.

#include "audio/SoundSystem.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace torvo::audio;

// One second of a 440 Hz sine as a 16-bit WAV file's bytes, written by libsndfile.
std::vector<std::byte> sineWav() {
  // The sound goes through a temporary file, is read back as bytes and then deleted.
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "torvo-bench-sine.wav";
  SF_INFO info{};
  info.samplerate = 48000;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  std::vector<float> samples(48000);
  // 440 whole cycles fit into the 48000 samples, so the loop point joins without a jump.
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = 0.5f * std::sin(6.2831853f * 440.0f * static_cast<float>(i) / 48000);
  sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size()));
  sf_close(file);
  std::ifstream in(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::filesystem::remove(path);
  const auto* data = reinterpret_cast<const std::byte*>(bytes.data());
  // Copies the bytes out, since the string they point into ends with this function.
  return {data, data + bytes.size()};
}

// The event loops because its sound lasts one second: without that, the voices would run out after
// 100 mixes of 10 ms and the rest would time silence. "bus" and "parent" are positions in the bus
// list, so sfx feeds master.
const std::string Bank = R"({"bank": 1,
  "buses": [{"id": "sfx", "parent": 1}, {"id": "master", "parent": null}],
  "events": [{"id": "e", "sound": "sine.wav", "bus": 0, "loop": true, "spatial": true, "minDistance": 10,
              "maxDistance": 5000,
              "parameters": [{"name": "Intensity", "min": 0, "max": 3, "default": 1, "volume": [[0, 0.25], [3, 1]]}]}],
  "parameters": [{"name": "TimeOfDay", "min": 0, "max": 24, "default": 12, "volume": [[0, 0.5], [12, 1]]}],
  "strings": {"event:/e": "e"}})";

void Mix10ms(benchmark::State& state) {
  const std::vector<std::byte> wav = sineWav();
  SystemOptions options;
  options.output = SystemOptions::Output::Manual;
  // Serves the same bytes for any file name. It captures wav by reference, so wav is declared
  // before the system and outlives it.
  options.readFile = [&wav](const std::string&) { return wav; };
  SoundSystem sounds(options);
  sounds.set3DSettings(1, 0.5f, 0.05f);
  sounds.loadBank(std::as_bytes(std::span<const char>(Bank.data(), Bank.size())), "bench.bank", nullptr);
  EventHandle event;
  sounds.getEvent("event:/e", &event);
  const auto voices = static_cast<int>(state.range(0));
  for (int i = 0; i < voices; ++i) {
    InstanceHandle instance;
    sounds.createInstance(event, &instance);
    Attributes3D at;
    // Scatters the voices from -1000 to 999 on x and z so that their directions and distances
    // differ; voice 1 sits at x = -963, z = -909.
    at.position = {static_cast<float>(i * 37 % 2000) - 1000, 0, static_cast<float>(i * 91 % 2000) - 1000};
    sounds.set3DAttributes(instance, at);
    // Cycles through 0, 1, 2 and 3, which covers both ends of the event's volume curve.
    sounds.setParameterByName(instance, "Intensity", static_cast<float>(i % 4), false);
    sounds.start(instance);
  }
  std::vector<float> out(480 * 2);
  // One update ahead of the loop keeps the first processing of the newly started voices out of the
  // figures.
  sounds.update();
  for (auto _ : state) {
    sounds.update();
    sounds.mix(out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(Mix10ms)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);

}  // namespace

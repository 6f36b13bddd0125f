// Start-up image loading: 200 sprite files of 64 x 64 with 8 frames and 4 layers (compressed
// cels, one tag), read and composited into atlases one after another as start-up does, with the
// textures made on the recording back end (no GPU time in the figures). Separate figures for the
// reading alone and for reading plus compositing.

#include "../tests/core/image/AsepriteWriter.h"

#include "core/image/ImageUtil.h"
#include "gpu/Gpu.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace torvo;

std::vector<std::vector<uint8_t>> makeFiles() {
  std::vector<std::vector<uint8_t>> files;
  for (int n = 0; n < 200; ++n) {
    test::AsepriteWriter file(64, 64);
    for (int f = 0; f < 8; ++f) {
      file.frame(100);
      if (f == 0) file.layer("base").layer("shade", 1, 1, 200).layer("glow", 1, 16, 128).layer("detail");
      for (uint16_t layer = 0; layer < 4; ++layer) {
        std::vector<uint8_t> pixels(48 * 48 * 4);
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>((i * 7 + n * 13 + f * 31 + layer * 57) & 0xFF);
        file.cel(layer, static_cast<int16_t>(layer * 4), static_cast<int16_t>(f), 48, 48, pixels, true);
      }
    }
    file.tags({{0, 7, 0, "idle"}});
    files.push_back(file.bytes());
  }
  return files;
}

void ReadOnly(benchmark::State& state) {
  const auto files = makeFiles();
  for (auto _ : state) {
    for (const auto& bytes : files) benchmark::DoNotOptimize(aseprite::readContent(std::span(bytes), "bench.aseprite"));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(files.size()));
}
BENCHMARK(ReadOnly)->Unit(benchmark::kMillisecond);

void ReadAndComposite(benchmark::State& state) {
  const auto files = makeFiles();
  gpu::Init init;
  init.backend = gpu::Backend::Recording;
  gpu::init(init);
  for (auto _ : state) {
    for (size_t n = 0; n < files.size(); ++n) {
      ReadStream stream(files[n].data(), files[n].size());
      resource::TextureResource texture;
      aseprite::loadTexture(ResourceHandle{0x0106}, texture, "textures/bench_" + std::to_string(n) + ".aseprite", stream);
      gpu::destroy(gpu::TextureHandle{texture.handle});
    }
    gpu::frame();
  }
  gpu::shutdown();
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(files.size()));
}
BENCHMARK(ReadAndComposite)->Unit(benchmark::kMillisecond);

}  // namespace

// Text: glyph rasterization on first use (alpha and distance-field glyphs of DejaVu Sans), and
// the per-frame cost of 2,000 strings of 20 characters drawn from a warm cache through a render
// layer, in a 1280 x 720 window (the offscreen driver when SDL_VIDEODRIVER is unset), vsync off.
// Counters: frames per second, and the CPU time of queueing, layout and submission per frame.

#include "BenchRenderer.h"

#include "core/resource/Resource.h"
#include "file/VirtualFileSystem.h"
#include "system/render/Renderer.h"
#include "system/text/Text.h"

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using namespace torvo;
namespace fs = std::filesystem;

std::vector<uint8_t> fontBytes() {
  std::ifstream file(fs::path(TORVO_SOURCE_DIR) / "data/fonts/DejaVuSans.ttf", std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Every printable ASCII glyph of one font made afresh: the first-use cost of a sized font.
void GlyphRasterization(benchmark::State& state) {
  const auto type = static_cast<font::FontType>(state.range(0));
  const std::vector<uint8_t> bytes = fontBytes();
  for (auto _ : state) {
    font::FontManager fonts(512);
    const font::FontHandle handle = fonts.createFontByPixelSize(fonts.createTtf(bytes), 0, 24, type);
    for (char32_t c = 32; c < 127; ++c) benchmark::DoNotOptimize(fonts.getGlyphInfo(handle, c));
  }
  state.SetItemsProcessed(state.iterations() * 95);
  state.SetLabel(type == font::Alpha ? "alpha glyphs" : "distance-field glyphs");
}
BENCHMARK(GlyphRasterization)->Arg(font::Alpha)->Arg(font::DistanceOutline)->Unit(benchmark::kMillisecond);

void TextFrame(benchmark::State& state) {
  bench::BenchRenderer setup("torvo_bench_text", {{"data/fonts", "data/fonts"}});
  if (!setup.started()) {
    state.SkipWithError("the renderer did not start");
    return;
  }
  Renderer& renderer = setup.renderer();
  const ResourceHandle handle = resource::loadAndWait(resource::ResourceType::Font, "fonts/DejaVuSans.ttf");
  std::vector<Text> texts(2000);
  for (size_t i = 0; i < texts.size(); ++i) {
    texts[i].handle = handle;
    texts[i].size = 14;
    texts[i].value = "Item " + std::to_string(100000 + i) + " x 42 ok";  // 20 characters
    texts[i].position = PixelVector(static_cast<int32_t>(i % 10) * 128, static_cast<int32_t>(i / 10) * 3);
    if (state.range(0) == 1 && i % 2 == 0) texts[i].outlineThickness = 1;
  }
  double queueSeconds = 0;
  renderer.addLayer(10, RenderPassTypes::UI, [&](Renderer& r, RenderLayer& layer, const PixelRect&) {
    const auto begin = std::chrono::steady_clock::now();
    for (const Text& text : texts) r.draw(text);
    r.submitLayer(layer);
    queueSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  });
  renderer.render();  // warms the glyph cache
  queueSeconds = 0;
  setup.startCounting();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) renderer.render();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const gpu::Stats counted = setup.counted();
  state.counters["fps"] = static_cast<double>(state.iterations()) / seconds;
  state.counters["cpu_ms_per_frame"] = queueSeconds * 1000.0 / static_cast<double>(state.iterations());
  state.SetLabel(state.range(0) == 1 ? "half outlined" : "plain");

  // Every frame: one instance per glyph with ink (every character but the spaces), and the UI
  // pass's target composited onto the window.
  uint64_t glyphs = 0;
  for (const Text& text : texts) glyphs += static_cast<uint64_t>(std::count_if(text.value.begin(), text.value.end(), [](char c) { return c != ' '; }));
  const auto frames = static_cast<uint64_t>(state.iterations());
  if (bench::expectCount(state, "frames", counted.frames, frames) &&
      bench::expectCount(state, "instances", counted.instances, frames * (glyphs + 1))) {
    // The rows of strings overlap down to about four fifths of the window.
    const PixelVector size = renderer.getSize();
    bench::expectDrawn(state, setup.drawnPixels(std::string("text_") + (state.range(0) == 1 ? "outlined" : "plain")),
                       static_cast<uint64_t>(size.x * size.y / 4));
  }
}
BENCHMARK(TextFrame)->Arg(0)->Arg(1)->Iterations(bench::timedFrames(300))->Unit(benchmark::kMillisecond);

}  // namespace

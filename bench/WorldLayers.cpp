// The world's drawing layers: the light grid of a 1920 x 1080 view, particle stepping and drawing,
// and the realm map's per-frame upload.

#include "BenchRenderer.h"

#include "base/math/Random.h"
#include "core/Entity.h"
#include "core/image/Atlases.h"
#include "core/resource/Resource.h"
#include "core/world/TileMap.h"
#include "system/lighting/LightingLayer.h"
#include "system/particles/ParticleManager.h"
#include "system/particles/ParticleSystems.h"
#include "system/realm/RealmMap.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace torvo {
namespace {

// 50 lamps in a cave of back walls under a strip of sky, their colours taken from `colours`
// tile types; the light of a 1920 x 1080 view.
void BM_LightingDraw(benchmark::State& state) {
  const auto colours = static_cast<int32_t>(state.range(0));
  TileData::reset();
  constexpr uint8_t Wall = 1;
  for (int32_t c = 0; c < colours; ++c) {
    TileData& lamp = TileData::table()[static_cast<size_t>(2 + c)];
    lamp.intensity = 120;
    lamp.lightColor = Color(255 - 10 * c, 100 + 9 * c, 40 + 13 * c, 255);
  }
  TileMap foreground({512, 256}, 1, 2, 3);
  TileMap background({512, 256}, 1, 2, 3);
  foreground.initialize();
  background.initialize();
  Generator random(5);
  for (int32_t y = 8; y < 256; ++y) {
    for (int32_t x = 0; x < 512; ++x) background.setFast({x, y}, Wall, 0, 0);
  }
  for (int32_t k = 0; k < 50; ++k) {
    const TileVector at(40 + random.getInt(120), 20 + random.getInt(67));
    background.setFast(at, static_cast<uint8_t>(2 + k % colours), 0, 0);
  }
  LightingLayer light(500, foreground, background);
  light.ambient = 200;
  light.ambientCuttoff = 12;
  light.initialize();
  std::fill(light.explored.begin(), light.explored.end(), ExploredState::Explored);
  const PixelRect view(640, 320, 1920, 1080);
  for (auto _ : state) {
    light.compute(view);
    benchmark::DoNotOptimize(light.colorGrid.data());
  }
  state.counters["cells"] = static_cast<double>(light.window().width * light.window().height);
  TileData::reset();
}
BENCHMARK(BM_LightingDraw)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMicrosecond);

// Twenty emitters with every one of their ten channels full (1,000 particles each).
struct FullEmitters {
  FullEmitters() {
    Emitter& emitter = ParticleManager::create(HashString("bench"));
    for (EmitterChannel& channel : emitter.channels) {
      channel.used = true;
      channel.life = IntRange(1 << 30, 1 << 30);
      channel.frequency = IntRange(10, 20);
      channel.amount = IntRange(100, 100);
      channel.lifespan = IntRange(1 << 30, 1 << 30);
      channel.speedDelta = 0.01f;
      channel.directionDelta = 0.5f;
    }
    components.resize(20);
    for (EmitterComponent& component : components) {
      ParticleManager::setupComponent(HashString("bench"), component);
      for (size_t j = 0; j < EmitterComponent::ChannelCount; ++j) {
        stepChannel(emitter.channels[j], component.channels[j], Vector(640, 360), 16.0f, random);
      }
    }
  }
  Generator random{9};
  std::vector<EmitterComponent> components;
};

void BM_ParticleUpdate(benchmark::State& state) {
  FullEmitters emitters;
  const Emitter& definition = ParticleManager::get(HashString("bench"));
  for (auto _ : state) {
    for (EmitterComponent& component : emitters.components) {
      for (size_t j = 0; j < EmitterComponent::ChannelCount; ++j) {
        stepChannel(definition.channels[j], component.channels[j], Vector(640, 360), 16.6667f, emitters.random);
      }
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 20 * 1000);
}
BENCHMARK(BM_ParticleUpdate)->Unit(benchmark::kMicrosecond);

// Queueing the particles of the twenty emitters as 8 x 8 sprites (the sprite list takes the first
// 8,192 of a layer and drops the rest) and drawing the frame.
void BM_ParticleDraw(benchmark::State& state) {
  bench::BenchRenderer setup("bench_WorldLayers_particles", {});
  if (!setup.started()) {
    state.SkipWithError("no renderer");
    return;
  }
  // An 8 x 8 white dot for every particle.
  const std::vector<uint32_t> white(64, 0xFFFFFFFF);
  const gpu::TextureHandle dot = gpu::createTexture2D(8, 8, gpu::TextureFormat::RGBA8, DefaultSamplerFlags,
                                                      gpu::copy(white.data(), 256));
  const uint16_t region = atlases::registerRegion(HashString("bench_dot"), "", resource::registerTexture({dot.idx, 8, 8}),
                                                  PixelRect(0, 0, 8, 8));
  FullEmitters emitters;
  Emitter& definition = ParticleManager::get(HashString("bench"));
  for (EmitterComponent& component : emitters.components) {
    for (EmitterChannelState& channel : component.channels) {
      for (Particle& particle : channel.particles) particle.atlas = region;
    }
  }
  Renderer& renderer = setup.renderer();
  renderer.addLayer(70, RenderPassTypes::Main, [&](Renderer& r, RenderLayer&, const PixelRect&) {
    for (const EmitterComponent& component : emitters.components) {
      for (size_t j = 0; j < EmitterComponent::ChannelCount; ++j) {
        const EmitterChannelState& channel = component.channels[j];
        for (int32_t k = 0; k < channel.count; ++k) r.drawParticle(channel.particles[static_cast<size_t>(k)], definition.channels[j].material);
      }
    }
  });
  renderer.render();  // shaders settle
  setup.startCounting();
  for (auto _ : state) renderer.render();
  const gpu::Stats counted = setup.counted();

  // Every frame: a sprite per particle up to the sprite list's capacity, and the Main pass's
  // target composited onto the window.
  uint64_t particles = 0;
  for (const EmitterComponent& component : emitters.components) {
    for (const EmitterChannelState& channel : component.channels) particles += static_cast<uint64_t>(channel.count);
  }
  const uint64_t shown = std::min<uint64_t>(particles, Renderer::SpriteCapacity);
  const auto frames = static_cast<uint64_t>(state.iterations());
  if (bench::expectCount(state, "frames", counted.frames, frames) &&
      bench::expectCount(state, "instances", counted.instances, frames * (shown + 1))) {
    bench::expectDrawn(state, setup.drawnPixels("particles"), 64);
  }
}
BENCHMARK(BM_ParticleDraw)->Unit(benchmark::kMillisecond);

// The realm map of a 2,000 x 1,000-tile world shown each frame: everything uploaded (arg 0), or
// only the rows a building placed on a 64 x 64 area changed (arg 1).
void BM_RealmMapUpload(benchmark::State& state) {
  bench::BenchRenderer setup("bench_WorldLayers_realm", {});
  if (!setup.started()) {
    state.SkipWithError("no renderer");
    return;
  }
  RealmMap map({2000, 1000});
  map.initialize(900);
  // Two different images, so that the texture read back at the end tells which went up.
  for (size_t i = 0; i < map.mapMemory.size(); ++i) {
    map.mapMemory[i] = realmCell(static_cast<uint8_t>(i % 251), RealmKind::Foreground, 1);
    map.shownMap[i] = realmCell(static_cast<uint8_t>(i % 241), RealmKind::Background, 1);
  }
  map.renderTrue = true;
  map.upload();
  const bool dirtyOnly = state.range(0) == 1;
  const Entity building(1);
  int32_t frame = 0;
  setup.startCounting();
  for (auto _ : state) {
    if (dirtyOnly) {
      map.handleEntityPlaced(building, TileRect((frame * 64) % 1900, 500, 64, 64));
    } else {
      map.renderTrue = !map.renderTrue;  // the other image: all of it goes up
    }
    map.upload();
    gpu::frame();
    ++frame;
  }
  const gpu::Stats counted = setup.counted();

  // It draws nothing: its work is the upload, every row of the other image or the 64 rows a
  // building changed, and the texture must then hold the image on show.
  const uint64_t rowBytes = static_cast<uint64_t>(map.width) * 4;
  const auto frames = static_cast<uint64_t>(state.iterations());
  if (!bench::expectCount(state, "frames", counted.frames, frames) ||
      !bench::expectCount(state, "bytes uploaded", counted.uploadedBytes,
                          frames * rowBytes * (dirtyOnly ? 64 : static_cast<uint64_t>(map.height)))) {
    return;
  }
  const AtlasRegion* region = atlases::find(atlases::get(HashString("realm_map")));
  std::vector<uint32_t> texels(map.mapMemory.size());
  const bool read = region != nullptr &&
                    gpu::readTexture(gpu::TextureHandle{resource::getTexture(region->textureHandle).handle}, texels.data(),
                                     static_cast<uint32_t>(texels.size() * 4));
  if (!read || texels != (map.renderTrue ? map.mapMemory : map.shownMap)) {
    state.SkipWithError("the realm map's texture does not hold the image on show");
  }
}
BENCHMARK(BM_RealmMapUpload)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace torvo

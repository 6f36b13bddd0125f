// The overlay system with 2,000 machines on screen (a 1280 x 720 view, machines every 24 x 20
// pixels over it), each with a consumer, an overlay and, for one in four, a fabricator whose icon
// is resolved; the states are mixed and the no-power sign blinks. `Update` is the blink and the
// visibility query through the scripts' World table and the spatial hash; `Draw` is a whole frame
// of the renderer holding the overlay's layer, and its counter `layer_ms` the time from the layer
// before it to the layer after it (indicators, signs and icons queued and flushed). Counter:
// `visible` machines.

#include "BenchRenderer.h"

#include "base/LuaState.h"
#include "core/Entity.h"
#include "core/EntityManager.h"
#include "core/Prefab.h"
#include "core/image/Atlases.h"
#include "core/image/ImageUtil.h"
#include "core/machine/MachineComponents.h"
#include "core/overlay/OverlayComponents.h"
#include "core/render/RenderComponent.h"
#include "core/render/TransformComponent.h"
#include "core/world/SpatialHash.h"
#include "file/FileAsync.h"
#include "system/overlay/OverlaySystem.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using namespace torvo;

const FrameTime Step(16000u);

struct Machines {
  explicit Machines(int count) {
    EntityManager& store = EntityManager::instance();
    store.reset();
    store.registerComponents();
    Prefab::clear();
    image::installLoaders();
    image::loadImages("textures");
    file::waitAll();
    Entity& proto = *Prefab::get(HashString("bench.machine"));
    proto.set(std::make_unique<TransformComponent>());
    proto.set(std::make_unique<RenderComponent>());
    proto.set(std::make_unique<ConsumerComponent>());
    proto.set(std::make_unique<OverlayComponent>());
    const uint8_t states[] = {0, 1, 2, 8, 9, 10, 4, 16};
    for (int i = 0; i < count; ++i) {
      Entity& machine = *store.create(proto, 0, {}, false);
      ids.push_back(machine.id);
      const Vector at(static_cast<float>(i % 53) * 24.0f, static_cast<float>(i / 53) * 20.0f);
      machine.get<TransformComponent>().position = at;
      machine.get<RenderComponent>().center = Vector(at.x + 8, at.y + 8);
      auto& overlay = machine.get<OverlayComponent>();
      overlay.state = states[i % 8];
      if (i % 4 == 0) machine.set(std::make_unique<FabricatorComponent>()).recipe = "plank";
      hash.add(machine.id, Rect(at.x, at.y, 16, 16));
      system.add(machine, overlay);
    }
    luaState().set("benchHash", &hash);
    luaState().run(
        "World = {get = function(self, realm) return {getLayer = function(self, n) return {spatialHash = benchHash} end} end} "
        "CraftManager = {recipes = {get = function(self, name) return {product = {icon = atlases.get('press')}} end}}");
    system.loaded();
    system.displayRecipe = true;
  }
  // The machines whose 16 x 16 pixels meet the Main pass's view.
  uint64_t inView() const {
    const Rect view = Renderer::instance()->getViewport(RenderPassTypes::Main);
    uint64_t count = 0;
    for (const uint32_t id : ids) {
      const Vector at = EntityManager::instance().get(id)->get<TransformComponent>().position;
      count += at.x < view.x + view.width && at.x + 16 > view.x && at.y < view.y + view.height && at.y + 16 > view.y;
    }
    return count;
  }

  // What the overlay shows of the machines in view in a frame: each one's indicator unless it
  // is hidden, then the no-power sign while it blinks on, else a fabricator's recipe icon.
  uint64_t spritesShown(bool blinkOn) const {
    uint64_t count = 0;
    for (const uint32_t id : system.visibleEntities) {
      const Entity& machine = *EntityManager::instance().get(id);
      const OverlayComponent& overlay = machine.get<OverlayComponent>();
      if (overlay.isHidden()) continue;
      count += 1;
      if (blinkOn && overlay.hasNoPower()) count += 1;
      else if (machine.find<FabricatorComponent>() != nullptr) count += 1;
    }
    return count;
  }

  ~Machines() {
    luaState().run("World = nil CraftManager = nil benchHash = nil");
    EntityManager::instance().reset();
    Prefab::clear();
  }

  std::vector<uint32_t> ids;
  SpatialHash hash{Vector(2048, 2048), 64};
  OverlaySystem system;
};

void OverlayUpdate(benchmark::State& state) {
  bench::BenchRenderer setup("torvo_bench_overlay", {{"data/textures/sample/overlay.png", "data/textures/overlay.png"},
                                                     {"data/textures/sample/overlay.json", "data/textures/overlay.json"}});
  if (!setup.started()) {
    state.SkipWithError("the renderer did not start");
    return;
  }
  Machines machines(static_cast<int>(state.range(0)));
  for (auto _ : state) machines.system.update(Step);
  state.counters["visible"] = static_cast<double>(machines.system.visibleEntities.size());
  // It draws nothing: its work is the query, which must find every machine in view.
  bench::expectCount(state, "visible machines", machines.system.visibleEntities.size(), machines.inView());
}
BENCHMARK(OverlayUpdate)->Arg(2000)->Unit(benchmark::kMicrosecond);

void OverlayDraw(benchmark::State& state) {
  bench::BenchRenderer setup("torvo_bench_overlay", {{"data/textures/sample/overlay.png", "data/textures/overlay.png"},
                                                     {"data/textures/sample/overlay.json", "data/textures/overlay.json"}});
  if (!setup.started()) {
    state.SkipWithError("the renderer did not start");
    return;
  }
  Machines machines(static_cast<int>(state.range(0)));
  Renderer& renderer = setup.renderer();
  machines.system.update(Step);
  renderer.render();  // shaders and textures settle; icons resolve
  std::chrono::steady_clock::time_point before;
  double layerSeconds = 0;
  auto start = renderer.addLayer(OverlaySystem::LayerIndex - 1, RenderPassTypes::Main,
                                 [&](Renderer&, RenderLayer&, const PixelRect&) { before = std::chrono::steady_clock::now(); });
  auto end = renderer.addLayer(OverlaySystem::LayerIndex + 1, RenderPassTypes::Main, [&](Renderer&, RenderLayer&, const PixelRect&) {
    layerSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
  });
  int blink = 0;
  setup.startCounting();
  for (auto _ : state) {
    machines.system.blinkOn = static_cast<uint8_t>(++blink / 30 % 2);
    renderer.render();
  }
  const gpu::Stats counted = setup.counted();
  state.counters["visible"] = static_cast<double>(machines.system.visibleEntities.size());
  state.counters["layer_ms"] = layerSeconds * 1000.0 / static_cast<double>(state.iterations());

  // Every frame: the overlay's sprites of the machines in view, and the Main pass's target
  // composited onto the window.
  uint64_t expected = 0;
  for (int frame = 1; frame <= blink; ++frame) expected += machines.spritesShown(frame / 30 % 2 == 1) + 1;
  const auto frames = static_cast<uint64_t>(state.iterations());
  if (bench::expectCount(state, "frames", counted.frames, frames) &&
      bench::expectCount(state, "instances", counted.instances, expected)) {
    bench::expectDrawn(state, setup.drawnPixels("overlay"), machines.inView() * 16);
  }
}
BENCHMARK(OverlayDraw)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

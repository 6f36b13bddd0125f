// The plant system's update with 10,000 and 50,000 plants: nine in ten grow through a cycle of
// timer stages (seed -> shoot -> bloom -> seed, 0.5 to 2 s each) and one in ten rests in a plain
// stage. At 16 ms a step about one growing plant in 80 changes stage per update (exit, enter: the
// render region set and a new duration drawn). Counter: `plants`.

#include "core/Entity.h"
#include "core/EntityManager.h"
#include "core/Prefab.h"
#include "core/plant/PlantComponent.h"
#include "core/render/RenderComponent.h"
#include "core/render/TransformComponent.h"
#include "system/plant/PlantSystem.h"

#include <benchmark/benchmark.h>

namespace {

using namespace torvo;

const FrameTime Step(16000u);

Entity& prototype(const char* name, std::vector<PlantStagePtr> stages) {
  Entity& entity = *Prefab::get(HashString(name));
  entity.set(std::make_unique<TransformComponent>());
  entity.set(std::make_unique<RenderComponent>());
  auto plant = std::make_unique<PlantComponent>();
  plant->stages = std::move(stages);
  plant->entity = entity.id;
  entity.set(std::move(plant));
  return entity;
}

void PlantSystemUpdate(benchmark::State& state) {
  EntityManager& store = EntityManager::instance();
  store.reset();
  store.registerComponents();
  Prefab::clear();
  const std::vector<PlantHarvest> none;
  Entity& growing = prototype("bench.cycle", {std::make_shared<PlantStageTimer>("seed", IntRange{500, 2000}, 1, 0, none),
                                              std::make_shared<PlantStageTimer>("shoot", IntRange{500, 2000}, 2, 0, none),
                                              std::make_shared<PlantStageTimer>("bloom", IntRange{500, 2000}, 0, 0, none)});
  Entity& resting = prototype("bench.rest", {std::make_shared<PlantStage>("rest", -1, 0, none)});

  PlantSystem plants{binding::Object(), binding::Object()};
  const auto count = static_cast<int32_t>(state.range(0));
  for (int32_t i = 0; i < count; ++i) {
    Entity* entity = store.create(i % 10 == 9 ? resting : growing, 0, {}, false);
    plants.add(*entity);
  }
  // A minute of growth first, so the timers are spread as in a running game.
  for (int i = 0; i < 3750; ++i) plants.update(Step);

  for (auto _ : state) {
    plants.update(Step);
    benchmark::DoNotOptimize(plants.plants.data());
  }
  state.counters["plants"] = static_cast<double>(plants.plants.size());
  plants.plants.clear();
  store.reset();
  Prefab::clear();
}
BENCHMARK(PlantSystemUpdate)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);

}  // namespace

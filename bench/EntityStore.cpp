// The entity store's hot paths: making and freeing entities, looking them up by id, and one system
// step over every entity carrying one component kind.

#include "core/Component.h"
#include "core/Entity.h"
#include "core/EntityManager.h"
#include "core/Prefab.h"
#include "core/SystemManager.h"

#include <benchmark/benchmark.h>

namespace {

using namespace torvo;

constexpr int Count = 100000;

// A small component of two floats, so that the timings show the store's own work more than the
// copying of data.
struct Motion : ComponentKind<Motion, Saved::Yes> {
  static constexpr std::string_view TypeName = "benchMotion";
  static constexpr uint32_t Cid = hash_str32(TypeName);
  static constexpr auto fields() { return std::tuple{&Motion::x, &Motion::speed}; }
  float x = 0;
  float speed = 1;
};

class MotionSystem : public EntitySystem {
public:
  void update(FrameTime frameTime) override {
    EntityManager& manager = EntityManager::instance();
    for (uint32_t id : entities) {
      // An id in the list may no longer have an entity, so the lookup is checked before use. This
      // lookup per entity is part of the measured step.
      if (Entity* entity = manager.get(id)) {
        Motion& motion = entity->get<Motion>();
        motion.x += motion.speed * frameTime.seconds;
      }
    }
  }
};

// Sets up the prefab on the first call and returns the same entity afterwards, whichever benchmark
// runs first. The clone function is registered here too, before anything can be created from the
// prefab.
Entity& prototype() {
  static Entity* proto = [] {
    EntityManager& manager = EntityManager::instance();
    manager.setCloneFunction(Motion::Cid, &Motion::clone);
    Entity* entity = Prefab::get(HashString("mover"));
    entity->set(std::make_unique<Motion>());
    return entity;
  }();
  return *proto;
}

// Entities per second (each made and freed once).
void CreateAndDestroy(benchmark::State& state) {
  EntityManager& manager = EntityManager::instance();
  Entity& proto = prototype();
  std::vector<uint32_t> ids(Count);
  for (auto _ : state) {
    for (int i = 0; i < Count; ++i) ids[i] = manager.create(proto, 0, {}, false)->id;
    for (uint32_t id : ids) manager.destroy(id);
    // Destroying and cleaning up are separate steps, and both are timed. Each iteration thus ends
    // with its 100,000 entities released and the next starts from the same state.
    manager.cleanup();
  }
  state.SetItemsProcessed(state.iterations() * Count);
}
BENCHMARK(CreateAndDestroy)->Unit(benchmark::kMillisecond);

// Lookups per second over 100,000 live ids.
void GetById(benchmark::State& state) {
  EntityManager& manager = EntityManager::instance();
  Entity& proto = prototype();
  std::vector<uint32_t> ids(Count);
  for (int i = 0; i < Count; ++i) ids[i] = manager.create(proto, 0, {}, false)->id;
  for (auto _ : state) {
    // The result is handed to DoNotOptimize, as a lookup nobody uses could be removed.
    for (uint32_t id : ids) benchmark::DoNotOptimize(manager.get(id));
  }
  state.SetItemsProcessed(state.iterations() * Count);
  for (uint32_t id : ids) manager.destroy(id);
  manager.cleanup();
}
BENCHMARK(GetById)->Unit(benchmark::kMicrosecond);

// Entities stepped per second by one system over one component kind.
void SystemUpdate(benchmark::State& state) {
  EntityManager& manager = EntityManager::instance();
  SystemManager& systems = SystemManager::instance();
  // The system is registered and tied to the Motion id before the entities exist, so that they can
  // join its list as they are created.
  systems.registerSystem(HashString("Motion"), std::make_unique<MotionSystem>(), 0);
  systems.associate(HashString("Motion"), Motion::Cid);
  Entity& proto = prototype();
  std::vector<uint32_t> ids(Count);
  // The last argument is true only here; the other benchmarks in this file pass false and use no
  // system.
  for (int i = 0; i < Count; ++i) ids[i] = manager.create(proto, 0, {}, true)->id;
  for (auto _ : state) systems.update(FrameTime(16000));
  state.SetItemsProcessed(state.iterations() * Count);
  // The entities go first, while the system is still registered. Clearing the systems at the end
  // lets a repeated call register its own again.
  for (uint32_t id : ids) manager.destroy(id);
  manager.cleanup();
  systems.clear();
}
BENCHMARK(SystemUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace

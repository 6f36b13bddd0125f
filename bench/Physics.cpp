// The physics world's fixed step over a 1024 x 512 tile map with a floor and ledges: 1,000 and
// 5,000 bodies, most of them dropped items that land and fall asleep, one in eight a walker that
// keeps moving (counter `asleep` = share of bodies asleep after the run). Then `wakeNearby` over
// a 512-pixel square among 5,000 sleeping items.

#include "base/math/Random.h"
#include "core/Entity.h"
#include "core/EntityManager.h"
#include "core/Prefab.h"
#include "core/physics/PhysicsWorld.h"
#include "core/render/RenderComponent.h"
#include "core/render/TransformComponent.h"
#include "core/world/TileMap.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace torvo;

constexpr int32_t MapWidth = 1024, MapHeight = 512;

// Builds on process-wide state (entity store, prefabs, tile table), cleared both before set-up and
// on destruction, so only one World may be alive at a time and each run starts from the same
// state.
struct World {
  explicit World(int32_t bodies) {
    EntityManager::instance().reset();
    EntityManager::instance().registerComponents();
    Prefab::clear();
    TileData::reset();
    // The loop below writes tile type 1 literally, so it relies on this first acquire after the
    // reset yielding index 1.
    TileData& stone = TileData::table()[TileData::acquireIndex(1)];
    stone.solid = true;
    map.initialize();
    for (int32_t x = 0; x < MapWidth; ++x) {
      for (int32_t y = 400; y < MapHeight; ++y) map.setFast({x, y}, 1, 0, 0);
      // The first 20 of every 64 columns carry a ledge, at one of five heights: x = 130 gives 130
      // % 64 = 2 and row 300 + 2 * 16 = 332.
      if (x % 64 < 20) map.setFast({x, 300 + (x / 64) % 5 * 16}, 1, 0, 0);  // ledges
    }
    physics.setTileMap(&map);

    Entity& proto = *Prefab::get(HashString("bench.item"));
    proto.set(std::make_unique<TransformComponent>());
    proto.set(std::make_unique<RenderComponent>()).bounds = {0, 0, 12, 12};
    PhysicsComponent& c = proto.set(std::make_unique<PhysicsComponent>());
    c.body = {0, 0, 12, 12};
    c.type = static_cast<uint8_t>(PhysicsBody::Dynamic);
    c.restitution = 0.3f;
    c.layer = PhysicsLayers::ITEM;
    c.filter = PhysicsLayers::GROUND;
    Generator random(3);
    for (int32_t i = 0; i < bodies; ++i) {
      // Tiles are 16 pixels, so the highest ledge is at y = 4800 and the floor at 6400; starting
      // above 4000 puts every body in free fall. The 32-pixel margin keeps the 12-pixel body
      // inside the right edge.
      const Vector at(static_cast<float>(random.getInt(MapWidth * 16 - 32)), static_cast<float>(random.getInt(4000)));
      Entity& entity = *EntityManager::instance().create(proto, 0, at, false);
      PhysicsComponent& body = entity.get<PhysicsComponent>();
      const bool walker = i % 8 == 0;
      body.flags = PhysicsFlags::AWAKE | PhysicsFlags::ENABLED | (walker ? 0 : PhysicsFlags::ALLOW_SLEEP);
      if (walker) walkers.push_back(&body);
      physics.add(entity);
    }
  }
  ~World() {
    EntityManager::instance().reset();
    Prefab::clear();
    TileData::reset();
  }
  void step() {
    // Velocity is set again before each update, so friction or a bounce cannot stop a walker; it
    // moves left only while its collision flags hold Right.
    for (PhysicsComponent* walker : walkers) walker->velocity.x = walker->collision & Direction::Right ? -2.0f : 2.0f;
    physics.updateFixed();
  }

  // Declared before `physics`, which keeps a pointer to it, so the map is destroyed after it.
  TileMap map{{MapWidth, MapHeight}, 1, 2, 3};
  PhysicsWorld physics{{0.0f, 0.5f}, {MapWidth * 16.0f, MapHeight * 16.0f}};
  std::vector<PhysicsComponent*> walkers;
};

void BM_FixedStep(benchmark::State& state) {
  World world(static_cast<int32_t>(state.range(0)));
  for (int i = 0; i < 600; ++i) world.step();  // the drop: most items have landed and sleep
  for (auto _ : state) world.step();
  const double total = static_cast<double>(world.physics.getAwake().size() + world.physics.getSleeping().size());
  state.counters["asleep"] = static_cast<double>(world.physics.getSleeping().size()) / total;
}
BENCHMARK(BM_FixedStep)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_WakeNearby(benchmark::State& state) {
  World world(5000);
  for (int i = 0; i < 600; ++i) world.step();
  Generator random(5);
  for (auto _ : state) {
    // Spans y 6000 to 6512, below the lowest ledge (5824) and across the floor surface, so it
    // catches items lying on the floor.
    const Rect area(static_cast<float>(random.getInt(MapWidth * 16 - 512)), 6000.0f, 512.0f, 512.0f);
    world.physics.wakeNearby(area);
  }
}
BENCHMARK(BM_WakeNearby)->Unit(benchmark::kMicrosecond);

}  // namespace

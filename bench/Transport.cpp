// Conveyors and pipes. Item transport: one fixed step of a 1024 x 256 grid of long tube loops, each
// fed by a merging spur, with 5,000, 20,000 and 60,000 items in transit and 50 collecting chests
// (counters: `items` in transit, `allocations` per step, which is 0 once the scratch lists have
// grown). Fluids: a 10,000-cell network (a 2,000-cell main pipe with 500 branches, 250 pumps and
// 250 tanks at their ends): the re-evaluation after one pipe is removed and put back (also with
// the plain computation of the tests beside it), and the once-a-second flow step.

#include "core/Entity.h"
#include "core/EntityManager.h"
#include "core/Prefab.h"
#include "core/item/ItemComponents.h"
#include "core/render/RenderComponent.h"
#include "core/transport/FluidComponents.h"
#include "core/transport/TransportComponents.h"
#include "system/transport/FluidTransportLogic.h"
#include "system/transport/ItemTransportLogic.h"
#include "support/FluidReference.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<uint64_t> allocations{0};

}  // namespace

void* operator new(size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, size_t) noexcept { std::free(memory); }

namespace {

using namespace torvo;

constexpr int32_t Width = 1024, Height = 256;

// A definition registered straight into the table, as a prefab with a transport component does.
uint8_t define(const char* name, TransportTileType type, uint16_t speed) {
  Entity& prototype = *Prefab::get(HashString(name));
  prototype.set(std::make_unique<RenderComponent>());
  lua_State* L = luaL_newstate();
  lua_createtable(L, 0, 2);
  lua_pushnumber(L, static_cast<double>(type));
  lua_setfield(L, -2, "type");
  lua_pushnumber(L, speed);
  lua_setfield(L, -2, "speed");
  const uint8_t id = TransportTileData::add(prototype, prototype.get<RenderComponent>(), binding::Table(L, -1));
  lua_close(L);
  return id;
}

struct Factory {
  std::shared_ptr<TransportSystem> grid = std::make_shared<TransportSystem>(TileVector{Width, Height}, 1, 2, 3, 4);
  ItemTransportLogic items{grid};
  std::vector<TileVector> loopCells;
  std::vector<Entity*> chests;
  uint32_t ore = 0;
  size_t next = 0;

  explicit Factory(uint32_t target) {
    EntityManager::instance().reset();
    TransportTileData::reset();
    const uint8_t tube = define("bench.tube", TransportTileType::Tube, 100);
    Entity& kind = *Prefab::get(HashString("bench.ore"));
    kind.set(std::make_unique<ItemComponent>());
    ore = kind.id;
    grid->initialize();
    items.initialize(9);
    // Rings two rows high: right along the top row, down, left along the bottom row, up. Every
    // fourth ring has a spur from above merging into its top row.
    for (int32_t y = 0; y + 1 < Height; y += 4) {
      for (int32_t x = 0; x < Width - 1; ++x) grid->set({x, y}, tube, 1);
      grid->set({Width - 1, y}, tube, 2);
      for (int32_t x = Width - 1; x > 0; --x) grid->set({x, y + 1}, tube, 3);
      grid->set({0, y + 1}, tube, 0);
      for (int32_t x = 0; x < Width; ++x) loopCells.push_back({x, y}), loopCells.push_back({x, y + 1});
      if (y % 16 == 4) {
        for (int32_t x = 0; x < 64; ++x) grid->set({300 + x, y + 2}, tube, 1), loopCells.push_back({300 + x, y + 2});
        grid->set({364, y + 2}, tube, 0);  // turns up into the ring below the spur's row
      }
    }
    // 50 chests, each collecting from a stretch of a ring's bottom row.
    for (int i = 0; i < 50; ++i) {
      Entity& chest = *EntityManager::instance().create(kind, 0, {}, false);
      auto collector = std::make_unique<CollectorComponent>();
      collector->range = 1;
      const int32_t y = (i % 64) * 4 + 1;
      for (int32_t x = 0; x < 8; ++x) collector->addTile({500 + (i / 64) * 16 + x, y}, 0);
      chest.set(std::move(collector));
      auto inventory = std::make_unique<InventoryComponent>();
      Inventory room;
      room.resize(4);
      room.stackOverride = 60000;
      inventory->append(std::move(room));
      chest.set(std::move(inventory));
      chest.set(std::make_unique<RenderComponent>());
      items.addCollector(chest.id);
      items.setCollectorState(chest.id, false);
      chests.push_back(&chest);
    }
    fill(target);
  }
  ~Factory() {
    EntityManager::instance().reset();
    TransportTileData::reset();
  }

  // Places items on free ring cells, spread out, until `target` are in transit.
  void fill(uint32_t target) {
    for (size_t tries = 0; items.count() < target && tries < loopCells.size(); ++tries) {
      next = (next + 7919) % loopCells.size();
      if (items.canPlaceItem(loopCells[next])) items.placeItem(loopCells[next], ore);
    }
    for (Entity* chest : chests) {
      Inventory& room = *chest->get<InventoryComponent>().get();
      if (room.quantity(ore) > 50000) room.clear();
    }
  }
};

void BM_ItemTransportStep(benchmark::State& state) {
  const auto target = static_cast<uint32_t>(state.range(0));
  Factory factory(target);
  const FrameTime step(16000);
  for (int i = 0; i < 200; ++i) factory.items.updateFixed(step), factory.fill(target);  // warm
  uint64_t allocated = 0;
  uint64_t steps = 0;
  for (auto _ : state) {
    const uint64_t before = allocations.load(std::memory_order_relaxed);
    factory.items.updateFixed(step);
    allocated += allocations.load(std::memory_order_relaxed) - before;
    ++steps;
    state.PauseTiming();
    factory.fill(target);
    state.ResumeTiming();
  }
  state.counters["items"] = factory.items.count();
  state.counters["allocations"] = benchmark::Counter(static_cast<double>(allocated) / static_cast<double>(steps));
}
BENCHMARK(BM_ItemTransportStep)->Arg(5000)->Arg(20000)->Arg(60000)->Unit(benchmark::kMillisecond);

struct Plant {
  std::shared_ptr<TransportSystem> grid = std::make_shared<TransportSystem>(TileVector{2048, 40}, 1, 2, 3, 4);
  FluidTransportLogic fluids{grid};
  uint8_t pipe = 0;

  Plant() {
    EntityManager::instance().reset();
    TransportTileData::reset();
    pipe = define("bench.pipe", TransportTileType::Pipe, 20);
    grid->initialize();
    fluids.initialize();
    for (int32_t x = 0; x < 2000; ++x) grid->set({x, 20}, pipe, 1);
    Entity empty(0);
    for (int32_t k = 0; k < 500; ++k) {
      const int32_t x = 4 * k;
      for (int32_t y = 21; y < 37; ++y) grid->set({x, y}, pipe, 0);
      Entity& machine = *EntityManager::instance().create(empty, 0, {}, false);
      FluidIO port(FluidType::Water, TileDirection::Up, 100);
      port.position = {x, 37};
      if (k % 2 == 0) {
        port.quantity = 100;
        auto source = std::make_unique<FluidSourceComponent>();
        source->outputs[0] = port;
        machine.set(std::move(source));
        fluids.addSource(machine.id);
      } else {
        auto sink = std::make_unique<FluidSinkComponent>();
        sink->inputs[0] = port;
        machine.set(std::move(sink));
        fluids.addSink(machine.id);
      }
    }
    fluids.evaulatePipeChanges();
    grid->cleanup();
  }
  ~Plant() {
    EntityManager::instance().reset();
    TransportTileData::reset();
  }
};

void BM_FluidPipeEdit(benchmark::State& state) {
  Plant plant;
  for (auto _ : state) {
    plant.grid->set({1001, 20}, 0, 0);
    plant.fluids.evaulatePipeChanges();
    plant.grid->cleanup();
    plant.grid->set({1001, 20}, plant.pipe, 1);
    plant.fluids.evaulatePipeChanges();
    plant.grid->cleanup();
  }
  const FluidNetwork* network = plant.fluids.network(plant.grid->get({0, 20}).network);
  state.counters["cells"] = network != nullptr ? static_cast<double>(network->pipes.size()) : 0;
  state.counters["nodes"] = network != nullptr ? static_cast<double>(network->nodes.size()) : 0;
  state.counters["paths"] = network != nullptr ? static_cast<double>(network->paths.size()) : 0;
}
BENCHMARK(BM_FluidPipeEdit)->Unit(benchmark::kMillisecond);

// The same edit, and the graphs of the networks it rebuilt computed again the plain way the tests
// check against: the time less BM_FluidPipeEdit's is what the plain computation costs.
void BM_FluidPipeEditWithReference(benchmark::State& state) {
  Plant plant;
  size_t paths = 0;
  auto reference = [&](const TileVector& cell) {
    if (const FluidNetwork* network = plant.fluids.network(plant.grid->get(cell).network)) {
      paths += test::referenceFluidGraph(*plant.grid, plant.fluids, *network).paths.size();
    }
  };
  for (auto _ : state) {
    plant.grid->set({1001, 20}, 0, 0);
    plant.fluids.evaulatePipeChanges();
    plant.grid->cleanup();
    reference({0, 20});
    reference({1999, 20});
    plant.grid->set({1001, 20}, plant.pipe, 1);
    plant.fluids.evaulatePipeChanges();
    plant.grid->cleanup();
    reference({0, 20});
  }
  benchmark::DoNotOptimize(paths);
}
BENCHMARK(BM_FluidPipeEditWithReference)->Unit(benchmark::kMillisecond);

void BM_FluidFlowStep(benchmark::State& state) {
  Plant plant;
  SetGameTicks(0);
  plant.fluids.updateFixed(FrameTime(16000));
  uint64_t ticks = 0;
  for (auto _ : state) {
    ticks += FluidTransportLogic::FlowPeriod;
    SetGameTicks(ticks);
    plant.fluids.updateFixed(FrameTime(16000));
  }
}
BENCHMARK(BM_FluidFlowStep)->Unit(benchmark::kMicrosecond);

}  // namespace

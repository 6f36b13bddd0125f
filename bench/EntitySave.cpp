// Saving and loading an entity store of 100,000 entities, each with three saved native components
// and a script component of four typed slots; the parallel native batches against one worker.

#include "base/stream/DataStream.h"
#include "base/stream/HandleTables.h"
#include "base/log/Log.h"
#include "core/Component.h"
#include "core/Entity.h"
#include "core/EntityManager.h"
#include "core/LuaComponent.h"
#include "core/Prefab.h"
#include "core/PrefabComponent.h"

#include <benchmark/benchmark.h>

namespace {

using namespace torvo;

constexpr int Count = 100000;

// Each N makes a separate component type with its own name and id, so one template yields the
// three native kinds of the store.
template <int N>
struct Block : ComponentKind<Block<N>, Saved::Yes> {
  static constexpr std::string_view TypeName = N == 0 ? "benchA" : N == 1 ? "benchB" : "benchC";
  static constexpr uint32_t Cid = hash_str32(TypeName);
  static constexpr auto fields() { return std::tuple{&Block::values}; }
  // Six floats, 24 bytes of values, go between partition and merge. deserialize mirrors the same
  // bracket and order, and a change to one needs the same change in the other.
  void serialize(WriteStream& out) override {
    out.partition();
    for (float value : values) out.append(value);
    out.merge();
  }
  void deserialize(ReadStream& in) override {
    in.partition();
    for (float& value : values) value = in.read<float>();
    in.merge();
  }
  float values[6] = {1, 2, 3, 4, 5, 6};
};

// Fills the shared entity store once per process. The benchmark library may call a benchmark
// function several times to settle its iteration count, and the static flag keeps those calls from
// adding another 100,000 entities.
void buildStore() {
  static bool built = false;
  if (built) return;
  built = true;
  log::Main.setLevel(log::Warn);
  EntityManager& manager = EntityManager::instance();
  manager.registerComponents();
  // The clone functions are registered before the first entity is made from the prototype, whose
  // components have to be copied.
  manager.setCloneFunction(Block<0>::Cid, &Block<0>::clone);
  manager.setCloneFunction(Block<1>::Cid, &Block<1>::clone);
  manager.setCloneFunction(Block<2>::Cid, &Block<2>::clone);
  manager.setCloneFunction(hash_str32("slots"), &LuaComponent::clone);
  Entity* prototype = Prefab::get(HashString("crate"));
  prototype->set(std::make_unique<PrefabComponent>(HashString("crate"), prototype->id));
  prototype->set(std::make_unique<Block<0>>());
  prototype->set(std::make_unique<Block<1>>());
  prototype->set(std::make_unique<Block<2>>());
  prototype->set(std::make_unique<LuaComponent>("Slots", hash_str32("slots"), 4, binding::Table()));
  for (int i = 0; i < Count; ++i) {
    Entity* entity = manager.create(*prototype, 0, {}, false);
    auto& slots = static_cast<LuaComponent&>(entity->component(hash_str32("slots"))).data.slots;
    // Each slot holds a different type, so a save passes through four kinds of script value per
    // entity. The number and the id also differ between entities.
    slots[0] = ScriptData(int32_t{i});
    slots[1] = ScriptData(EntityIDContainer{entity->id});
    slots[2] = ScriptData(Vector(1, 2));
    slots[3] = ScriptData(Timer(100));
  }
}

// Times whole saves of the store with the given worker setting. SaveParallel passes 0, the value
// also restored at the end, and SaveOneWorker passes 1.
void saveWith(benchmark::State& state, uint32_t workers) {
  buildStore();
  EntityManager& manager = EntityManager::instance();
  manager.saveWorkers = workers;
  uint64_t bytes = 0;
  for (auto _ : state) {
    WriteStream out(1 << 20);
    manager.serialize(out);
    // Kept from the last save for the byte rate; the store does not change between iterations, so
    // one size stands for all.
    bytes = out.size();
  }
  state.SetItemsProcessed(state.iterations() * Count);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
  // The manager is shared by the whole process, so the setting must not leak into the next
  // benchmark.
  manager.saveWorkers = 0;
}

void SaveParallel(benchmark::State& state) { saveWith(state, 0); }
// The CPU column of the saves counts every thread of the process: against the real time it shows
// how much of the work ran in parallel, also on a machine too busy to give the save all its cores.
BENCHMARK(SaveParallel)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

void SaveOneWorker(benchmark::State& state) { saveWith(state, 1); }
BENCHMARK(SaveOneWorker)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

void Load(benchmark::State& state) {
  buildStore();
  EntityManager& manager = EntityManager::instance();
  WriteStream saved;
  // The handle tables go in front of the entities, and the timed loop reads them back in that
  // order, readHandles before deserialize.
  saved.writeHandles();
  manager.serialize(saved);
  for (auto _ : state) {
    // Emptying the store of the previous load is not part of loading, so the clock stands still
    // for it. The prefabs stay.
    state.PauseTiming();
    manager.resetWithPrefabs();
    state.ResumeTiming();
    ReadStream in(saved.data(), saved.size());
    in.readHandles();
    manager.deserialize(in);
  }
  state.SetItemsProcessed(state.iterations() * Count);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(saved.size()));
}
BENCHMARK(Load)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

}  // namespace

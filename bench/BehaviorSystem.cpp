// The behaviour system's fixed step over many creatures sharing one realistic tree: a hunt branch
// that validates its target and asks the realm's world table for the time through a script task
// (one Lua call per tick, which calls World:get), and an idle branch that sets an entry and waits.
// Time is ms per step; counters: Lua calls per creature tick, heap allocations per step.

#include "base/LuaState.h"
#include "core/EntityManager.h"
#include "core/Prefab.h"
#include "core/SystemManager.h"
#include "core/creature/BehaviorComponent.h"
#include "core/creature/StatComponent.h"
#include "system/behavior/BehaviorSystem.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<uint64_t> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* memory = std::malloc(size > 0 ? size : 1)) return memory;
  throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace {

using namespace torvo;

const char* const Setup = R"(
  luaCalls = 0
  World = { worlds = { [1] = { time = 0 } } }
  function World:get(realm) return self.worlds[realm] end
  local hunt = ScriptTaskNode.new('chase', {
    onUpdate = function(data)
      luaCalls = luaCalls + 1
      local world = World:get(1)
      data:setFloat('seen', world.time)
      if data:getInt('chases') > 2 then data:setInt('chases', 0) return BehaviorStatus.Failure end
      data:setInt('chases', data:getInt('chases') + 1)
      return BehaviorStatus.Success
    end })
  benchTree = BehaviorTree.new('creature'):root(
    SelectorNode.new('root')
      :add(SequenceNode.new('hunt')
        :add(ValidateTargetNode.new('check', { entry = 'target' }))
        :add(hunt))
      :add(SequenceNode.new('idle')
        :add(SetEntryNode.new('wake', { entry = 'awake', boolValue = true }))
        :add(WaitNode.new('rest', 32))))
)";

void FixedStep(benchmark::State& state) {
  const int creatures = static_cast<int>(state.range(0));
  binding::State& lua = luaState();
  lua.run(Setup);
  EntityManager& manager = EntityManager::instance();
  manager.reset();
  manager.registerComponents();
  SystemManager& systems = SystemManager::instance();
  systems.clear();
  systems.registerSystem(HashString("Behavior"), std::make_unique<BehaviorSystem>(), 0);
  systems.associate(HashString("Behavior"), BehaviorComponent::Cid);
  Prefab::clear();
  Entity* proto = Prefab::get(HashString("creature"));
  proto->set(std::make_unique<BehaviorComponent>(lua.get<BehaviorTreePtr>("benchTree")));
  auto stats = std::make_unique<StatComponent>();
  stats->stats[HashString("HP")] = Stat(10, 0, 10);
  proto->set(std::move(stats));

  std::vector<uint32_t> ids;
  for (int i = 0; i < creatures; ++i) ids.push_back(manager.create(HashString("creature"))->id);
  for (int i = 0; i < creatures; ++i) {
    manager.get(ids[i])->get<BehaviorComponent>().data.setAs(HashString("target"), BehaviorEntity{ids[(i + 1) % creatures]});
  }
  // The system itself: the manager's walk over its systems is not part of this step.
  System& behavior = *systems.getSystem(HashString("Behavior"));
  const FrameTime step(16000u);
  for (int i = 0; i < 16; ++i) behavior.updateFixed(step);  // every branch has run: the entries exist

  lua.run("luaCalls = 0");
  const uint64_t allocationsBefore = allocations.load();
  for (auto _ : state) behavior.updateFixed(step);
  const double steps = static_cast<double>(state.iterations());
  const double luaCalls = lua.get<double>("luaCalls");
  state.counters["luaCalls/tick"] = luaCalls / (steps * creatures);
  state.counters["allocs/step"] = static_cast<double>(allocations.load() - allocationsBefore) / steps;
  state.SetItemsProcessed(state.iterations() * creatures);

  systems.clear();
  manager.reset();
  Prefab::clear();
  lua.run("benchTree = nil World = nil collectgarbage()");
}
BENCHMARK(FixedStep)->Arg(200)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);

}  // namespace

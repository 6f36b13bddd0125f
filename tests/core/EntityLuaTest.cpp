/*
 * Runs short Lua chunks against the entity store and compares their results as text, covering
 * component lookup, the typed getters, the manager's static functions, listeners, script systems
 * and entities that scripts keep after they are freed. The chunks of a test share one Lua state,
 * so globals such as e, a and b carry values from one call to the next. SetUp registers the
 * prototype "unit" first, which gives it id 2, so the first entity created from it has id 3. Many
 * expected results rest on that number.
 */
#include "EntityFixture.h"

#include "base/LuaState.h"
#include "base/stream/DataStream.h"
#include "core/LuaComponent.h"
#include "core/PrefabComponent.h"
#include "core/creature/BehaviorComponent.h"
#include "core/creature/CombatComponent.h"
#include "core/creature/EnmityComponent.h"
#include "core/creature/SpawnerComponent.h"
#include "core/creature/StatComponent.h"
#include "core/effect/AnimationComponent.h"
#include "core/effect/AttachmentComponent.h"
#include "core/effect/ParticleComponents.h"
#include "core/effect/SpineComponent.h"
#include "core/environment/FoliageComponent.h"
#include "core/item/ItemComponents.h"
#include "core/machine/MachineComponents.h"
#include "core/overlay/OverlayComponents.h"
#include "core/plant/PlantComponent.h"
#include "core/render/LightComponents.h"
#include "core/render/PhysicsComponent.h"
#include "core/render/RenderComponent.h"
#include "core/render/TransformComponent.h"
#include "core/transport/FluidComponents.h"
#include "core/transport/TransportComponents.h"
#include "core/world/PlacementComponent.h"
#include "core/world/TileComponent.h"
#include "scripting/LuaApi.h"
#include "scripting/Sol.h"
#include "support/CaptureLog.h"
#include "support/LuaRun.h"

#include <optional>

namespace torvo::test {
namespace {

// Runs Lua on the thread's state; the chunk's first result as text ("error: ..." when it raised).
std::string lua(const std::string& code) { return runLua(luaState(), code); }

// Adds the prototype "unit", with a prefab and a stats component, to the empty store. It also
// empties the Lua globals that would otherwise carry entities over into the next test.
class EntityLua : public EntityTest {
protected:
  void SetUp() override {
    EntityTest::SetUp();
    // The static initialiser runs once, at the first test, because the Lua state outlives the
    // single tests while SetUp runs before each of them.
    static const bool registered = [] {
      // A kind with a writable field, to see two Lua objects reach one component.
      luaState().usertype<StatsComponent>("StatsComponent").bases<Component>().field("hp", &StatsComponent::hp);
      return true;
    }();
    (void)registered;
    Entity& proto = prefab("unit");
    proto.set(std::make_unique<PrefabComponent>(HashString("unit"), proto.id));
    proto.set(std::make_unique<StatsComponent>());
  }
  void TearDown() override {
    // The globals are dropped and collected before the base TearDown empties the store, so the Lua
    // values go while the entities they refer to still exist.
    lua("e = nil; a = nil; b = nil; collectgarbage()");
    EntityTest::TearDown();
  }
};

TEST_F(EntityLua, ComponentsByNameThroughTheIndexFallback) {
  // prefab is the type name of a component here, not a method, and the lookup finds it by that
  // name. The printed form holds the key's text followed by its hash.
  EXPECT_EQ(lua("e = EntityManager.create('unit') return tostring(e.prefab)"), "Prefab<<\"unit\", " +
                                                                                  std::to_string(HashString("unit").hash) + ">>");
  // Access by name gives nil for a component the entity lacks, so scripts can test for it. The
  // typed getter further down raises an error in the same situation.
  EXPECT_EQ(lua("return e.transform == nil and e.testStats ~= nil"), "true");
  EXPECT_EQ(lua("return e:getPrefab().entityID == Prefab.getID('unit')"), "true");
  EXPECT_EQ(lua("return e:getPrefab():getKey():str()"), "unit");
  EXPECT_EQ(lua("return e.prefab:getType() .. ' ' .. tostring(e.prefab:getCid() == hash.hash_str32('prefab'))"),
            "prefab true");
  EXPECT_EQ(lua("return tostring(Entity.new(42))"), "Entity<42>");
  EXPECT_EQ(lua("return tostring(e)"), "Entity<3, unit>");
  // Entity.new builds an entity that the store does not hold: looking up id 5 gives nil both
  // before and after the call.
  EXPECT_EQ(lua("return EntityManager.get(5) == nil and Entity.new(5).id == 5 and EntityManager.get(5) == nil"), "true");
  const std::string missing = lua("return Entity.new(9):getPrefab()");
  EXPECT_NE(missing.find("phmap at(): lookup non-existent key"), std::string::npos) << missing;
}

// The fold sets one default-built component per kind, in the order of the list. The kinds must
// differ, since setting a kind a second time replaces the first component.
template <class... Kinds>
void holdEvery(Entity& entity) {
  (entity.set(std::make_unique<Kinds>()), ...);
}

// Every typed getter a script has, on a prototype holding every built-in kind and a script
// component under "lua": each returns the component of its own kind, and raises the lookup error on
// an entity without it.
TEST_F(EntityLua, EveryTypedGetterReachesItsKind) {
  Entity& everything = prefab("everything");
  holdEvery<PrefabComponent, TransformComponent, RenderComponent, AnimationComponent, AttachmentComponent, SpineComponent,
            PhysicsComponent, TileComponent, FoliageComponent, TransportComponent, ParticleComponent, EmitterComponent,
            LightComponent, OcclusionComponent, IlluminationComponent, CollectorComponent, FluidSinkComponent,
            FluidSourceComponent, BehaviorComponent, EnmityComponent, ItemComponent, InventoryComponent,
            DistributorComponent, IndicatorComponent, SpawnerComponent, ResearchComponent, StatComponent,
            BypassComponent, DispenserComponent, DroppedComponent, DrillComponent, ConsumerComponent, CombatComponent,
            WellspringComponent, OverlayComponent, ConduitComponent, FabricatorComponent, FarmingComponent,
            PlantComponent, HusbandryComponent, SplitterComponent, PlacementComponent>(everything);
  // The script component gets its type name and id as arguments instead of from its C++ type, so
  // it is set apart from the list above.
  everything.set(std::make_unique<LuaComponent>("lua", LuaComponent::LuaCid, LuaComponent::NotSaved, binding::Table()));
  // The 42 kinds of the list and the script component make 43. Two kinds sharing an id would leave
  // fewer, and the walk below would then blame the wrong getter.
  ASSERT_EQ(everything.components.size(), 43u);
  // The expected type name is derived from the getter's name: 'getFluidSink' loses 'get' and its
  // first letter is lowered, giving 'fluidSink'. Only 'stat' needs a correction, because that kind
  // calls itself 'stats'. Both calls go through pcall and the faults are collected, so one broken
  // getter does not hide the others. The result is the number of names, a space and the list of
  // faults.
  const std::string walk = lua(R"(
    local names = {'getTransform', 'getRender', 'getAnimation', 'getAttachment', 'getSpine', 'getPhysics', 'getTile',
      'getFoliage', 'getTransport', 'getParticle', 'getEmitter', 'getLight', 'getOcclusion', 'getIllumination',
      'getCollector', 'getFluidSink', 'getFluidSource', 'getBehavior', 'getEnmity', 'getItem', 'getInventory',
      'getDistributor', 'getIndicator', 'getSpawner', 'getResearch', 'getStat', 'getBypass', 'getDispenser',
      'getDropped', 'getDrill', 'getConsumer', 'getCombat', 'getWellspring', 'getOverlay', 'getConduit',
      'getFabricator', 'getFarming', 'getPlant', 'getHusbandry', 'getSplitter', 'getPlacement', 'getLua', 'getPrefab'}
    local e = Prefab.get('everything')
    local bare = Entity.new(9)
    local faults = {}
    for _, name in ipairs(names) do
      local kind = name:sub(4, 4):lower() .. name:sub(5)
      if kind == 'stat' then kind = 'stats' end
      local ok, component = pcall(function() return e[name](e) end)
      if not ok or component:getType() ~= kind or component:getCid() ~= hash.hash_str32(kind) then
        faults[#faults + 1] = name .. ': ' .. tostring(component)
      end
      local raised, message = pcall(function() return bare[name](bare) end)
      if raised or not tostring(message):find('phmap at(): lookup non-existent key', 1, true) then
        faults[#faults + 1] = name .. ' without it: ' .. tostring(message)
      end
    end
    return #names .. ' ' .. table.concat(faults, '; ')
  )");
  // Nothing after the space means that no getter had a fault.
  EXPECT_EQ(walk, "43 ");
}

TEST_F(EntityLua, TwoLuaObjectsOfOneComponentReachTheSameComponent) {
  // Each access by name makes a new Lua object, so identity in Lua says nothing about the
  // component behind it. The write through a must therefore show both through b and in the C++
  // store.
  EXPECT_EQ(lua("e = EntityManager.create('unit') a = e.testStats b = e.testStats return rawequal(a, b)"), "false");
  EXPECT_EQ(lua("a.hp = 77 return b.hp"), "77");
  EXPECT_EQ(manager().get(3)->get<StatsComponent>().hp, 77);
}

TEST_F(EntityLua, EntityManagerStatics) {
  EXPECT_EQ(lua("e = EntityManager.create('unit') return e.id"), "3");
  // The offset is the first index after the prototypes, 3 with "unit" at 2. The count is the size
  // of the tables, not the number of living entities.
  EXPECT_EQ(lua("return EntityManager.offset() .. ' ' .. EntityManager.count()"), "3 1000");
  // create takes a prototype entity as well as a prefab name.
  EXPECT_EQ(lua("local p = Prefab.get('unit') return EntityManager.create(p).id"), "4");
  // The second destroy of a waiting entity adds nothing to the list, and the entity keeps its slot
  // until cleanup.
  EXPECT_EQ(lua("EntityManager.destroy(3) EntityManager.destroy(3) local d = EntityManager.getDestroyed() "
                "return #d .. ' ' .. d[1] .. ' ' .. tostring(EntityManager.has(3))"),
            "1 3 true");
  manager().cleanup();
  // The lookup runs before the creation. The new entity then takes over the freed slot 3 with
  // generation 1.
  EXPECT_EQ(lua("return tostring(EntityManager.get(3)) .. ' ' .. EntityManager.getGeneration(EntityManager.create('unit').id)"),
            "nil 1");
  // Entity 4 already has its own testStats, cloned from the prototype, so the first add is
  // refused. After the removal the same add succeeds.
  EXPECT_EQ(lua("local p = Prefab.get('unit') return tostring(EntityManager.addComponent(4, p.testStats)) .. "
                "tostring(EntityManager.removeComponent(4, hash.hash_str32('testStats'))) .. "
                "tostring(EntityManager.addComponent(4, p.testStats))"),
            "falsetruetrue");
}

TEST_F(EntityLua, CreateListenersFromLuaOnThePrototype) {
  lua("created = {} Prefab.get('unit').onCreate:listen(function(e) created[#created + 1] = e.id return true end)");
  lua("EntityManager.create('unit') EntityManager.create('unit')");
  EXPECT_EQ(lua("return table.concat(created, ',')"), "3,4");
  // TearDown clears only e, a and b, so other globals are dropped by the test that made them.
  lua("created = nil");
}

// A script keeps an entity while the store frees it: every later use of the kept value raises the
// same error, while the store's entities (a loaded one may have the very same id) work as before.
TEST_F(EntityLua, AKeptEntityIsCheckedOnEveryUse) {
  // One way of freeing the entity that the script keeps. The same uses are tried after each of
  // them.
  struct Case {
    const char* name;
    void (*free)(EntityManager& manager);
  };
  const Case cases[] = {
      {"load",
       [](EntityManager& manager) {
         // The store is saved and loaded back into the same manager, which replaces the kept
         // entity by a loaded one. The handles come first in the stream, so they must also be read
         // first.
         WriteStream out;
         out.writeHandles();
         manager.serialize(out);
         ReadStream in(out.data(), out.size());
         // A failed ASSERT returns from this lambda only. The loop over the uses still runs.
         ASSERT_TRUE(in.readHandles());
         manager.deserialize(in);
         EXPECT_FALSE(in.failed());
       }},
      {"destroy",
       [](EntityManager& manager) {
         // destroy alone only queues the entity, and cleanup then frees it. Without the second
         // call the kept value would still be usable.
         manager.destroy(3);
         manager.cleanup();
       }},
      {"reset", [](EntityManager& manager) { manager.resetWithPrefabs(); }},
  };
  const std::string destroyed = "bad argument #1 (Entity expected, got a destroyed Entity)";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Two lookups of one entity compare equal in Lua, which is checked here while it lives and
    // again below after it is freed.
    EXPECT_EQ(lua("e = EntityManager.create('unit') a = EntityManager.get(3) return e == a and e.id"), "3");
    c.free(manager());
    // The uses cover reading and writing a field, calling a method, access by component name,
    // conversion to text and passing the entity to another function. Each takes its own way into
    // the binding, so each needs the check.
    for (const char* use : {"return e.id", "return e:contains(1)", "return e.testStats", "return tostring(e)",
                            "e.isSerializable = false", "return e:getPrefab()", "return EntityManager.create(e)"}) {
      const std::string result = lua(use);
      // The text is searched for, not compared whole, because the result also carries the error
      // prefix.
      EXPECT_NE(result.find(destroyed), std::string::npos) << use << ": " << result;
    }
    // Comparing is the one use that raises no error. The two kept values stay equal to each other
    // and differ from what the store now has under id 3, be it a loaded entity or nil.
    EXPECT_EQ(lua("return e == a and e ~= EntityManager.get(3)"), "true");
    // Where the store has an entity under id 3 again, as a load can bring about, a new lookup must
    // work although e and a stay unusable.
    if (manager().has(3)) {
      EXPECT_EQ(lua("b = EntityManager.get(3) return b.id .. ' ' .. tostring(b.isSerializable)"), "3 true");
    }
    lua("e = nil a = nil b = nil collectgarbage()");
    // Resetting also restarts the generations. After the "destroy" case slot 3 would otherwise
    // come back with generation 1, as id 16777219, and the next round expects 3.
    manager().resetWithPrefabs();
  }
}

// Entities reach scripts before their slot holds them (onCreate); those references stay good.
TEST_F(EntityLua, AnEntityKeptFromItsCreationStaysUsable) {
  // The value is stored while create is still running, before the entity is in its slot. It must
  // later count as the same entity that a lookup by id returns.
  lua("Prefab.get('unit').onCreate:listen(function(entity) e = entity return true end)");
  lua("EntityManager.create('unit')");
  EXPECT_EQ(lua("return e.id .. ' ' .. tostring(e == EntityManager.get(3))"), "3 true");
  lua("EntityManager.destroy(3)");
  EXPECT_EQ(lua("return e.id"), "3");  // until the frame's cleanup
  manager().cleanup();
  EXPECT_NE(lua("return e.id").find("got a destroyed Entity"), std::string::npos);
}

TEST_F(EntityLua, ScriptSystemsAreCalledAsMethods) {
  // The functions are declared with a colon, so they expect the system table as their first
  // argument. If it were not passed, entity would receive the component and the recorded texts
  // would not match.
  lua(R"(
    calls = {}
    local system = {}
    function system:add(entity, component) calls[#calls + 1] = 'add ' .. entity.id .. ' ' .. component.hp end
    function system:remove(entity, component) calls[#calls + 1] = 'remove ' .. entity.id end
    function system:update(frameTime) calls[#calls + 1] = 'update ' .. frameTime.milliseconds end
    SystemManager.registerSystem('Script', system, 0)
    SystemManager.associate('Script', hash.hash_str32('testStats'))
  )");
  // Failing script calls are logged, so the empty log at the end shows that all the calls
  // succeeded.
  CaptureLog log;
  lua("e = EntityManager.create('unit') EntityManager.destroy(e.id)");
  // The removal reaches the system at cleanup, not at destroy, so this must come before the update
  // to give the expected order.
  manager().cleanup();
  // The 16000 given here reads as 16 in the script's milliseconds.
  SystemManager::instance().update(FrameTime(16000));
  EXPECT_EQ(lua("return table.concat(calls, ';')"), "add 3 10;remove 3;update 16");
  EXPECT_TRUE(log.lines.empty());
  EXPECT_EQ(lua("return SystemManager.getSystem('Script') ~= nil and SystemManager.getSystem('None') == nil"), "true");
  lua("calls = nil");
}

TEST_F(EntityLua, AFailingScriptUpdateIsLoggedEachFrameAndTheOthersRun) {
  lua(R"(
    ran = 0
    SystemManager.registerSystem('Broken', { update = function() error('broken update') end }, 0)
    SystemManager.registerSystem('Counting', { update = function() ran = ran + 1 end }, 0)
    SystemManager.registerSystem('Quiet', { update = function() end }, 0)
    SystemManager.associate('Quiet', hash.hash_str32('testStats'))
  )");
  CaptureLog log;
  lua("EntityManager.create('unit')");  // Quiet has no add: nothing is logged for it
  // Three frames must give three runs of Counting and three log lines, all from Broken: a failing
  // system is neither dropped after its first error nor able to stop the others.
  for (int frame = 0; frame < 3; ++frame) SystemManager::instance().update(FrameTime(16000));
  EXPECT_EQ(lua("return ran"), "3");
  ASSERT_EQ(log.lines.size(), 3u);
  for (const auto& line : log.lines) {
    EXPECT_EQ(line.level, log::Warn);
    // Searching backwards from position 0 can only match at the start, so this tests for a prefix.
    // The script's own message follows somewhere after it.
    EXPECT_EQ(line.text.rfind("Failed to call Broken.update: ", 0), 0u) << line.text;
    EXPECT_NE(line.text.find("broken update"), std::string::npos);
  }
}

TEST_F(EntityLua, ClosingAStateReleasesWhatTheStoreAndSystemsHoldInIt) {
  {
    // A second state is built in place inside the optional and closed at the end of this block,
    // while the store and the thread's own state live on.
    std::optional<binding::State> other;
    createLuaState(other);
    other->run(R"(
      SystemManager.registerSystem('Other', { update = function() end }, 0)
      Prefab.get('unit').onDestroy:listen(function() return true end)
    )");
    // Both are checked while the state is open, so their absence afterwards is due to the closing
    // and not to a registration that failed.
    EXPECT_NE(SystemManager::instance().getSystem(HashString("Other")), nullptr);
    EXPECT_EQ(Prefab::get(HashString("unit"))->onDestroy.luaListeners.size(), 1u);
  }
  // A system or listener left behind would refer to functions of a closed state, and the next
  // update or destroy would call into it.
  EXPECT_EQ(SystemManager::instance().getSystem(HashString("Other")), nullptr);
  EXPECT_TRUE(Prefab::get(HashString("unit"))->onDestroy.empty());
}

}  // namespace
}  // namespace torvo::test

/*
 * Runs SpawnerSystem in fixed steps of 16 ms against a World table written in Lua, which records
 * what the system asks of it. spawner() makes a den with its own total, period and creature prefab
 * and places it in realm 1; steps() lets time pass; the den's monsters list then shows what was
 * made. That list is kept up to date by destroy listeners on the creatures, so the later tests
 * look at stale ids, listeners added again after a load and creatures that outlive their den.
 */
#include "core/EntityFixture.h"

#include "base/LuaState.h"
#include "core/LuaComponent.h"
#include "core/behavior/BlackboardNodes.h"
#include "core/behavior/leaves/Realm.h"
#include "core/creature/BehaviorComponent.h"
#include "core/creature/SpawnerComponent.h"
#include "core/render/RenderComponent.h"
#include "core/render/TransformComponent.h"
#include "support/CaptureLog.h"
#include "support/LuaRun.h"
#include "system/behavior/SpawnerSystem.h"

namespace torvo::test {
namespace {

const FrameTime Step(16000u);
const HashedString TargetKey = HashString("target");

// Spawners in realm 1 of a scripted `World` whose player is near while `realm.playerNear` is true.
class Spawners : public EntityTest {
protected:
  void SetUp() override {
    EntityTest::SetUp();
    systems().registerSystem(HashString("Spawner"), std::make_unique<SpawnerSystem>(), 0);
    systems().associate(HashString("Spawner"), SpawnerComponent::Cid);
    // The counters let a test see how often the range was asked, with which range, and to which
    // realms creatures were moved. realm.playerNear can be switched during a test.
    lua(R"(
      World = { worlds = {}, moves = {}, asked = 0 }
      function World:get(realm) return self.worlds[realm] end
      function World:move(entity, realm) self.moves[#self.moves + 1] = realm end
      realm = { playerNear = true }
      function realm:isPlayerWithinRange(at, range)
        World.asked = World.asked + 1
        World.lastRange = range
        return self.playerNear
      end
      World.worlds[1] = realm)");
    Entity& imp = prefab("imp");
    imp.set(std::make_unique<TransformComponent>());
    imp.set(std::make_unique<RenderComponent>());
    auto tree = BehaviorTree::make(HashString("imp"));
    // The creature needs a behaviour because its blackboard receives the home and spawner entries;
    // waiting keeps it from doing anything else.
    tree->root(std::make_unique<WaitNode>(HashString("rest"), 100));
    imp.set(std::make_unique<BehaviorComponent>(tree));
    prefab("ghost").set(std::make_unique<TransformComponent>());  // no behaviour
  }
  void TearDown() override {
    lua("World = nil realm = nil location = nil collectgarbage()");
    EntityTest::TearDown();
  }

  static SystemManager& systems() { return SystemManager::instance(); }
  static std::string lua(const std::string& code) { return runLua(luaState(), code); }

  Entity& spawner(uint8_t total, uint32_t frequency, const char* monster = "imp") {
    // A prefab of its own for each den, since total, period and creature are set on the prefab
    // before the entity is made from it.
    const std::string name = "den" + std::to_string(++dens);
    Entity& proto = prefab(name.c_str());
    proto.set(std::make_unique<TransformComponent>());
    // The centre differs from the entity's position {30, 40} below, so a test can tell which of
    // the two a creature is made at.
    proto.set(std::make_unique<RenderComponent>()).center = {40, 50};
    auto component = std::make_unique<SpawnerComponent>();
    component->total = total;
    component->frequency = frequency;
    // The timer is set apart from the frequency field; both have to hold the same period.
    component->timer.reset(static_cast<float>(frequency));
    component->monster = monster;
    proto.set(std::move(component));
    Entity& entity = *manager().create(HashString(name), {30, 40});
    // A fresh table for each den, so dens do not share their location.
    lua("location = { realm = 1 }");
    entity.set(std::make_unique<LuaComponent>("Location", realm::LocationCid, LuaComponent::NotSaved,
                                              luaState().get<binding::Table>("location")));
    return entity;
  }
  static std::vector<uint32_t>& monsters(Entity& spawner) { return spawner.get<SpawnerComponent>().monsters; }
  static void steps(int count) {
    for (int i = 0; i < count; ++i) systems().updateFixed(Step);
  }
  // The id must belong to a live entity with a behaviour, as neither lookup is checked.
  static BehaviorData& blackboard(uint32_t id) { return EntityManager::instance().get(id)->get<BehaviorComponent>().data; }
  // Looks at entities waiting for cleanup(), so ask before cleanup() is called.
  bool destroyed(uint32_t id) { return manager().pendingDestroySet.contains(id); }

  int dens = 0;
};

TEST_F(Spawners, OneCreaturePerPeriodUntilTheTotal) {
  Entity& den = spawner(2, 1000);
  // 62 steps are 992 ms, just short of the 1000 ms period.
  steps(62);
  EXPECT_TRUE(monsters(den).empty());
  EXPECT_EQ(lua("return World.asked"), "0") << "the world is asked once a period, not every step";
  steps(1);  // the 63rd step: 1008 ms
  ASSERT_EQ(monsters(den).size(), 1u);
  // In order: times asked, range asked for, number of moves, and the realm of the first move.
  EXPECT_EQ(lua("return World.asked .. ' ' .. World.lastRange .. ' ' .. #World.moves .. ' ' .. World.moves[1]"), "1 1536 1 1");
  const uint32_t first = monsters(den)[0];
  EXPECT_EQ(blackboard(first).getAs<BehaviorEntity>(HashString("spawner")).id, den.id);
  EXPECT_EQ(blackboard(first).getAs<Vector>(HashString("home")), (Vector{40, 50}));
  EXPECT_EQ(manager().get(first)->get<TransformComponent>().position, (Vector{40, 50})) << "made at the spawner's centre";
  // The timer starts over with the full 1000 ms. Were the 8 ms beyond the first period carried
  // over, these 62 steps (992 ms) would already complete the second one.
  steps(62);
  EXPECT_EQ(monsters(den).size(), 1u);
  steps(1);
  EXPECT_EQ(monsters(den).size(), 2u);
  steps(63);
  EXPECT_EQ(monsters(den).size(), 2u) << "the total is reached";

  // A destroyed creature leaves the list; the next period replaces it.
  manager().destroy(first);
  // The id leaves the list during destroy() itself; cleanup() has not run yet.
  EXPECT_EQ(monsters(den).size(), 1u);
  steps(63);
  EXPECT_EQ(monsters(den).size(), 2u);
  EXPECT_NE(monsters(den)[1], first);
}

TEST_F(Spawners, OutOfRangeEveryCreatureGoesAtTheNextPeriod) {
  Entity& den = spawner(3, 160);
  // A period of 160 ms is exactly 10 steps, so 30 steps make three creatures.
  steps(30);
  ASSERT_EQ(monsters(den).size(), 3u);
  // A copy, because the den's own list is emptied when its creatures are destroyed.
  const std::vector<uint32_t> made = monsters(den);
  lua("realm.playerNear = false");
  // 144 ms into the period: the range is looked at when the timer ends, so the creatures are still
  // there.
  steps(9);
  EXPECT_EQ(monsters(den).size(), 3u);
  steps(1);
  EXPECT_TRUE(monsters(den).empty());
  for (const uint32_t id : made) EXPECT_TRUE(destroyed(id));
  steps(30);
  EXPECT_TRUE(monsters(den).empty()) << "nothing spawns while nobody is near";
}

TEST_F(Spawners, SpawnersThatNeverAct) {
  Entity& idle = spawner(3, 0);   // a timer of {0, 0} never reports
  Entity& empty = spawner(0, 160);
  steps(200);
  EXPECT_TRUE(monsters(idle).empty());
  EXPECT_TRUE(monsters(empty).empty());
  lua("World.worlds[1] = nil");  // no world: the period is skipped
  Entity& lost = spawner(3, 160);
  // Two full periods pass without a world to ask; the den makes nothing and the step does not
  // fail.
  steps(20);
  EXPECT_TRUE(monsters(lost).empty());
}

TEST_F(Spawners, CallToArmsTargetFirst) {
  Entity& den = spawner(3, 160);
  steps(30);
  ASSERT_EQ(monsters(den).size(), 3u);
  const std::vector<uint32_t> made = monsters(den);
  Entity& enemy = plain();
  // The number 77 serves as a mark to recognise later; made[0] gets no target, so the two cases
  // can be compared.
  blackboard(made[1]).setAs(TargetKey, BehaviorEntity{77});
  manager().destroy(made[2]);
  manager().cleanup();
  // The listener has already taken made[2] off the list, so dead ids are put back by hand to see
  // the call pass over them.
  monsters(den).push_back(0);
  monsters(den).push_back(made[2]);  // stale ids are skipped
  luaState().set("den", &den);
  luaState().set("enemy", &enemy);
  // An empty result means that the script raised no error.
  EXPECT_EQ(lua("SpawnerSystem.get():callToArms(enemy, den)"), "");
  EXPECT_EQ(blackboard(made[0]).getAs<BehaviorEntity>(TargetKey).id, enemy.id);
  EXPECT_EQ(blackboard(made[1]).getAs<BehaviorEntity>(TargetKey).id, 77u) << "a creature with a target keeps it";
  // The spawner second: the entity given first has no spawner.
  EXPECT_EQ(lua("SpawnerSystem.get():callToArms(den, enemy)").rfind("error: phmap at(): lookup non-existent key\n", 0), 0u);
  // A target of another type does not count as having none: reading it as an entity throws, and
  // Lua receives the error. The rfind with position 0 tests the start of the text, since more
  // follows the message.
  blackboard(made[0]).setAs(TargetKey, int32_t{3});
  EXPECT_EQ(lua("SpawnerSystem.get():callToArms(enemy, den)").rfind("error: bad cast\n", 0), 0u);
  // These globals point at entities, and TearDown does not clear them.
  lua("den = nil enemy = nil");
}

TEST_F(Spawners, ListenersAfterALoad) {
  Entity& den = spawner(2, 160);
  steps(20);
  ASSERT_EQ(monsters(den).size(), 2u);
  const std::vector<uint32_t> made = monsters(den);
  for (const uint32_t id : made) manager().get(id)->onDestroy.clear();  // as a load leaves them
  SpawnerSystem& system = *SpawnerSystem::get();
  // Puts the destroy listeners back on the creatures each spawner lists; without this call a
  // destroyed creature would stay in the list.
  system.loaded();
  system.loaded();  // two listeners each
  manager().destroy(made[0]);
  // The second listener finds the id already gone and must leave made[1] alone.
  EXPECT_EQ(monsters(den), std::vector<uint32_t>{made[1]}) << "its id leaves once";

  // A creature that outlives its spawner changes nothing: not even the spawner that takes the old
  // one's slot (made to list the same id here) hears of its end.
  const uint32_t oldDen = den.id;
  manager().destroy(oldDen);
  manager().cleanup();
  // The old den is gone after the cleanup, so it is known by its copied id alone. The new den
  // takes over its index but has another id.
  Entity& next = spawner(2, 160);
  ASSERT_EQ(EntityManager::getIndex(next.id), EntityManager::getIndex(oldDen));
  monsters(next) = {made[1]};
  manager().destroy(made[1]);
  manager().cleanup();
  EXPECT_EQ(manager().get(made[1]), nullptr);
  // The dead creature's id stays, which shows that its listener looked for the den by full id and
  // not by index.
  EXPECT_EQ(monsters(next), std::vector<uint32_t>{made[1]});
}

// A creature prefab without a behaviour fails that spawner's period (logged once a frame); the
// creature it made is still listed and still leaves the list when destroyed.
TEST_F(Spawners, AFailingSpawnerIsLoggedAndSkipped) {
  Entity& broken = spawner(3, 160, "ghost");
  Entity& working = spawner(3, 160);
  CaptureLog log;
  // Starts the frame in which the failure may be logged once.
  systems().update(Step);
  steps(10);
  EXPECT_EQ(log.count("Spawner " + toString(broken) + " failed: phmap at(): lookup non-existent key"), 1u);
  EXPECT_EQ(monsters(working).size(), 1u);
  // The creature is listed and has its listener before the missing behaviour makes the period
  // fail, so it is not lost track of.
  ASSERT_EQ(monsters(broken).size(), 1u);
  manager().destroy(monsters(broken)[0]);
  EXPECT_TRUE(monsters(broken).empty());
}

}  // namespace
}  // namespace torvo::test

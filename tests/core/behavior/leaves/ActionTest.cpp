/*
 * Drives the block and projectile leaves tick by tick and checks their effect on the tree's data,
 * the scripted ground and the world. A request goes in as an entry of the tree's data; the node
 * turns it into a call on the Lua `ground` or into a new entity, and the test reads back the
 * status, the recorded calls and whether the entry was used up. Tree ticks count towards a block
 * node's retry, while a projectile's lifetime runs on DelayedCalls, which the tests tick
 * themselves. One test goes through BehaviorSystem instead, to see an exception stopped there.
 */
#include "CreatureFixture.h"

#include "base/time/DelayedCalls.h"
#include "core/behavior/leaves/ActionNodes.h"
#include "core/creature/BehaviorComponent.h"
#include "support/CaptureLog.h"
#include "system/behavior/BehaviorSystem.h"

#include <cmath>

namespace torvo::test {
namespace {

using S = BehaviorStatus;
const HashedString CreateKey = HashString("createBlock");
const HashedString DestroyKey = HashString("destroyBlock");
const HashedString TargetKey = HashString("target");

class Actions : public CreatureTest {
protected:
  void TearDown() override {
    // DelayedCalls is static, so a call still waiting would carry over into the next test. It is
    // cleared before the base fixture takes down the entities such a call may name.
    DelayedCalls::clear();
    CreatureTest::TearDown();
  }
  // The recorded ground calls, oldest first, or an empty string while there are none. An entry
  // holds the verb, the tile id (for create only), the position and the amount.
  std::string calls() { return lua("return table.concat(ground.calls, '; ')"); }

  // The projectile prefab "bolt": a body with "ATK" and, when `armed`, the projectile component.
  void bolt(bool armed) {
    Entity& proto = prefab("bolt");
    proto.set(std::make_unique<TransformComponent>());
    proto.set(std::make_unique<RenderComponent>());
    proto.set(std::make_unique<AnimationComponent>());
    proto.set(std::make_unique<PhysicsComponent>());
    auto stats = std::make_unique<StatComponent>();
    stats->stats[HashString("ATK")] = Stat(1, 0);
    proto.set(std::move(stats));
    if (armed) {
      // A fresh table for this component: creature() later assigns another one to the same Lua
      // global, which leaves this one alone.
      lua("location = {}");
      proto.set(std::make_unique<LuaComponent>("Projectile", FireProjectileNode::ProjectileCid, LuaComponent::NotSaved,
                                               luaState().get<binding::Table>("location")));
      manager().setCloneFunction(FireProjectileNode::ProjectileCid, &LuaComponent::clone);
    }
    registerAnimation("intro", 1, 10, 100);
    registerAnimation("loop", 1, 10, 100);
  }
  // The live entities made after `after` that carry "ATK": the projectiles.
  std::vector<Entity*> projectiles(uint32_t after) {
    std::vector<Entity*> found;
    for (auto& entity : manager().entities) {
      // Destroyed entities stay in the list until cleanup(), so the marked ones are left out here.
      // The id test drops the creatures, which can carry "ATK" too; it relies on later entities
      // having higher ids.
      if (!entity || entity->id <= after || manager().pendingDestroySet.contains(entity->id)) continue;
      const StatComponent* stats = entity->find<StatComponent>();
      if (stats != nullptr && stats->has(HashString("ATK"))) found.push_back(entity.get());
    }
    return found;
  }
};

TEST_F(Actions, CreateBlockRetriesUntilTheGroundTakesIt) {
  // Defined after the fixture's stone, so its id is 2: "create 2 3,9 2" reads as tile 2 at (3, 9)
  // with amount 2.
  defineTile("tiles.dirt");
  Entity& creature = this->creature({100, 144});
  auto& tree = run(make<CreateBlockNode>("CreateBlockNode.new('c', {tile = 'tiles.dirt', frequency = 500, amount = 2})"), creature);
  EXPECT_EQ(tree.tick(), S::Failure) << "no request";
  // The same numbers in another type: the entry is not converted, so the node finds no request.
  tree.data.setAs(CreateKey, Vector(3, 9));
  EXPECT_EQ(tree.tick(), S::Failure) << "a request of another type";

  tree.data.setAs(CreateKey, TileVector(3, 9));
  lua("ground.answer = false");
  EXPECT_EQ(tree.tick(), S::Running) << "the first attempt is at once";
  EXPECT_EQ(calls(), "create 2 3,9 2");
  // 31 × 16 = 496 ms is 4 ms short of the frequency, so there must still be one call; the next
  // tick reaches 512 ms.
  for (int i = 0; i < 31; ++i) EXPECT_EQ(tree.tick(), S::Running);  // 496 ms
  EXPECT_EQ(calls(), "create 2 3,9 2");
  lua("ground.answer = true");
  EXPECT_EQ(tree.tick(), S::Success) << "500 ms later, asked again";
  EXPECT_EQ(calls(), "create 2 3,9 2; create 2 3,9 2");
  EXPECT_FALSE(tree.data.contains(CreateKey));

  // The tile there is stone, not the dirt asked for, yet it counts as done: the request is dropped
  // without a call.
  tree.data.setAs(CreateKey, TileVector(3, 10));  // the floor is there already
  EXPECT_EQ(tree.tick(), S::Success);
  EXPECT_FALSE(tree.data.contains(CreateKey));
  EXPECT_EQ(calls(), "create 2 3,9 2; create 2 3,9 2");

  // With the method gone there is no answer to read. The node fails and, unlike after a success,
  // leaves the request in place.
  lua("ground.create = nil");
  tree.data.setAs(CreateKey, TileVector(4, 9));
  EXPECT_EQ(tree.tick(), S::Failure) << "no answer";
  EXPECT_TRUE(tree.data.contains(CreateKey));
}

TEST_F(Actions, DestroyBlockDamagesOnlyWhatIsThere) {
  Entity& creature = this->creature({100, 144});
  auto& tree = run(make<DestroyBlockNode>("DestroyBlockNode.new('d', {frequency = 100, amount = 5})"), creature);
  CaptureLog log;
  tree.data.setAs(DestroyKey, TileVector(3, 9));  // empty
  EXPECT_EQ(tree.tick(), S::Success);
  EXPECT_FALSE(tree.data.contains(DestroyKey));
  EXPECT_EQ(calls(), "");
  EXPECT_FALSE(log.mentions("damage tile"));

  // A floor tile. The damage goes out on this very tick, without waiting for the 100 ms frequency.
  tree.data.setAs(DestroyKey, TileVector(3, 10));
  EXPECT_EQ(tree.tick(), S::Success);
  EXPECT_EQ(calls(), "damage 3,10 5");
  EXPECT_TRUE(log.contains("damage tile: 3, 10"));
}

// A stale tile prefab raises the lookup error, which the behaviour system catches and logs: the
// creature's tree fails for the step and the game goes on.
TEST_F(Actions, AStalePrefabIsCaughtAtTheTree) {
  SystemManager::instance().registerSystem(HashString("Behavior"), std::make_unique<BehaviorSystem>(), 0);
  SystemManager::instance().associate(HashString("Behavior"), BehaviorComponent::Cid);
  auto tree = BehaviorTree::make(HashString("builder"));
  // The unknown tile name is accepted by the constructor; it is looked up only when a tick needs
  // the tile.
  tree->root(adoptNode(&make<CreateBlockNode>("CreateBlockNode.new('c', {tile = 'tiles.gone'})")));
  prefab("builder").set(std::make_unique<BehaviorComponent>(tree));
  Entity& creature = *manager().create(HashString("builder"));
  locate(creature);
  BehaviorComponent& behavior = creature.get<BehaviorComponent>();
  behavior.data.setAs(CreateKey, TileVector(3, 9));
  CaptureLog log;
  SystemManager::instance().updateFixed(Step);
  EXPECT_TRUE(log.contains("Behavior of " + toString(creature) + " failed: phmap at(): lookup non-existent key"));
  // The tree is shared with the component, while a node's status is kept in the creature's own
  // data, so the node is asked with that data.
  EXPECT_EQ(tree->getRoot()->status(behavior.data), S::Failure);
  EXPECT_EQ(calls(), "");
}

TEST_F(Actions, FireProjectileAimsAndArms) {
  bolt(true);
  Entity& creature = this->creature({100, 144});  // centre (108, 152)
  // 7 against the prefab's 1, so the later check shows that the shot takes its creature's value.
  creature.get<StatComponent>().stats[HashString("ATK")] = Stat(7, 0);
  creature.get<TransformComponent>().scale.x = -1;
  Entity& target = this->creature({20, 60});      // centre (28, 68)
  const uint32_t before = std::max(creature.id, target.id);
  auto& tree = run(make<FireProjectileNode>("FireProjectileNode.new('f', {prefab = 'bolt', speed = 4, lifetime = 100, "
                                            "offset = Vector.new(8, -4)})"),
                   creature);
  EXPECT_EQ(tree.tick(), S::Failure) << "no target";
  EXPECT_TRUE(projectiles(before).empty());

  tree.data.setAs(TargetKey, BehaviorEntity{target.id});
  EXPECT_EQ(tree.tick(), S::Success);
  const std::vector<Entity*> made = projectiles(before);
  ASSERT_EQ(made.size(), 1u);
  Entity& bolt = *made.front();
  EXPECT_EQ(bolt.get<TransformComponent>().position, (Vector{100, 148})) << "facing left: x - 8, y - 4";
  // The aim runs from the spawn point, not from the creature's centre: (28 - 100, 68 - 148) =
  // (-72, -80), about -132 degrees. At speed 4 that is a velocity near (-2.68, -2.97).
  const float aim = std::atan2(68.0f - 148.0f, 28.0f - 100.0f);
  EXPECT_FLOAT_EQ(bolt.get<TransformComponent>().angle, aim * 57.29578f);
  EXPECT_FLOAT_EQ(bolt.get<PhysicsComponent>().velocity.x, std::cos(aim) * 4);
  EXPECT_FLOAT_EQ(bolt.get<PhysicsComponent>().velocity.y, std::sin(aim) * 4);
  EXPECT_EQ(bolt.get<StatComponent>().get(HashString("ATK"))->get(), 7.0f);
  EXPECT_EQ(bolt.getScript(FireProjectileNode::ProjectileCid).as<binding::Table>().get<uint32_t>("owner"), creature.id);
  // A move is recorded as {id, realm}, so "1 1" means one move, into realm 1.
  EXPECT_EQ(lua("return #World.moves .. ' ' .. World.moves[1][2]"), "1 1") << "moved into the creature's realm";

  // 6 × 16 = 96 ms, just short of the 100 ms lifetime. The tree is not ticked meanwhile, so no
  // second shot is fired.
  for (int i = 0; i < 6; ++i) DelayedCalls::tick(Step);
  EXPECT_FALSE(manager().pendingDestroySet.contains(bolt.id));
  DelayedCalls::tick(Step);  // 112 ms
  EXPECT_TRUE(manager().pendingDestroySet.contains(bolt.id)) << "its lifetime is over";
}

// A projectile that cannot be armed (no projectile component, no "ATK" on the creature) fails the
// tick and is taken out of the world again; no delayed destruction is left behind.
TEST_F(Actions, AFailedShotLeavesNoProjectile) {
  bolt(false);
  Entity& creature = this->creature({100, 144});
  creature.get<StatComponent>().stats[HashString("ATK")] = Stat(7, 0);
  Entity& target = this->creature({20, 60});
  const uint32_t before = std::max(creature.id, target.id);
  auto& tree = run(make<FireProjectileNode>("FireProjectileNode.new('f', {prefab = 'bolt', speed = 4, lifetime = 100})"), creature);
  tree.data.setAs(TargetKey, BehaviorEntity{target.id});
  for (int i = 0; i < 3; ++i) EXPECT_EQ(tree.tick(), S::Failure);
  EXPECT_TRUE(projectiles(before).empty());
  EXPECT_EQ(manager().pendingDestroySet.size(), 3u) << "each failed tick's projectile";
  // The three are removed first: a destruction still waiting for the 100 ms lifetime would then
  // run, within these 1000 ms, for an entity that is gone.
  manager().cleanup();
  DelayedCalls::tick(FrameTime::ms(1000));
}

}  // namespace
}  // namespace torvo::test

#pragma once

#include "../../animation/AnimationHelpers.h"
#include "../../world/TileFixture.h"
#include "../TreeFixture.h"

#include "core/LuaComponent.h"
#include "core/behavior/NodeNursery.h"
#include "core/behavior/leaves/Realm.h"
#include "core/creature/StatComponent.h"
#include "core/effect/AnimationComponent.h"
#include "core/environment/WorldTime.h"
#include "core/physics/PhysicsWorld.h"
#include "core/render/RenderComponent.h"
#include "core/render/TransformComponent.h"
#include "system/animation/AnimationSystem.h"

#include <memory>
#include <optional>
#include <string>

namespace torvo::test {

// Creatures in realm 1 of a scripted `World`: a 40 × 16 tile map with a stone floor at row 10
// (its top at y 160) under a physics world with gravity 0.5, a clock, an empty player list and a
// ground whose "create" and "damage" answer `ground.answer` and record their calls.
class CreatureTest : public TileTest {
protected:
  void SetUp() override {
    TileTest::SetUp();
    stone = defineTile("tiles.stone");
    map = std::make_unique<TileMap>(TileVector(40, 16), 1, 2, 3);
    map->initialize();
    for (int32_t x = 0; x < 40; ++x) map->setFast({x, 10}, stone, 0, 0);
    physics.setTileMap(map.get());
    luaState().set("testPhysics", &physics);
    luaState().set("testMap", map.get());
    luaState().set("testTime", &time);
    lua(R"(
      World = { worlds = {}, moves = {} }
      function World:get(realm) return self.worlds[realm] end
      function World:move(entity, realm) self.moves[#self.moves + 1] = { entity.id, realm } end
      ground = { map = testMap, answer = true, calls = {} }
      function ground:create(id, at, amount, owner)
        self.calls[#self.calls + 1] = 'create ' .. id .. ' ' .. at.x .. ',' .. at.y .. ' ' .. amount
        return self.answer
      end
      function ground:damage(at, amount, owner)
        self.calls[#self.calls + 1] = 'damage ' .. at.x .. ',' .. at.y .. ' ' .. amount
        return self.answer
      end
      realm = { physics = testPhysics, ground = ground, time = testTime, players = {}, playerNear = false }
      function realm:isPlayerWithinRange(at, range) return self.playerNear end
      World.worlds[1] = realm)");
    // The lift outlasts the wind-up (200 ms by default); the landing takes 100 ms.
    for (const char* name : {"move", "idle", "jump_lift", "jump_hang", "jump_fall"}) registerAnimation(name, 1, 10, 400);
    registerAnimation("jump_land", 1, 10, 100);
  }
  void TearDown() override {
    instance.reset();
    lua("World = nil ground = nil realm = nil node = nil location = nil testPhysics = nil testMap = nil "
        "testTime = nil collectgarbage()");
    TileTest::TearDown();
  }

  static std::string lua(const std::string& code) { return runLua(luaState(), code); }

  // A node made through its Lua constructor, e.g. "PathToNode.new('p', {entry = 'x'})".
  template <class Node>
  Node& make(const std::string& constructor) {
    EXPECT_EQ(lua("node = " + constructor + " return node ~= nil"), "true") << constructor;
    return *luaState().get<Node*>("node");
  }

  // The node as the root of a tree of its own, run by the creature.
  TreeInstance& run(BehaviorNode& node, const Entity& owner) {
    auto tree = BehaviorTree::make(HashString("leaf"));
    tree->root(adoptNode(&node));
    instance.emplace(tree);
    instance->data.owner = owner.id;
    return *instance;
  }

  // The script component that names an entity's realm.
  static void locate(Entity& entity, int realm = 1) {
    lua("location = { realm = " + std::to_string(realm) + " }");
    entity.set(std::make_unique<LuaComponent>("Location", realm::LocationCid, LuaComponent::NotSaved,
                                              luaState().get<binding::Table>("location")));
  }

  // A 16 × 16 dynamic body standing with its top left corner at `at`, with animations, "HP" and a
  // location in realm 1, added to the physics world and the animation system.
  Entity& creature(Vector at, float hp = 10, float maxHp = 10) {
    const std::string name = "creature" + std::to_string(++creatures);
    Entity& proto = prefab(name.c_str());
    proto.set(std::make_unique<TransformComponent>());
    proto.set(std::make_unique<RenderComponent>()).bounds = {0, 0, 16, 16};
    proto.set(std::make_unique<AnimationComponent>());
    PhysicsComponent& body = proto.set(std::make_unique<PhysicsComponent>());
    body.body = {0, 0, 16, 16};
    body.type = static_cast<uint8_t>(PhysicsBody::Dynamic);
    body.flags = PhysicsFlags::AWAKE | PhysicsFlags::ENABLED;
    body.restitution = 0.0f;
    body.layer = PhysicsLayers::MONSTER;
    body.filter = PhysicsLayers::GROUND;
    auto stats = std::make_unique<StatComponent>();
    stats->stats[HashString("HP")] = Stat(maxHp, 0, hp);
    proto.set(std::move(stats));
    Entity& entity = *manager().create(proto, 0, at, false);
    entity.get<PhysicsComponent>().body = {at.x, at.y, 16, 16};
    locate(entity);
    physics.add(entity);
    animations.add(entity, entity.get<AnimationComponent>());
    return entity;
  }

  // One fixed step of the game: the tree, then physics, then animations.
  BehaviorStatus step(TreeInstance& tree) {
    const BehaviorStatus status = tree.tick();
    physics.updateFixed();
    animations.update(Step);
    return status;
  }

  static Vector position(const Entity& entity) { return entity.get<TransformComponent>().position; }

  uint8_t stone = 0;
  int creatures = 0;
  std::unique_ptr<TileMap> map;
  PhysicsWorld physics{{0.0f, 0.5f}, {640.0f, 256.0f}};
  WorldTime time;
  AnimationSystem animations;
  std::optional<TreeInstance> instance;
};

}  // namespace torvo::test

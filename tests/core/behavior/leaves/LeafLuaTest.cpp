/*
 * Checks the Lua side of the leaves: that the constructors exist, and how the settings table
 * becomes fields, with defaults for what is absent or of the wrong type. No node is ticked here.
 * `make` keeps the new node in the Lua global `node`, so each node's checks are done before the
 * next one is made.
 */
#include "CreatureFixture.h"

#include "core/behavior/leaves/ActionNodes.h"
#include "core/behavior/leaves/MovementNodes.h"
#include "core/behavior/leaves/TargetNodes.h"

namespace torvo::test {
namespace {

// Needs no creature of its own; the fixture supplies the Lua state and `make`.
class LeafLua : public CreatureTest {};

TEST_F(LeafLua, EveryCreatureLeafHasItsConstructor) {
  const char* made[] = {
      "IsDaytimeNode.new('a')",
      "CanIdleNode.new('a')",
      "PlayAnimationNode.new('a', {})",
      "QueueAnimationNode.new('a', {})",
      "PlaySoundNode.new('a', {})",
      "HealthStateNode.new('a', {})",
      "IsPlayerWithinRangeNode.new('a', {})",
      "IsEntityWithinRangeNode.new('a', {})",
      "IsEntityWithinAreaNode.new('a', {area = Rect.new(0, 0, 1, 1)})",
      "FaceEntityNode.new('a', {})",
      "PathRoamNode.new('a', {})",
      "PathToNode.new('a', {})",
      "PathAwayNode.new('a', {})",
      "MoveToNode.new('a', {acceleration = Vector.new(1, 1), speed = Vector.new(1, 1)})",
      "CreateBlockNode.new('a', {})",
      "DestroyBlockNode.new('a', {})",
      "FindTargetNode.new('a', {})",
      "FindStructureNode.new('a', {})",
      "FireProjectileNode.new('a', {})",
  };
  for (const char* constructor : made) {
    EXPECT_EQ(make<BehaviorNode>(constructor).name, HashString("a")) << constructor;
  }
  // Drops the last node from the global and runs the collector while the test is still active.
  lua("node = nil collectgarbage()");
}

TEST_F(LeafLua, SettingsAndTheirDefaults) {
  auto& move = make<MoveToNode>("MoveToNode.new('m', {acceleration = Vector.new(1, 2), speed = Vector.new(3, 4)})");
  EXPECT_EQ(move.movement, MovementType::None);
  EXPECT_EQ(move.speed, (Vector{3, 4}));
  EXPECT_EQ(move.liftTime, 200u);
  EXPECT_EQ(move.jumpTime, 300u);
  EXPECT_EQ(move.fallIntoHoleChance, 10);
  EXPECT_EQ(move.timeoutResult, BehaviorStatus::Failure);
  EXPECT_EQ(move.animation, HashString("move"));
  // This is the value on a node that has not run; the jumping walker in the movement tests leaves
  // 7 in the same field.
  EXPECT_EQ(move.jumpTiles, -1);
  EXPECT_EQ(move.dataSize(), 56u);

  auto& tuned = make<MoveToNode>("MoveToNode.new('m', {movement = MovementType.Fly, timeout = 2.5, liftTime = 'x', "
                                 "jumpOnly = 1, animation = 'fly', moveSfx = 'event:/buzz'})");
  EXPECT_EQ(tuned.movement, MovementType::Fly);
  // Halves round away from zero: 2.5 gives 3 here and the amount -2.5 below gives -3, where
  // rounding to even would give 2 and -2.
  EXPECT_EQ(tuned.timeout, 3u) << "rounded";
  EXPECT_EQ(tuned.liftTime, 200u) << "not a number: the default";
  EXPECT_FALSE(tuned.jumpOnly) << "not a flag: the default";
  EXPECT_EQ(tuned.animation, HashString("fly"));
  EXPECT_EQ(tuned.moveSfx, "event:/buzz");

  auto& fire = make<FireProjectileNode>("FireProjectileNode.new('f', {prefab = 'bolt', lifetime = 99.5})");
  EXPECT_TRUE(fire.rotateToDestination);
  EXPECT_EQ(fire.lifetime, 100u);
  EXPECT_EQ(fire.offset, (Vector{0, 0}));

  auto& create = make<CreateBlockNode>("CreateBlockNode.new('c', {tile = 'tiles.stone', frequency = 250, amount = -2.5})");
  EXPECT_EQ(create.tile, HashString("tiles.stone"));
  EXPECT_EQ(create.frequency, 250.0f);
  EXPECT_EQ(create.amount, -3);
  EXPECT_EQ(create.dataSize(), 12u);

  auto& structure = make<FindStructureNode>("FindStructureNode.new('s', {})");
  EXPECT_EQ(structure.entry, HashString("structure"));
  // Unlike the rounded settings above, a fractional team is not rounded to 3 but discarded. The
  // string '5' is not converted either, although Lua arithmetic would accept it as a number.
  auto& target = make<FindTargetNode>("FindTargetNode.new('t', {team = 2.5, distance = '5', stickyWeight = 1})");
  EXPECT_EQ(target.team, 0) << "a fraction reads as 0";
  EXPECT_EQ(target.distance, 0.0f) << "only Lua numbers count";
  EXPECT_EQ(target.stickyWeight, 1.0f);
  lua("node = nil collectgarbage()");
}

}  // namespace
}  // namespace torvo::test

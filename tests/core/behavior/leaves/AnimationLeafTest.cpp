/*
 * Checks how the animation and sound leaves act on their owner's components and when they let the
 * tree go on. The nodes start or queue an animation on the creature, but only `animations.update`
 * moves it forward, so the tests alternate or batch tree ticks and 16 ms updates by hand. The last
 * test takes the components away and expects the lookup error to reach the caller.
 */
#include "CreatureFixture.h"

#include "core/animation/Animator.h"
#include "core/behavior/leaves/AnimationNodes.h"

namespace torvo::test {
namespace {

using S = BehaviorStatus;

class AnimationLeaves : public CreatureTest {
protected:
  void SetUp() override {
    CreatureTest::SetUp();
    registerAnimation("attack", 4, 20, 100);  // 400 ms, four frames
  }
  bool playing(Entity& entity, const char* name) { return animator::isCurrentlyPlaying(entity, HashString(name)); }
};

TEST_F(AnimationLeaves, ABlockingAnimationHoldsTheTreeUntilItEnds) {
  Entity& creature = this->creature({100, 144});
  auto& tree = run(make<PlayAnimationNode>("PlayAnimationNode.new('a', {name = 'attack', blocking = true})"), creature);
  int ticks = 0;
  S status = S::Running;
  while (status == S::Running && ticks < 100) {
    // The tick comes before the update, so the 26th tick sees 25 updates, exactly 400 ms, and
    // finds the animation over. The limit of 100 only keeps a node that never finishes from
    // hanging the test.
    status = tree.tick();
    animations.update(Step);
    ++ticks;
  }
  EXPECT_EQ(status, S::Success);
  EXPECT_EQ(ticks, 26) << "400 ms of 16 ms steps: playing through the 25th, over by the 26th";
  EXPECT_FALSE(playing(creature, "attack"));

  // An unknown name plays nothing, so a blocking node is done at once.
  auto& unknown = run(make<PlayAnimationNode>("PlayAnimationNode.new('a', {name = 'nope', blocking = true})"), creature);
  EXPECT_EQ(unknown.tick(), S::Success);
}

TEST_F(AnimationLeaves, RestartStartsOverOnlyWhenAsked) {
  Entity& creature = this->creature({100, 144});
  AnimationComponent& animation = creature.get<AnimationComponent>();
  animator::play(creature, HashString("attack"));
  for (int i = 0; i < 8; ++i) animations.update(Step);  // 128 ms: frame 1
  ASSERT_EQ(animation.frameIndex, 1);
  // Each run() replaces the fixture's one tree instance, so these two nodes share nothing but the
  // creature's animation state.
  EXPECT_EQ(run(make<PlayAnimationNode>("PlayAnimationNode.new('a', {name = 'attack'})"), creature).tick(), S::Success);
  EXPECT_EQ(animation.frameIndex, 1) << "left where it was";
  EXPECT_EQ(run(make<PlayAnimationNode>("PlayAnimationNode.new('a', {name = 'attack', restart = true})"), creature).tick(), S::Success);
  EXPECT_EQ(animation.frameIndex, 0) << "from the first frame";
}

TEST_F(AnimationLeaves, QueueingSucceedsAtOnce) {
  Entity& creature = this->creature({100, 144});
  animator::play(creature, HashString("attack"));
  EXPECT_EQ(run(make<QueueAnimationNode>("QueueAnimationNode.new('q', {name = 'idle', loop = true})"), creature).tick(), S::Success);
  EXPECT_TRUE(playing(creature, "attack"));
  // 26 × 16 = 416 ms, past the 400 ms of the attack, so the queued animation has taken over.
  for (int i = 0; i < 26; ++i) animations.update(Step);
  EXPECT_TRUE(playing(creature, "idle")) << "after the attack";
}

TEST_F(AnimationLeaves, TheOwnerMustHaveTheComponents) {
  Entity& creature = this->creature({100, 144});
  EXPECT_EQ(run(make<PlaySoundNode>("PlaySoundNode.new('s', {sound = 'event:/none'})"), creature).tick(), S::Success);
  creature.components.erase(AnimationComponent::Cid);
  creature.components.erase(TransformComponent::Cid);
  for (const char* constructor : {"PlayAnimationNode.new('a', {name = 'attack'})", "QueueAnimationNode.new('q', {name = 'attack'})",
                                  "PlaySoundNode.new('s', {sound = 'event:/none'})"}) {
    // The tree is ticked directly, with no BehaviorSystem around it to catch the exception. The
    // base type lets one loop cover three kinds of node.
    auto& tree = run(make<BehaviorNode>(constructor), creature);
    try {
      tree.tick();
      ADD_FAILURE() << constructor << " did not raise";
    } catch (const std::exception& error) {
      EXPECT_STREQ(error.what(), "phmap at(): lookup non-existent key") << constructor;
    }
  }
}

}  // namespace
}  // namespace torvo::test

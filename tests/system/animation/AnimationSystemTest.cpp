/*
 * Tests how AnimationSystem steps an entity through its frames and how AttachmentSystem makes an
 * attached child follow its parent. The first fixture builds an animated entity and records the
 * names of finished animations; the second extends it with a hat entity attached to the first.
 * Tests call the updates by hand with chosen times, so frame indices, left-over times and atlas
 * ids can be checked exactly. Animations are registered with a name, a frame count, a first atlas
 * id and, where timing matters, a frame duration in milliseconds.
 */
#include "core/EntityFixture.h"
#include "core/animation/AnimationHelpers.h"

#include "core/animation/Animator.h"
#include "core/effect/AnimationComponent.h"
#include "core/effect/AttachmentComponent.h"
#include "core/image/Atlases.h"
#include "core/render/RenderComponent.h"
#include "core/render/TransformComponent.h"
#include "system/animation/AnimationSystem.h"
#include "system/animation/AttachmentSystem.h"

#include <vector>

namespace torvo::test {
namespace {

class AnimationStepping : public EntityTest {
protected:
  void SetUp() override {
    EntityTest::SetUp();
    Entity& proto = prefab("sprite");
    proto.set(std::make_unique<RenderComponent>());
    proto.set(std::make_unique<TransformComponent>());
    proto.set(std::make_unique<AnimationComponent>());
    entity = manager().create(proto, 0, {}, false);
    system.add(*entity, anim());
    anim().onFinished.listen([this](HashedString name) {
      finished.emplace_back(name.str());
      return true;
    });
  }
  AnimationComponent& anim() { return entity->get<AnimationComponent>(); }
  uint16_t atlas() { return entity->get<RenderComponent>().atlas; }
  // Makes separate updates instead of one long one. The difference matters because an update
  // advances by one frame at most.
  void step(uint32_t ms, int times = 1) {
    for (int i = 0; i < times; ++i) system.update(FrameTime::ms(ms));
  }

  AnimationSystem system;
  Entity* entity = nullptr;
  // In order of finishing and not cleared within a test, so the size checks count everything since
  // SetUp.
  std::vector<std::string> finished;
};

TEST_F(AnimationStepping, AFramePassesOncePerItsDuration) {
  registerAnimation("step.three", 3, 10, 100);
  animator::play(*entity, HashString("step.three"));
  // Six steps make 96 ms, just short of the frame's 100. The seventh reaches 112 and leaves 12 ms
  // in the next frame.
  step(16, 6);
  EXPECT_EQ(anim().frameIndex, 0);
  step(16);  // 112 ms
  EXPECT_EQ(anim().frameIndex, 1);
  EXPECT_FLOAT_EQ(anim().frameTime, 12);
  EXPECT_FLOAT_EQ(anim().playTime, 112);
  EXPECT_EQ(atlas(), 11);
  // The 12 ms left over and these 250 make 262. One advance takes 100 and leaves 162, although
  // that would cover another frame.
  step(250);  // one frame at most; the rest carries over
  EXPECT_EQ(anim().frameIndex, 2);
  EXPECT_FLOAT_EQ(anim().frameTime, 162);
  EXPECT_EQ(atlas(), 12);

  // Game time of 250 ms frames in 16 ms fixed steps: one advance per 250 ms.
  registerAnimation("step.slow", 4, 40, 250);
  animator::play(*entity, HashString("step.slow"), true);
  std::vector<int> advancedAt;
  uint8_t last = 0;
  // Step 16 is the first to pass 250 ms, at 256, and carries 6 over. Later advances come at the
  // first multiple of 16 past 500, 750 and 1000; dropping the remainders would put them at 256,
  // 512, 768 and 1024.
  for (int i = 1; i <= 63; ++i) {
    step(16);
    if (anim().frameIndex != last) advancedAt.push_back(i * 16);
    last = anim().frameIndex;
  }
  EXPECT_EQ(advancedAt, (std::vector<int>{256, 512, 752, 1008}));  // the remainders carry over; 1008 wraps
}

TEST_F(AnimationStepping, EndsLoopsAndQueues) {
  const uint32_t once = registerAnimation("step.once", 2, 20, 50);
  animator::play(*entity, HashString("step.once"));
  // The first step moves to frame 1, the second ends the animation, and the third finds nothing
  // playing and must not report a second finish.
  step(50, 3);
  EXPECT_EQ(finished, (std::vector<std::string>{"step.once"}));
  EXPECT_EQ(anim().handle, animation::None);
  EXPECT_EQ(anim().previous, once);
  EXPECT_EQ(atlas(), 21);  // keeps showing the last frame
  step(50, 3);
  EXPECT_EQ(finished.size(), 1u);

  // A looping animation of one frame ends like one that does not loop.
  registerAnimation("step.single", 1, 30, 50);
  animator::play(*entity, HashString("step.single"), true);
  step(50);
  EXPECT_EQ(finished.back(), "step.single");
  EXPECT_FALSE(anim().isPlaying());

  // Two frames looping: back to frame 0, the remainder dropped, no finish.
  animator::play(*entity, HashString("step.once"), true);
  step(50);
  // Frame 1 lasts 50 ms, so this step overshoots by 20. The expected frame time of 0 shows that
  // the wrap does not carry them over.
  step(70);
  EXPECT_EQ(anim().frameIndex, 0);
  EXPECT_EQ(anim().frameTime, 0);
  EXPECT_EQ(atlas(), 20);
  EXPECT_EQ(finished.size(), 2u);

  // The end of the current animation starts the queued ones in order.
  const uint32_t single = animation::find(HashString("step.single"));
  animator::play(*entity, HashString("step.once"));
  animator::queue(*entity, HashString("step.single"), true);
  animator::queue(*entity, HashString("step.once"));
  // Two frames of 50 ms end the first animation, and the same update starts the queued one, with
  // the loop flag given to queue.
  step(50, 2);
  EXPECT_EQ(finished.back(), "step.once");
  EXPECT_EQ(anim().handle, single);
  EXPECT_TRUE(anim().loop);
  EXPECT_EQ(anim().frameIndex, 0);
  EXPECT_EQ(atlas(), 30);
  // Looping is set here, yet a single frame still ends, which lets the second queued animation
  // start without its own loop flag.
  step(50);
  EXPECT_EQ(finished.back(), "step.single");
  EXPECT_EQ(anim().handle, once);
  EXPECT_FALSE(anim().loop);
  // Two finishes from the earlier parts and two from the queue.
  EXPECT_EQ(finished.size(), 4u);
}

TEST_F(AnimationStepping, AListenerThatPlaysTheNextAnimationKeepsIt) {
  registerAnimation("step.attack", 1, 50, 50);
  const uint32_t rest = registerAnimation("step.rest", 2, 60, 50);
  anim().onFinished.listen([this](HashedString name) {
    // Plays from inside the finish notification. If the system cleared the handle after telling
    // its listeners, the new animation would be lost.
    if (name == HashString("step.attack")) animator::play(*entity, HashString("step.rest"), true);
    return true;
  });
  animator::play(*entity, HashString("step.attack"));
  step(50);
  EXPECT_EQ(anim().handle, rest);
  EXPECT_EQ(atlas(), 60);
}

class Attachments : public AnimationStepping {
protected:
  void SetUp() override {
    // The parent has to exist before a child can be attached to it.
    AnimationStepping::SetUp();
    Entity& proto = prefab("hat");
    proto.set(std::make_unique<RenderComponent>());
    proto.set(std::make_unique<TransformComponent>());
    proto.set(std::make_unique<AnimationComponent>());
    child = manager().create(proto, 0, {}, false);
    // "hat" takes the place of the part before the dot in the parent's animation name, so
    // player.walk leads to hat.walk. "neck" names the joint that both regions need for placing.
    // The child is not added to the animation system, so its animation changes only through the
    // attachment update.
    entity->set(std::make_unique<AttachmentComponent>())
        .attach(HashString("head"), child->id, "hat", HashString("neck"));
    attachments.add(*entity, entity->get<AttachmentComponent>());
  }
  AnimationComponent& childAnim() { return child->get<AnimationComponent>(); }
  uint16_t childAtlas() { return child->get<RenderComponent>().atlas; }
  AttachmentPoint& point() { return entity->get<AttachmentComponent>().attachments.front(); }

  // A region with the joint at (x, y).
  static uint16_t region(const char* key, float x, float y) {
    const uint16_t id = atlases::get(HashString(key));
    atlases::getRegion(id).metas[HashString("neck")] = AtlasMeta{{x, y, 1, 1}, {}, {}};
    return id;
  }

  AttachmentSystem attachments;
  Entity* child = nullptr;
};

TEST_F(Attachments, ChildPlaysTheParentsCounterpartFromItsFrame) {
  registerAnimation("player.walk", 4, 200);
  const uint32_t hatWalk = registerAnimation("hat.walk", 4, 300);
  animator::play(*entity, HashString("player.walk"), true);
  // Puts the parent in the middle of its animation by hand. The child has to take over these
  // values instead of starting at frame 0, and so shows atlas 300 + 2.
  anim().frameIndex = 2;
  anim().frameTime = 33;
  anim().playTime = 233;
  entity->get<RenderComponent>().atlas = 202;
  attachments.update(FrameTime::ms(16));
  EXPECT_EQ(childAnim().handle, hatWalk);
  EXPECT_EQ(childAnim().frameIndex, 2);
  EXPECT_EQ(childAnim().frameTime, 33);
  EXPECT_EQ(childAnim().playTime, 233);
  EXPECT_TRUE(childAnim().loop);
  EXPECT_EQ(childAtlas(), 302);
  EXPECT_EQ(point().atlas, 202);

  // Without a counterpart the child keeps its animation, and the point tries again later. The
  // registry only grows: the role is one no earlier run of this case in the process registered.
  const std::string jump = "jump" + std::to_string(animation::count());
  registerAnimation("player." + jump, 2, 210);
  animator::play(*entity, HashString("player." + jump));
  attachments.update(FrameTime::ms(16));
  EXPECT_EQ(childAnim().handle, hatWalk);
  // Still the atlas of the last successful match, although the parent has moved on. Once the hat's
  // animation is registered, the next update finds it.
  EXPECT_EQ(point().atlas, 202);
  const uint32_t hatJump = registerAnimation("hat." + jump, 2, 310);
  attachments.update(FrameTime::ms(16));
  EXPECT_EQ(childAnim().handle, hatJump);
}

TEST_F(Attachments, NamesWithoutADotNeverSynchroniseAndShortChildrenHide) {
  registerAnimation("dotless", 2, 200);
  // Named exactly like the attachment's prefix, so a parent name without a dot must not be matched
  // to it by accident.
  registerAnimation("hat", 2, 300);
  animator::play(*entity, HashString("dotless"));
  attachments.update(FrameTime::ms(16));
  EXPECT_EQ(childAnim().handle, animation::None);

  registerAnimation("player.dance", 8, 220);
  registerAnimation("hat.dance", 3, 320);
  animator::play(*entity, HashString("player.dance"));
  // The hat's animation has frames 0 to 2 only, so there is none to show for frame 5 and the
  // child's atlas becomes None.
  anim().frameIndex = 5;
  entity->get<RenderComponent>().atlas = 225;
  // A position that serves as a marker: if the update placed the hidden child, it would change.
  child->get<TransformComponent>().position = {-1, -1};
  attachments.update(FrameTime::ms(16));
  EXPECT_EQ(childAtlas(), atlases::None);
  EXPECT_EQ(childAnim().handle, animation::None);
  EXPECT_EQ(child->get<TransformComponent>().position, (Vector{-1, -1}));  // not placed
}

TEST_F(Attachments, ChildSitsWithItsJointOnTheParentsJoint) {
  // Without synchronising, the update leaves the regions set by hand below in place.
  point().sync = false;
  auto& pt = entity->get<TransformComponent>();
  pt.position = {100, 50};
  pt.origin = {8, 8};
  pt.scale = {2, 3};
  child->get<TransformComponent>().angle = 45;
  entity->get<RenderComponent>().atlas = region("attach.body", 10, 4);
  child->get<RenderComponent>().atlas = region("attach.hat", 3, 7);
  attachments.update(FrameTime::ms(16));
  const auto& ct = child->get<TransformComponent>();
  EXPECT_EQ(ct.origin, (Vector{3, 7}));
  // The parent's joint lies (10 - 8, 4 - 8) = (2, -4) from its origin. Scaled by (2, 3) that is
  // (4, -12), and added to (100, 50) it gives (104, 38). The child's origin is its own joint, so
  // the two joints meet there.
  EXPECT_EQ(ct.position, (Vector{104, 38}));
  EXPECT_EQ(ct.scale, (Vector{2, 3}));
  // Position, origin and scale follow the parent, but the child keeps its own angle.
  EXPECT_EQ(ct.angle, 45);

  // A region without the joint, or a point whose entity is gone, places nothing.
  child->get<RenderComponent>().atlas = atlases::get(HashString("attach.plain"));
  child->get<TransformComponent>().position = {};
  attachments.update(FrameTime::ms(16));
  // ct is a reference to the child's component, so it shows the position reset above and would
  // show any new placement.
  EXPECT_EQ(ct.position, (Vector{0, 0}));
  point().entityID = 12345;
  // No check follows; the test asks only that the update gets past a point whose entity does not
  // exist.
  attachments.update(FrameTime::ms(16));
}

}  // namespace
}  // namespace torvo::test

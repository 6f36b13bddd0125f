/*
 * Drives BehaviorSystem through the SystemManager with a one-leaf tree that takes one hit point
 * per tick, so the hit points left tell how often a creature was ticked. Creatures come from one
 * prefab and differ in whether they have stats, which decides if the leaf succeeds or throws.
 * updateFixed() ticks the behaviours, while update() starts a new frame, which matters for how
 * often a failure is logged.
 */
#include "core/EntityFixture.h"

#include "base/LuaState.h"
#include "core/behavior/ComponentStateNodes.h"
#include "core/behavior/LeafSettings.h"
#include "core/creature/BehaviorComponent.h"
#include "core/creature/StatComponent.h"
#include "support/CaptureLog.h"
#include "system/behavior/BehaviorSystem.h"

namespace torvo::test {
namespace {

const FrameTime Step(16000u);

class Behaviors : public EntityTest {
protected:
  void SetUp() override {
    EntityTest::SetUp();
    systems().registerSystem(HashString("Behavior"), std::make_unique<BehaviorSystem>(), 0);
    systems().associate(HashString("Behavior"), BehaviorComponent::Cid);
    // Every tick takes one hit point.
    binding::Table settings = luaState().run("return {name = 'HP', amount = -1}").get<binding::Table>();
    auto tree = BehaviorTree::make(HashString("bleed"));
    tree->root(std::make_unique<StatChangeStateNode>(HashString("bleed"), LeafSettings(settings)));
    Entity& proto = prefab("creature");
    proto.set(std::make_unique<BehaviorComponent>(tree));
  }

  static SystemManager& systems() { return SystemManager::instance(); }

  Entity& creature(bool withStats) {
    Entity* entity = manager().create(HashString("creature"));
    if (withStats) {
      auto stats = std::make_unique<StatComponent>();
      stats->stats[HashString("HP")] = Stat(100, 0, 100);
      entity->set(std::move(stats));
    }
    return *entity;
  }
  // Only for creatures made with stats; the lookup result is used without a null check.
  static float hp(Entity& entity) { return entity.get<StatComponent>().get(HashString("HP"))->getCurrent(); }
};

TEST_F(Behaviors, ActiveCreaturesTickOncePerFixedStep) {
  Entity& a = creature(true);
  Entity& b = creature(true);
  b.get<BehaviorComponent>().active = false;
  // Three steps take 100 down to 97; the inactive creature keeps its 100.
  for (int i = 0; i < 3; ++i) systems().updateFixed(Step);
  EXPECT_EQ(hp(a), 97.0f);
  EXPECT_EQ(hp(b), 100.0f);
}

TEST_F(Behaviors, ALeafThatThrowsFailsOnlyItsCreature) {
  Entity& broken = creature(false);  // its leaf needs stats it does not have
  Entity& healthy = creature(true);
  const std::string line = "Behavior of " + toString(broken) + " failed: phmap at(): lookup non-existent key";
  CaptureLog log;
  // Two frames of four steps are eight ticks, so the healthy creature ends at 92. The broken one
  // fails in all eight, yet is logged once in each frame.
  for (int frame = 0; frame < 2; ++frame) {
    systems().update(Step);
    for (int i = 0; i < 4; ++i) systems().updateFixed(Step);
  }
  EXPECT_EQ(hp(healthy), 92.0f);
  EXPECT_EQ(log.count(line), 2u);  // once per creature and frame
  EXPECT_EQ(broken.get<BehaviorComponent>().tree->getRoot()->status(broken.get<BehaviorComponent>().data),
            BehaviorStatus::Failure);

  // A listed entity that lost its behaviour is reported the same way.
  broken.components.erase(BehaviorComponent::Cid);
  // A new frame allows the failure to be logged again, which gives the third line; the single step
  // takes 92 to 91.
  systems().update(Step);
  systems().updateFixed(Step);
  EXPECT_EQ(hp(healthy), 91.0f);
  EXPECT_EQ(log.count(line), 3u);
}

}  // namespace
}  // namespace torvo::test

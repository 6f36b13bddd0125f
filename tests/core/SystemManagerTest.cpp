/*
 * Steps the shared SystemManager with systems that count their calls, and checks when a system
 * runs, which entities it lists and what happens when its name is registered again. The helper
 * registered() gives ownership to the manager and returns a reference, through which the tests
 * read counters and entity lists. That reference is valid until the same name is registered anew.
 */
#include "EntityFixture.h"

#include "support/CaptureLog.h"

namespace torvo::test {
namespace {

class CountingSystem : public EntitySystem {
public:
  explicit CountingSystem(int* destroyed = nullptr) : destroyed_(destroyed) {}
  ~CountingSystem() override {
    // The destructor writes through the pointer, so the counter has to outlive the system; null
    // turns the counting off.
    if (destroyed_) ++*destroyed_;
  }
  void update(FrameTime) override { ++updates; }
  void updateFixed(FrameTime) override { ++fixedUpdates; }
  int updates = 0;
  int fixedUpdates = 0;

private:
  int* destroyed_;
};

SystemManager& systems() { return SystemManager::instance(); }

template <class T = CountingSystem>
T& registered(const char* name, uint32_t interval = 0, int* destroyed = nullptr) {
  auto system = std::make_unique<T>(destroyed);
  // Taken before the move, which leaves the unique_ptr null while the object stays at its address.
  T& result = *system;
  systems().registerSystem(HashString(name), std::move(system), interval);
  return result;
}

TEST_F(EntityTest, IntervalIsAStartDelay) {
  CountingSystem& delayed = registered("Delayed", 100);
  CountingSystem& immediate = registered("Immediate", 0);
  std::vector<int> runs;
  for (int call = 1; call <= 9; ++call) {
    systems().update(FrameTime(16000));
    runs.push_back(delayed.updates);
  }
  // A step of 16000 counts as 16 against the interval of 100: six calls make 96, and the seventh
  // makes 112 and runs. After that the system runs on every call, so the interval does not repeat.
  EXPECT_EQ(runs, (std::vector<int>{0, 0, 0, 0, 0, 0, 1, 2, 3}));
  EXPECT_EQ(immediate.updates, 9);

  // Fixed and variable steps count down the same timer.
  CountingSystem& shared = registered("Shared", 30);
  // The fixed step brings the delay of 30 down to 14 without running. The variable step then uses
  // up the rest, so update is the one that gets called.
  systems().updateFixed(FrameTime(16000));
  systems().update(FrameTime(16000));
  EXPECT_EQ(shared.updates, 1);
  EXPECT_EQ(shared.fixedUpdates, 0);
}

TEST_F(EntityTest, ReRegisteringDestroysTheOldSystem) {
  int destroyed = 0;
  CountingSystem& first = registered("Animation", 0, &destroyed);
  Entity& entity = plain();
  first.entities.push_back(entity.id);
  // From here on first refers to a destroyed object and must not be touched.
  CountingSystem& second = registered("Animation");
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(systems().getSystem(HashString("Animation")), &second);
  EXPECT_TRUE(second.entities.empty());
  EXPECT_EQ(systems().getSystem(HashString("Missing")), nullptr);
  EXPECT_EQ(systems().systems.size(), 1u);
}

TEST_F(EntityTest, TwoComponentsOfOneSystemListTheEntityTwice) {
  CountingSystem& system = registered("Both");
  systems().associate(HashString("Both"), StatsComponent::Cid);
  systems().associate(HashString("Both"), HookComponent::Cid);
  // No system of this name is registered, and adding an entity with such a component must still
  // work.
  systems().associate(HashString("Nowhere"), LoneComponent::Cid);
  Entity entity(7);
  entity.set(std::make_unique<StatsComponent>());
  entity.set(std::make_unique<HookComponent>());
  entity.set(std::make_unique<LoneComponent>());
  systems().add(entity);
  EXPECT_EQ(system.entities, (std::vector<uint32_t>{7, 7}));
  // One remove takes out both entries of the entity.
  systems().remove(entity);
  EXPECT_TRUE(system.entities.empty());

  // The last association of an id wins.
  CountingSystem& other = registered("Other");
  systems().associate(HashString("Other"), StatsComponent::Cid);
  // This adds a single component, so the entity is listed once, and under the system its id is now
  // associated with.
  systems().addComponent(entity, entity.get<StatsComponent>());
  EXPECT_EQ(other.entities, std::vector<uint32_t>{7});
  EXPECT_TRUE(system.entities.empty());
}

// A system whose step replaces systems, as a scene switch started from a script's update does.
class Replacing : public CountingSystem {
public:
  explicit Replacing(int* destroyed) : CountingSystem(destroyed) {}
  void update(FrameTime frameTime) override {
    CountingSystem::update(frameTime);
    // This replaces the very system whose update is running, so the manager must not destroy it
    // before the call returns.
    systems().registerSystem(HashString("Replacing"), std::make_unique<CountingSystem>(), 0);
    systems().registerSystem(HashString("Fresh"), std::make_unique<CountingSystem>(), 0);
    systems().registerSystem(HashString("Victim"), std::make_unique<CountingSystem>(), 0);
  }
};

TEST_F(EntityTest, ASystemMayReplaceSystemsWhileBeingStepped) {
  int destroyed = 0;
  systems().registerSystem(HashString("Replacing"), std::make_unique<Replacing>(&destroyed), 0);
  registered("Victim");
  systems().update(FrameTime(16000));
  EXPECT_EQ(destroyed, 1);  // kept alive until the step ended
  EXPECT_EQ(systems().systems.size(), 3u);
  systems().update(FrameTime(16000));
  // Fresh was added during the first step and not run in it, so its single update comes from the
  // second step. By then the replaced system is a plain counter and registers nothing more.
  EXPECT_EQ(static_cast<CountingSystem*>(systems().getSystem(HashString("Fresh")))->updates, 1);
}

}  // namespace
}  // namespace torvo::test

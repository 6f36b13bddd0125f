#include "../../core/EntityFixture.h"

#include "base/LuaState.h"
#include "base/stream/DataStream.h"
#include "core/LuaComponent.h"
#include "core/plant/PlantComponent.h"
#include "core/render/RenderComponent.h"
#include "core/render/TransformComponent.h"
#include "support/CaptureLog.h"
#include "support/LuaRun.h"
#include "system/plant/PlantSystem.h"

#include <string>
#include <vector>

namespace torvo::test {
namespace {

const FrameTime Step(16000u);

// Plants harvested against stub GameEvents and architect tables that note every call in `calls`.
class PlantSystems : public EntityTest {
protected:
  void SetUp() override {
    EntityTest::SetUp();
    lua("calls = {} "
        "GameEvents = {plantHarvested = {invoke = function(self, entity) calls[#calls + 1] = 'notice ' .. entity.id end}} "
        "architect = {dropLoot = function(self, realm, at, loot) "
        "calls[#calls + 1] = 'drop ' .. realm .. ' ' .. at.x .. ',' .. at.y .. ' ' .. loot end}");
  }
  void TearDown() override {
    lua("GameEvents = nil architect = nil calls = nil sys = nil p = nil e = nil heard = nil");
    EntityTest::TearDown();
  }
  static std::string lua(const std::string& code) { return runLua(luaState(), code); }
  static std::string calls() { return lua("return table.concat(calls, '; ')"); }

  static PlantStagePtr stage(const char* key, int16_t next, int16_t revives = 0, std::vector<PlantHarvest> rules = {}) {
    return std::make_shared<PlantStage>(key, next, revives, std::move(rules));
  }
  static PlantHarvest rule(PlantHarvestTypes type, int16_t to, const char* loot = "") {
    PlantHarvest harvest;
    harvest.type = type;
    harvest.stage = to;
    harvest.loot = loot;
    return harvest;
  }

  // A live plant at (40, 80) in realm 2.6 (a location component), dropping at +(0, -8).
  Entity& plant(std::vector<PlantStagePtr> stages, int16_t index = 0) {
    Entity& entity = plain();
    entity.set(std::make_unique<RenderComponent>());
    entity.set(std::make_unique<TransformComponent>()).position = {40, 80};
    lua("location = {realm = 2.6}");
    entity.set(std::make_unique<LuaComponent>("location", hash_str32("location"), LuaComponent::NotSaved,
                                              luaState().get<binding::Table>("location")));
    lua("location = nil");
    auto& component = entity.set(std::make_unique<PlantComponent>());
    component.stages = std::move(stages);
    component.stageIndex = index;
    component.dropPosition = {0, -8};
    component.create(entity);
    return entity;
  }

  bool harvest(Entity& entity, PlantHarvestTypes type, FluidType fluid = FluidType::None) {
    return system().harvest(&entity, entity.get<PlantComponent>(), type, fluid);
  }

  PlantSystem& system() {
    if (!system_) system_ = PlantSystem::fromGlobals(luaState().lua());
    return *system_;
  }

  std::unique_ptr<PlantSystem> system_;
};

TEST_F(PlantSystems, HarvestPaths) {
  // A nil entity: nothing, even with a matching rule.
  Entity& bush = plant({stage("bush", -1, 0, {rule(PlantHarvestTypes::Manual, -1, "berry")})});
  EXPECT_FALSE(system().harvest(nullptr, bush.get<PlantComponent>(), PlantHarvestTypes::Manual, FluidType::None));
  luaState().set("p", &bush.get<PlantComponent>());
  EXPECT_EQ(lua("sys = PlantSystem.new() return sys:harvest(nil, p, PlantHarvestTypes.Manual, 0)"), "false");
  EXPECT_EQ(calls(), "");
  EXPECT_TRUE(manager().getDestroyed().empty());

  // Kept as it stands: no rule for the tool or fluid removes the plant, with no calls.
  EXPECT_TRUE(harvest(bush, PlantHarvestTypes::Sawblade));
  EXPECT_EQ(calls(), "");
  EXPECT_TRUE(manager().getDestroyed() == std::vector<uint32_t>{bush.id});

  // The notice, then the loot at the position plus the drop offset in the rounded realm.
  Entity& berries = plant({stage("bush", -1, 0, {rule(PlantHarvestTypes::Manual, -1, "berry")})});
  EXPECT_TRUE(harvest(berries, PlantHarvestTypes::Manual));
  EXPECT_EQ(calls(), "notice " + std::to_string(berries.id) + "; drop 3 40,72 berry");

  // A listener of onHarvest takes the place of the loot drop.
  lua("calls = {}");
  Entity& heard = plant({stage("bush", -1, 0, {rule(PlantHarvestTypes::Manual, -1, "berry")})});
  luaState().set("p", &heard.get<PlantComponent>());
  lua("heard = '' p.onHarvest:listen(function(id, stage, rule) heard = id .. ' ' .. stage.atlasKey .. ' ' .. rule.loot return true end)");
  EXPECT_TRUE(harvest(heard, PlantHarvestTypes::Manual));
  EXPECT_EQ(calls(), "notice " + std::to_string(heard.id));
  EXPECT_EQ(lua("return heard"), std::to_string(heard.id) + " bush berry");

  // An empty loot drops nothing.
  lua("calls = {}");
  Entity& bare = plant({stage("bush", -1, 0, {rule(PlantHarvestTypes::Manual, -1)})});
  EXPECT_TRUE(harvest(bare, PlantHarvestTypes::Manual));
  EXPECT_EQ(calls(), "notice " + std::to_string(bare.id));
}

TEST_F(PlantSystems, RegrowthAndRevives) {
  const auto ripe = [&] { return stage("ripe", -1, 1, {rule(PlantHarvestTypes::Manual, 1)}); };
  // The target stage counts no revives: the plant regrows whatever its counter.
  Entity& free = plant({ripe(), stage("cut", -1, 0)});
  free.get<PlantComponent>().revives = -4;
  EXPECT_FALSE(harvest(free, PlantHarvestTypes::Manual));
  EXPECT_EQ(free.get<PlantComponent>().stageIndex, 1);

  // The target stage counts revives: none left removes the plant.
  Entity& spent = plant({ripe(), stage("cut", -1, 1)});
  EXPECT_TRUE(harvest(spent, PlantHarvestTypes::Manual));

  // Two left: it regrows, and leaving "ripe" (which counts revives) spends one.
  Entity& lively = plant({ripe(), stage("cut", -1, 1)});
  lively.get<PlantComponent>().revives = 2;
  EXPECT_FALSE(harvest(lively, PlantHarvestTypes::Manual));
  EXPECT_EQ(lively.get<PlantComponent>().stageIndex, 1);
  EXPECT_EQ(lively.get<PlantComponent>().revives, 1);

  // A rule that leads to a stage the plant lacks removes it, with a log line.
  CaptureLog log;
  Entity& broken = plant({stage("ripe", -1, 0, {rule(PlantHarvestTypes::Manual, 5)})});
  EXPECT_TRUE(harvest(broken, PlantHarvestTypes::Manual));
  EXPECT_TRUE(log.mentions("the rule leads to stage 5 of 1; the plant is removed"));
}

TEST_F(PlantSystems, AddUpdateAndRemove) {
  auto timer = std::make_shared<PlantStageTimer>("bud", IntRange{160, 161}, 1, 0, std::vector<PlantHarvest>{});
  Entity& entity = plant({timer, stage("bloom", -1)});
  PlantSystem& plants = system();
  plants.add(entity);
  plants.add(entity);  // twice: updated twice per call
  EXPECT_EQ(entity.get<RenderComponent>().atlas, timer->atlas);
  EXPECT_EQ(plants.plants.size(), 2u);
  for (int i = 0; i < 4; ++i) plants.update(Step);
  EXPECT_EQ(timer->timer->remaining(), 160.0f - 8 * 16.0f);
  plants.remove(entity);
  EXPECT_EQ(plants.plants.size(), 1u);
  plants.update(Step);
  plants.update(Step);
  EXPECT_EQ(entity.get<PlantComponent>().stageIndex, 1);

  Entity& bare = plain();
  luaState().set("e", &bare);
  lua("sys = PlantSystem.new()");
  EXPECT_TRUE(lua("sys:add(e)").starts_with("error: phmap at(): lookup non-existent key"));
}

// Loading a record changes the stage and growth rate of a plant the system already walks, without
// an enter: the next update counts the loaded stage's timer at the loaded rate.
TEST_F(PlantSystems, AListedPlantFollowsALoadedRecord) {
  const auto stages = [] {
    return std::vector<PlantStagePtr>{
        std::make_shared<PlantStageTimer>("a", IntRange{1000, 1001}, 1, 0, std::vector<PlantHarvest>{}),
        std::make_shared<PlantStageTimer>("b", IntRange{1000, 1001}, 0, 0, std::vector<PlantHarvest>{})};
  };
  Entity& saved = plant(stages(), 1);
  auto& source = saved.get<PlantComponent>();
  source.growthRate = 2.0f;
  static_cast<PlantStageTimer&>(*source.stages[1]).timer->reset(100);
  WriteStream record;
  source.serialize(record);

  Entity& listed = plant(stages());
  auto& target = listed.get<PlantComponent>();
  PlantSystem& plants = system();
  plants.add(listed);
  plants.update(Step);
  const Timer& first = *static_cast<PlantStageTimer&>(*target.stages[0]).timer;
  const float before = first.remaining();
  ReadStream in(record.data(), record.size());
  target.deserialize(in);
  plants.update(Step);
  EXPECT_EQ(static_cast<PlantStageTimer&>(*target.stages[1]).timer->remaining(), 100.0f - 2 * 16.0f);
  EXPECT_EQ(first.remaining(), before);
}

// A listener of the first plant's stage change writes the way on of a plant further down the list,
// whose timer runs out in the same update: that plant goes the new way, though the system had
// already looked at it.
TEST_F(PlantSystems, AWayOnWrittenDuringTheWalkIsFollowed) {
  const auto bud = [] { return std::make_shared<PlantStageTimer>("bud", IntRange{32, 33}, 1, 0, std::vector<PlantHarvest>{}); };
  Entity& first = plant({bud(), stage("ripe", -1, 0, {rule(PlantHarvestTypes::Manual, -1)})});
  Entity& later = plant({bud(), stage("leaf", -1), stage("flower", -1)});
  PlantSystem& plants = system();
  plants.add(first);
  plants.add(later);
  luaState().set("p", &later.get<PlantComponent>());
  first.get<PlantComponent>().onHarvestable.listen([](uint32_t, const PlantStagePtr&) {
    return lua("p.stage.nextStage = 2").empty();
  });
  plants.update(Step);
  plants.update(Step);
  EXPECT_EQ(first.get<PlantComponent>().stageIndex, 1);
  EXPECT_EQ(later.get<PlantComponent>().stageIndex, 2);
}

// A script keeps a listed plant's stage list from before an update and changes it after: the
// plant grows by the list as it is now. The old timer stage is gone (its countdown may already be
// a new stage's) or held by the script only; either way it no longer drives the plant.
TEST_F(PlantSystems, ChangesThroughAKeptStageListAreFollowed) {
  struct Case {
    const char* name;
    int16_t budNext;   // the way on of the plant's first stage, a timer of 160 ms
    const char* edit;  // run after one update, with `kept` the list read before it
    const char* after;  // stage index, its region name and the timer of `other` 20 updates later
  };
  const Case cases[] = {
      {"a stage replaced", 1, "kept[1] = PlantStage.new('still', -1, 0, {})", "0 still -"},
      {"a stage replaced, then a new timer stage made", 1,
       "kept[1] = PlantStage.new('still', -1, 0, {}) other = PlantStageTimer.new('other', IntRange.new(1000, 1001), -1, 0, {})",
       "0 still 1000"},
      {"a stage replaced that a script still holds", 1, "held = p.stage kept[1] = PlantStage.new('still', -1, 0, {})",
       "0 still -"},
      {"a stage appended that the way on names", 2, "kept[3] = PlantStage.new('fruit', -1, 0, {})", "2 fruit -"},
      {"the list replaced by another plant's", 1, "p.stages = q.stages", "0 still -"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    system_.reset();
    Entity& entity = plant({std::make_shared<PlantStageTimer>("bud", IntRange{160, 161}, c.budNext, 0, std::vector<PlantHarvest>{}),
                            stage("bloom", -1)});
    Entity& other = plant({stage("still", -1)});
    luaState().set("p", &entity.get<PlantComponent>());
    luaState().set("q", &other.get<PlantComponent>());
    lua("kept = p.stages");
    system().add(entity);
    system().update(Step);
    EXPECT_EQ(lua(c.edit), "");
    for (int i = 0; i < 20; ++i) system().update(Step);
    EXPECT_EQ(lua("return p.stageIndex .. ' ' .. p.stage.atlasKey .. ' ' .. (other and other.timer:remaining() or '-')"), c.after);
    lua("kept = nil held = nil other = nil q = nil collectgarbage()");
  }

  // C++ that writes a listed plant's list is followed the same way.
  system_.reset();
  Entity& entity = plant({std::make_shared<PlantStageTimer>("bud", IntRange{160, 161}, 1, 0, std::vector<PlantHarvest>{}),
                          stage("bloom", -1)});
  system().add(entity);
  system().update(Step);
  entity.get<PlantComponent>().stages[0] = stage("still", -1);
  for (int i = 0; i < 20; ++i) system().update(Step);
  EXPECT_EQ(entity.get<PlantComponent>().stageIndex, 0);
}

TEST_F(PlantSystems, FreedPlantsAndFailingUpdatesDoNotStopTheWalk) {
  auto first = std::make_shared<PlantStageTimer>("bud", IntRange{16, 17}, 1, 0, std::vector<PlantHarvest>{});
  Entity& gone = plant({stage("a", -1)});
  Entity& failing = plant({first, stage("b", -1)});
  Entity& growing = plant({std::make_shared<PlantStageTimer>("bud", IntRange{16, 17}, 1, 0, std::vector<PlantHarvest>{}),
                           stage("b", -1)});
  PlantSystem& plants = system();
  for (Entity* entity : {&gone, &failing, &growing}) plants.add(*entity);
  // The scripts forgot to remove a harvested plant; a machine lost its render component.
  manager().destroy(gone.id);
  manager().cleanup();
  failing.components.erase(RenderComponent::Cid);
  CaptureLog log;
  plants.update(Step);
  EXPECT_EQ(plants.plants.size(), 2u);
  EXPECT_TRUE(log.mentions("Growing " + toString(failing) + " failed: phmap at(): lookup non-existent key"));
  EXPECT_EQ(growing.get<PlantComponent>().stageIndex, 1);
}

TEST_F(PlantSystems, TheHarvestNoticeIsTakenWhenTheSystemIsMade) {
  lua("GameEvents = {}");
  Entity& bush = plant({stage("bush", -1, 0, {rule(PlantHarvestTypes::Manual, -1)})});
  PlantSystem& plants = system();
  lua("GameEvents.plantHarvested = {invoke = function() calls[#calls + 1] = 'late' end}");
  EXPECT_TRUE(plants.harvest(&bush, bush.get<PlantComponent>(), PlantHarvestTypes::Manual, FluidType::None));
  EXPECT_EQ(calls(), "");

  lua("GameEvents = 5");
  EXPECT_TRUE(lua("PlantSystem.new()").starts_with("error: PlantSystem.new: the global GameEvents is not a table"));

  // A failing notice is logged and the harvest goes on.
  lua("GameEvents = {plantHarvested = {invoke = function() error('boom') end}}");
  system_.reset();
  CaptureLog log;
  Entity& other = plant({stage("bush", -1, 0, {rule(PlantHarvestTypes::Manual, -1, "seed")})});
  EXPECT_TRUE(harvest(other, PlantHarvestTypes::Manual));
  EXPECT_TRUE(log.mentions("plantHarvested Error: "));
  EXPECT_EQ(calls(), "drop 3 40,72 seed");
}

}  // namespace
}  // namespace torvo::test

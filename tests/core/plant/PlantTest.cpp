/*
 * Checks plants that move through a list of stages, from the reading of harvest rules in Lua to
 * timers, variants, cloning and saved records. Most tests build a live plant from a stage list,
 * then enter stages directly or advance the plant by updates, and look at its stage index and the
 * sprite on its render component. A stage passed in is shared with the test, so a timer changed
 * through the test's own pointer is the one the plant counts. Script tests reach a plant or
 * prototype through Lua globals, which are cleared before the base fixture is torn down.
 */
#include "../EntityFixture.h"

#include "base/LuaState.h"
#include "base/math/Random.h"
#include "base/stream/DataStream.h"
#include "core/image/Atlases.h"
#include "core/plant/PlantComponent.h"
#include "core/render/RenderComponent.h"
#include "support/CaptureLog.h"
#include "support/LuaRun.h"

#include <cstring>
#include <string>
#include <vector>

namespace torvo::test {
namespace {

// One step takes 16 from a stage timer at growth rate 1.
const FrameTime Step(16000u);

class Plants : public EntityTest {
protected:
  void TearDown() override {
    lua("e = nil p = nil s = nil seen = nil");
    EntityTest::TearDown();
  }
  static std::string lua(const std::string& code) { return runLua(luaState(), code); }
  // A leading nil still shows up as text, as in "nil false", but a nil in last place may be lost,
  // because Lua's # can stop before it.
  static std::string results(const std::string& code) {
    return lua("local r = {(function() " + code +
               " end)()} for i = 1, #r do r[i] = tostring(r[i]) end return table.concat(r, ' ')");
  }

  // A live entity with a render component and a plant of the given stages, its init hook run.
  PlantComponent& grown(std::vector<PlantStagePtr> stages, int16_t index = 0) {
    Entity& entity = plain();
    entity.set(std::make_unique<RenderComponent>());
    auto& plant = entity.set(std::make_unique<PlantComponent>());
    plant.stages = std::move(stages);
    plant.stageIndex = index;
    plant.create(entity);
    return plant;
  }

  static PlantStagePtr plainStage(const char* key, int16_t next, int16_t revives = 0,
                                  std::vector<PlantHarvest> rules = {}) {
    return std::make_shared<PlantStage>(key, next, revives, std::move(rules));
  }
  // The upper end of the range is excluded, so a range such as {1000, 1001} draws 1000 and makes
  // the timer predictable.
  static std::shared_ptr<PlantStageTimer> timerStage(const char* key, IntRange time, int16_t next) {
    return std::make_shared<PlantStageTimer>(key, time, next, 0, std::vector<PlantHarvest>{});
  }

  static uint16_t shown(const PlantComponent& plant) {
    return EntityManager::instance().get(plant.entity)->get<RenderComponent>().atlas;
  }
};

TEST_F(Plants, HarvestRulesFromLua) {
  // The expected text lists stage, type, time, fluid and whether loot is empty. Stage and time
  // round halves away from zero: 2.5 gives 3 and -2.5 gives -3. Type and fluid accept no fraction
  // and fall back to 0. Text in place of a number gives the default, -1 for the stage and 0 for
  // the type, while a number given as loot is taken as text.
  const std::pair<const char*, const char*> cases[] = {
      {"{}", "-1 0 0 0 true"},
      {"{stage = 2.5, type = 1, loot = 'seed', time = 1.5, fluid = 1}", "3 1 2 1 false"},
      {"{stage = -2.5, type = 1.5, fluid = 1.5}", "-3 0 0 0 true"},
      {"{stage = 'x', type = '1', loot = 4}", "-1 0 0 0 false"},
  };
  for (const auto& [entry, expected] : cases) {
    EXPECT_EQ(results(std::string("local s = PlantStage.new('leaf', 1, 0, {") + entry +
                      "}) local h = s.harvests[1] return h.stage, h.type, h.time, h.fluid, h.loot == ''"),
              expected)
        << entry;
  }
  // A ready-made PlantHarvest is accepted in the list just like a plain table.
  EXPECT_EQ(results("local h = PlantHarvest.new() s = PlantStage.new('leaf', 1, 0, {h}) "
                    "return s.harvests[1].stage, #s.harvests, s.atlasKey, s.nextStage, s.revives"),
            "-1 1 leaf 1 0");
  // A rule that is neither a table nor a PlantHarvest is refused, and so is a grow time that is no
  // IntRange.
  EXPECT_TRUE(lua("PlantStage.new('leaf', 1, 0, {3})").starts_with("error: "));
  EXPECT_TRUE(lua("PlantStageTimer.new('leaf', 5, 1, 0, {})").starts_with("error: "));
  EXPECT_EQ(lua("return PlantStage.new('leaf', 1, 0, {}).atlas"), std::to_string(atlases::get(HashString("leaf"))));
  // A next stage of -1 means there is nothing to grow into, so canGrow() is false for the second
  // stage.
  EXPECT_EQ(results("local s = PlantStageTimer.new('bud', IntRange.new(100, 101), 1, 0, {}) "
                    "return s.timer:total(), s.growTime.min, s:canGrow(), PlantStage.new('x', -1, 0, {}):canGrow()"),
            "100 100 true false");
}

TEST_F(Plants, GetHarvestPicksTheFirstRuleHoldingEveryBit) {
  // Manual alone fits the first two rules, and the earlier one wins. No rule has both Manual and
  // Automatic, so that query finds none. The fluid must match as well: None with fluid 1 skips a
  // and b and reaches c, while Tapper with fluid 0 finds nothing although c has the Tapper bit.
  lua("s = PlantStage.new('ripe', 1, 0, {{type = PlantHarvestTypes.Manual + PlantHarvestTypes.Shears, loot = 'a'},"
      " {type = PlantHarvestTypes.Manual, loot = 'b'}, {type = PlantHarvestTypes.Tapper, fluid = 1, loot = 'c'}})");
  const std::pair<const char*, const char*> cases[] = {
      {"PlantHarvestTypes.Manual, 0", "a"},
      {"PlantHarvestTypes.Shears, 0", "a"},
      {"PlantHarvestTypes.Manual + PlantHarvestTypes.Automatic, 0", "nil"},
      {"PlantHarvestTypes.None, 1", "c"},
      {"PlantHarvestTypes.Tapper, 0", "nil"},
  };
  for (const auto& [arguments, expected] : cases) {
    EXPECT_EQ(lua(std::string("local h = s:getHarvest(") + arguments + ") return h and h.loot or 'nil'"), expected)
        << arguments;
  }
  EXPECT_EQ(lua("return PlantStage.new('x', 1, 0, {}):getHarvest(0, 0)"), "nil");
  const auto axis = std::make_shared<PlantStageAxis>("vine", PlacementAxisType::Ceiling, 1, 0, std::vector<PlantHarvest>{});
  Entity& any = plain();
  // A stage bound to an axis fits that axis and refuses another. The plain and timer stages accept
  // a placement without an axis.
  EXPECT_TRUE(axis->fitsAxis(any, PlacementAxisType::Ceiling));
  EXPECT_FALSE(axis->fitsAxis(any, PlacementAxisType::Floor));
  EXPECT_TRUE(plainStage("a", 1)->fitsAxis(any, PlacementAxisType::None));
  EXPECT_TRUE(timerStage("a", {1, 2}, 1)->fitsAxis(any, PlacementAxisType::None));
}

TEST_F(Plants, TimerStagesExpireOnTheExpectedUpdate) {
  struct Case {
    float remaining;
    float rate;
    int expected;  // the update that moves the plant on; 0: none of the first 2000
  };
  // At 16 per update, 500 needs 31.25 updates and so expires on the 32nd. Rate 2 takes 32 each
  // time and needs 16. Rate 0 never finishes. A remainder of exactly 16 expires at once, and so
  // does one of 0, on the first update.
  const Case cases[] = {{500, 1.0f, 32}, {500, 2.0f, 16}, {500, 0.0f, 0}, {16, 1.0f, 1}, {0, 1.0f, 1}};
  for (const Case& test : cases) {
    auto timer = timerStage("bud", {1000, 1001}, 1);
    PlantComponent& plant = grown({timer, plainStage("bloom", -1)});
    // Done after the plant is built, so that this value and not the drawn 1000 is what counts
    // down.
    timer->timer->reset(test.remaining);
    plant.growthRate = test.rate;
    int moved = 0;
    // The limit ends the loop for the case with rate 0, where moved stays 0.
    for (int update = 1; update <= 2000 && moved == 0; ++update) {
      plant.update(Step);
      if (plant.stageIndex == 1) moved = update;
    }
    EXPECT_EQ(moved, test.expected) << test.remaining << " ms at rate " << test.rate;
  }
}

TEST_F(Plants, ADurationOfZeroAdvancesAtTheNextUpdate) {
  // growTime {0, 1} draws 0 every time: the stage used to stay for ever.
  auto seedling = timerStage("seedling", {0, 1}, 1);
  PlantComponent& plant = grown({seedling, timerStage("sprout", {0, 1}, 2), plainStage("tree", -1)});
  plant.initialize();
  EXPECT_EQ(seedling->timer->total(), 0.0f);
  // One update advances one stage only, even though the next stage has a zero duration too.
  plant.update(Step);
  EXPECT_EQ(plant.stageIndex, 1);
  plant.update(Step);
  EXPECT_EQ(plant.stageIndex, 2);
}

TEST_F(Plants, TimersWithoutAWayOnDoNotCount) {
  // Two ways of having nowhere to go: -1 names no successor, and 7 lies beyond the two stages.
  // Neither timer may count, so both stay at 300 after a hundred updates.
  auto last = timerStage("old", {300, 301}, -1);
  auto nowhere = timerStage("lost", {300, 301}, 7);  // names no stage of the plant
  PlantComponent& plant = grown({last, nowhere});
  for (int i = 0; i < 100; ++i) plant.update(Step);
  EXPECT_EQ(last->timer->remaining(), 300.0f);
  // Written directly rather than through setStage(), so the stage is selected without being
  // entered.
  plant.stageIndex = 1;
  for (int i = 0; i < 100; ++i) plant.update(Step);
  EXPECT_EQ(plant.stageIndex, 1);
  EXPECT_EQ(nowhere->timer->remaining(), 300.0f);
  // canGrow() alone does not tell whether the next stage exists, so it is combined with
  // hasStage().
  EXPECT_FALSE(plant.canGrow() && plant.hasStage(nowhere->nextStage));
}

TEST_F(Plants, SetStageExitsEntersAndAnnouncesHarvests) {
  PlantHarvest rule;
  rule.type = PlantHarvestTypes::Manual;
  // The plant starts in "b", which has a revive count of 1. Only "c" has a harvest rule, so
  // entering it is the one event to be announced.
  PlantComponent& plant = grown({plainStage("a", 1), plainStage("b", 2, 1), plainStage("c", -1, 0, {rule})}, 1);
  std::vector<int16_t> announced;
  plant.onHarvestable.listen([&](uint32_t entity, PlantStagePtr stage) {
    EXPECT_EQ(entity, plant.entity);
    // The stage's next index serves as its mark here, so the expected -1 stands for "c".
    announced.push_back(stage->nextStage);
    return true;
  });
  plant.setStage(1);  // the same stage: entered again, nothing spent
  EXPECT_EQ(plant.revives, 0);
  EXPECT_EQ(shown(plant), atlases::get(HashString("b")));
  plant.setStage(2);  // leaving "b" spends a revive, even below 0
  EXPECT_EQ(plant.revives, -1);
  EXPECT_EQ(shown(plant), atlases::get(HashString("c")));
  EXPECT_EQ(announced, std::vector<int16_t>{-1});
  // Leaving "c" costs no revive, and "a" has no harvest rules, so the number of announcements
  // stays at one.
  plant.setStage(0);
  EXPECT_EQ(announced.size(), 1u);
  EXPECT_TRUE(plant.canGrow());
}

TEST_F(Plants, VariantsNameTheirRegions) {
  PlantComponent& plant = grown({plainStage("fern", 1), plainStage("fern", 2), plainStage("fern", -1)}, 2);
  plant.variations = 3;
  for (int round = 0; round < 20; ++round) {
    plant.setStage(2);
    ASSERT_LT(plant.variant, 3);
    // Each stage owns a run of consecutive numbers starting at 1. With three variations, stage 2
    // has 2 * 3 + 0 + 1 = 7 up to 9.
    const std::string name = "fern-" + std::to_string(2 * 3 + plant.variant + 1);
    EXPECT_EQ(plant.stages[2]->atlas, atlases::get(HashString(name)));
    EXPECT_EQ(shown(plant), plant.stages[2]->atlas);
  }
  // A draw of exactly 1.0 (seed 7 at position 51710603) names the last variant, not the next
  // stage's first.
  Generator& random = Generator::instance();
  // The generator is shared by the whole process, so its state is copied and put back after the
  // forced draw.
  const Generator saved = random;
  random.reset(7, 51710603);
  plant.setStage(2);
  random = saved;
  // Without the limit the draw would give variant 3 and the name "fern-10".
  EXPECT_EQ(plant.variant, 2);
  EXPECT_EQ(plant.stages[2]->atlas, atlases::get(HashString("fern-9")));

  PlantComponent& single = grown({plainStage("moss", -1)});
  // With a single variation the key is used as it is, without a number.
  single.variations = 1;
  single.setStage(0);
  EXPECT_EQ(single.variant, 0);
  EXPECT_EQ(single.stages[0]->atlas, atlases::get(HashString("moss")));
}

TEST_F(Plants, StageIndicesFromScriptsAreChecked) {
  PlantComponent& plant = grown({plainStage("a", 1), plainStage("b", -1)});
  plant.setStage(1);
  luaState().set("p", &plant);
  // Valid indices run from 0 to 1. The check comes before any change, so the plant is still in
  // stage 1 after both refused calls.
  EXPECT_TRUE(lua("p:setStage(2)").starts_with("error: setStage: the plant has no stage 2 (it has 2)"));
  EXPECT_TRUE(lua("p:setStage(-1)").starts_with("error: "));
  EXPECT_EQ(plant.stageIndex, 1);
  EXPECT_TRUE(lua("p.stage = nil").starts_with("error: "));
  // A stage index written from a script that names no stage: the methods do nothing harmful.
  lua("p.stageIndex = 9");
  // Reading the stage gives nil instead of an error, and update() and exitStage() return quietly.
  // initialize() does report the bad index, because it enters the stage through setStage().
  EXPECT_EQ(results("return p.stage, p:canGrow()"), "nil false");
  EXPECT_EQ(lua("p:update(FrameTime.new(16000)) p:exitStage()"), "");
  EXPECT_TRUE(lua("p:initialize()").starts_with("error: setStage: the plant has no stage 9"));
  // The same check reaches C++ callers as std::out_of_range.
  EXPECT_THROW(plant.setStage(9), std::out_of_range);
}

TEST_F(Plants, APrefabBuiltPlantCanEnterItsStage) {
  Entity& proto = prefab("herb");
  proto.set(std::make_unique<RenderComponent>());
  luaState().set("e", &proto);
  // Initializing works on the prototype itself and puts the sprite of stage 1 on its render
  // component. Fields not named in the table read as 0, and the fluid list is empty.
  EXPECT_EQ(results("local p = e:addPlant({stages = {PlantStage.new('herb-a', 1, 0, {}), PlantStage.new('herb-b', -1, 0, {})},"
                    " area = Vector.new(2, 3), initialStage = 1}) p:initialize() "
                    "return p.stageIndex, p.variations, p.life, p.area.y, p.revives, #p.fluids"),
            "1 0 0 3 0 0");
  EXPECT_EQ(proto.get<RenderComponent>().atlas, atlases::get(HashString("herb-b")));
  // This plant replaces the one before it. Numbers are rounded, even when given as text, so '2.5'
  // becomes 3. Life and fluids keep the low byte only: 300 - 256 = 44 and 258 - 256 = 2.
  EXPECT_EQ(results("local p = e:addPlant({stages = {PlantStage.new('x', -1, 0, {})}, variations = '2.5', life = 300,"
                    " revives = 2.5, dropPosition = Vector.new(0, -8), fluids = {1, 258}}) "
                    "return p.variations, p.life, p.revives, p.dropPosition.y, p.fluids[1], p.fluids[2]"),
            "3 44 3 -8 1 2");
  // The message counts stages from 1, as Lua does. The failed call leaves the earlier plant on the
  // prototype, which is why the entity made below still has its one stage and 3 revives.
  EXPECT_TRUE(lua("e:addPlant({stages = {1}})").starts_with("error: addPlant: stage 1 is no PlantStage"));

  // Entities made from the prototype own clones of its stages.
  Entity* made = manager().create(proto, 0, {}, true);
  auto& plant = made->get<PlantComponent>();
  auto& original = proto.get<PlantComponent>();
  EXPECT_EQ(plant.entity, made->id);
  ASSERT_EQ(plant.stages.size(), 1u);
  // Timers live inside stages, so sharing them would let one plant's countdown run down another's.
  EXPECT_NE(plant.stages[0], original.stages[0]);
  EXPECT_EQ(plant.stages[0]->atlasKey, "x");
  EXPECT_EQ(plant.revives, 3);
}

TEST_F(Plants, TheRecordCarriesTheTimer) {
  auto timer = timerStage("bud", {800, 801}, 1);
  PlantComponent& plant = grown({plainStage("seed", 1), timer, plainStage("bloom", -1)}, 1);
  plant.variant = 2;
  plant.life = 9;
  plant.growthRate = 0.5f;
  // 800 less 680 leaves 120, so total and remaining differ and cannot be mixed up unnoticed in the
  // record.
  timer->timer->reset(800);
  timer->timer->update(680);
  WriteStream out;
  plant.serialize(out);
  // A fixed part of 8 bytes is followed by two floats of the current stage's timer, the total and
  // then the remaining time.
  ASSERT_EQ(out.size(), 16u);
  const float floats[2] = {800.0f, 120.0f};
  EXPECT_EQ(std::memcmp(out.data() + 8, floats, 8), 0);

  // Starts in another stage and with another duration, so the values checked below can only come
  // from the record.
  PlantComponent& loaded = grown({plainStage("seed", 1), timerStage("bud", {5, 6}, 1), plainStage("bloom", -1)});
  const uint16_t before = shown(loaded);
  ReadStream in(out.data(), out.size());
  loaded.deserialize(in);
  EXPECT_FALSE(in.failed());
  EXPECT_EQ(loaded.stageIndex, 1);
  EXPECT_EQ(loaded.variant, 2);
  EXPECT_EQ(loaded.life, 9);
  EXPECT_EQ(loaded.growthRate, 0.5f);
  const Timer& loadedTimer = *static_cast<PlantStageTimer&>(*loaded.stages[1]).timer;
  EXPECT_EQ(loadedTimer.total(), 800.0f);
  EXPECT_EQ(loadedTimer.remaining(), 120.0f);
  EXPECT_EQ(shown(loaded), before);  // drawn with the loaded stage once initialized

  WriteStream plainOut;
  // A stage without a timer adds nothing behind the fixed 8 bytes.
  grown({plainStage("a", -1)}).serialize(plainOut);
  EXPECT_EQ(plainOut.size(), 8u);
}

// The countdown a script reads and writes through stage.timer is the one the plant counts, saves
// and clones; a clone counts on its own.
TEST_F(Plants, ScriptsSaveAndClonesShareOneViewOfTheTimer) {
  auto timer = timerStage("bud", {800, 801}, 1);
  PlantComponent& plant = grown({timer, plainStage("bloom", -1)});
  luaState().set("p", &plant);
  // Assigning a timer copies its values into the one the stage already has, so t, fetched earlier,
  // sees them. The first update(100) is overwritten by the new 600, and the later 40 leaves 560 of
  // it.
  EXPECT_EQ(results("local t = p.stages[1].timer t:update(100) p.stages[1].timer = Timer.new(600) "
                    "p.stages[1].timer:update(40) return t:remaining(), t:total()"),
            "560 600");
  // The plant counts on the same timer: 560 - 16 = 544.
  plant.update(Step);
  EXPECT_EQ(lua("return p.stages[1].timer:remaining()"), "544");
  WriteStream out;
  plant.serialize(out);
  const float floats[2] = {600.0f, 544.0f};
  ASSERT_EQ(out.size(), 16u);
  EXPECT_EQ(std::memcmp(out.data() + 8, floats, 8), 0);

  const auto clone = std::static_pointer_cast<PlantStageTimer>(timer->clone());
  // The clone starts from 544 and goes down to 500, while the original stays where it was.
  clone->timer->update(44);
  EXPECT_EQ(clone->timer->remaining(), 500.0f);
  EXPECT_EQ(timer->timer->remaining(), 544.0f);
}

TEST_F(Plants, ASavedStageThePlantLacksFailsItsRecord) {
  PlantComponent& saved = grown({plainStage("a", 1), plainStage("b", 2), plainStage("c", -1)}, 2);
  Entity& owner = *manager().get(saved.entity);
  WriteStream out;
  owner.serialize(out, false);
  out.append(uint8_t{0xAB});

  PlantComponent& shorter = grown({plainStage("a", 1), plainStage("b", -1)}, 1);
  // Differs from the saved plant's default rate of 1, so a record applied in part would show.
  shorter.growthRate = 2.0f;
  Entity& loading = *manager().get(shorter.entity);
  CaptureLog log;
  ReadStream in(out.data(), out.size());
  loading.deserialize(in, false);
  // The failure is logged and not thrown, so the caller can continue. Saved stage 2 needs at least
  // three stages, and this plant has two.
  EXPECT_TRUE(log.mentions("damaged plant record (saved stage 2 of a plant with 2 stages)")) << log.texts().size();
  // The stage is checked before fields are taken over, so the plant keeps its own index and growth
  // rate.
  EXPECT_EQ(shorter.stageIndex, 1);
  EXPECT_EQ(shorter.growthRate, 2.0f);
}

}  // namespace
}  // namespace torvo::test

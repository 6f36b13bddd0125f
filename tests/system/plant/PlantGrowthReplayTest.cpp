// A seeded garden grown through many updates, compared with a digest taken from the plant system
// before its walk kept per-plant growth records. The digest covers every stage change the scripts
// can hear (onHarvestable: entity, stage, region name, variant, revives, in order) and the save
// records of every plant at regular points, so any change in the order of stage changes, in the
// random draws (durations, variants) or in the timers' float arithmetic shows up.
//
// Scripts meddle between and during the updates the way game code does: a listener sets other
// plants' stages, the scripts write growth rates, stage indices and next stages from Lua, plants
// are harvested, removed, destroyed and added mid-walk, and one record is loaded back.

#include "../../core/EntityFixture.h"

#include "base/LuaState.h"
#include "base/math/Random.h"
#include "base/stream/DataStream.h"
#include "core/image/Atlases.h"
#include "core/plant/PlantComponent.h"
#include "core/render/RenderComponent.h"
#include "core/render/TransformComponent.h"
#include "support/LuaRun.h"
#include "system/plant/PlantSystem.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace torvo::test {
namespace {

class PlantGrowthReplay : public EntityTest {
protected:
  void TearDown() override {
    lua("p = nil s = nil");
    EntityTest::TearDown();
  }
  static void lua(const std::string& code) {
    const std::string result = runLua(luaState(), code);
    EXPECT_FALSE(result.starts_with("error")) << code << ": " << result;
  }

  static std::vector<PlantHarvest> ripe() {
    PlantHarvest rule;
    rule.type = PlantHarvestTypes::Manual;
    rule.stage = 0;
    return {rule};
  }
  static PlantStagePtr timer(const char* key, IntRange time, int16_t next, int16_t revives = 0, bool heard = true) {
    return std::make_shared<PlantStageTimer>(key, time, next, revives, heard ? ripe() : std::vector<PlantHarvest>{});
  }
  static PlantStagePtr rest(const char* key, int16_t next) { return std::make_shared<PlantStage>(key, next, 0, ripe()); }

  // Eight kinds of plant, by n % 8: cycles at several growth rates, variants, revives, timers with
  // no way on, a plain stage, zero durations and a stage for one placement axis.
  Entity& sow(int n) {
    Entity& entity = plain();
    entity.set(std::make_unique<RenderComponent>());
    entity.set(std::make_unique<TransformComponent>());
    auto& plant = entity.set(std::make_unique<PlantComponent>());
    static constexpr float Rates[] = {1.0f, 0.5f, 1.75f, 3.0f, 0.3f};
    plant.growthRate = Rates[n % 5];
    switch (n % 8) {
      case 0: plant.stages = {timer("seed", {200, 900}, 1), timer("shoot", {300, 700}, 2, 0, false), timer("bloom", {100, 400}, 0)}; break;
      case 1:
        plant.stages = {timer("seed", {150, 600}, 1), timer("bloom", {150, 600}, 0)};
        plant.variations = 3;
        break;
      case 2:
        plant.stages = {timer("seed", {100, 300}, 1, 1), timer("fruit", {100, 300}, 0)};
        plant.revives = 3;
        break;
      case 3: plant.stages = {timer("stuck", {50, 60}, -1), rest("after", 0)}; break;
      case 4: plant.stages = {timer("lost", {50, 60}, 5)}; break;
      case 5: plant.stages = {rest("still", -1)}; break;
      case 6: plant.stages = {timer("flash", {0, 30}, 0)}; break;
      default:
        plant.stages = {std::make_shared<PlantStageAxis>("wall", PlacementAxisType::None, 1, 0, ripe()),
                        timer("vine", {250, 800}, 0)};
        plant.stageIndex = 1;
        break;
    }
    plant.create(entity);
    plant.onHarvestable.listen([this](uint32_t id, const PlantStagePtr& stage) {
      const PlantComponent& heard = manager().get(id)->get<PlantComponent>();
      log += std::to_string(step) + ":" + std::to_string(id) + " " + stage->atlasKey + " s" +
             std::to_string(heard.stageIndex) + " " + toString(atlases::getRegion(stage->atlas).key) + " v" +
             std::to_string(heard.variant) + " r" + std::to_string(heard.revives) + "\n";
      meddle(id);
      return true;
    });
    return entity;
  }

  // Game code reacting inside the walk: every 7th heard change moves a later plant on, every 29th
  // adds a new plant, every 61st frees one.
  void meddle(uint32_t id) {
    ++heard;
    if (heard % 7 == 0) {
      if (Entity* other = manager().get(garden[static_cast<size_t>(heard / 7) % garden.size()]); other != nullptr) {
        PlantComponent& plant = other->get<PlantComponent>();
        if (plant.hasStage(0)) plant.setStage(0);
      }
    }
    if (heard % 29 == 0 && garden.size() < 300) {
      Entity& sprout = sow(static_cast<int>(garden.size()));
      garden.push_back(sprout.id);
      system->add(sprout);
    }
    if (heard % 61 == 0) {
      const uint32_t victim = garden[static_cast<size_t>(heard / 61) * 17 % garden.size()];
      if (victim != id && manager().get(victim) != nullptr) manager().destroy(victim);
    }
  }

  // The save records of every live plant of the garden, in order.
  void record() {
    WriteStream out;
    for (uint32_t id : garden) {
      if (Entity* entity = manager().get(id)) entity->get<PlantComponent>().serialize(out);
    }
    log.append(reinterpret_cast<const char*>(out.data()), out.size());
  }

  // Scripts between updates: Lua writes to the fields the walk depends on, a harvest, a record
  // loaded back, a removal.
  void script(int at) {
    Entity* entity = nullptr;
    for (size_t i = static_cast<size_t>(at) * 5; entity == nullptr && i < garden.size() * 2; ++i) {
      entity = manager().get(garden[i % garden.size()]);
    }
    if (entity == nullptr) return;
    PlantComponent& plant = entity->get<PlantComponent>();
    luaState().set("p", &plant);
    switch (at % 7) {
      case 0: lua("p.growthRate = p.growthRate * 1.5 + 0.25"); break;
      // A plant of one stage is left on no stage at all, which does nothing until it is set again.
      case 1: lua("p.stageIndex = p.stageIndex == 0 and 1 or 0"); break;
      case 2: lua("local s = p.stage if s then s.nextStage = s.nextStage < 0 and 0 or -1 end"); break;
      case 3: system->harvest(entity, plant, PlantHarvestTypes::Manual, FluidType::None); break;
      case 4: {
        // The record of a live plant of the same kind further on, loaded over this one while the
        // system lists it: stage index, growth rate and timer change without an enter.
        const size_t at = static_cast<size_t>(std::find(garden.begin(), garden.end(), entity->id) - garden.begin());
        Entity* source = nullptr;
        for (size_t other = at + 8; source == nullptr && other < garden.size(); other += 8) {
          source = manager().get(garden[other]);
        }
        if (source == nullptr) break;
        WriteStream out;
        source->get<PlantComponent>().serialize(out);
        ReadStream in(out.data(), out.size());
        try {
          plant.deserialize(in);
        } catch (const std::exception& error) {
          log += std::string("not loaded: ") + error.what() + "\n";
        }
        break;
      }
      case 5: system->remove(*entity); break;
      default: lua("p.stages = {PlantStageTimer.new('late', IntRange.new(40, 90), 0, 0, {{type = 1, stage = 0}})} p.stageIndex = 0"); break;
    }
  }

  std::string log;
  std::vector<uint32_t> garden;
  int step = 0;
  int heard = 0;
  PlantSystem* system = nullptr;
};

// FNV-1a over the bytes.
uint64_t digest(const std::string& bytes) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (unsigned char c : bytes) hash = (hash ^ c) * 0x100000001b3ull;
  return hash;
}

TEST_F(PlantGrowthReplay, SeededGardenGrowsAsBefore) {
  Generator::instance() = Generator(20261218u);
  PlantSystem plants{binding::Object(), binding::Object()};
  system = &plants;
  for (int n = 0; n < 200; ++n) {
    Entity& entity = sow(n);
    garden.push_back(entity.id);
    plants.add(entity);
  }
  // Frame times of a real game: mostly 16 ms, with slow and fast frames between.
  static constexpr uint32_t Frames[] = {16000u, 16000u, 33000u, 16000u, 7000u, 16000u, 51000u};
  for (step = 0; step < 1500; ++step) {
    plants.update(FrameTime(Frames[step % 7]));
    manager().cleanup();
    if (step % 37 == 36) script(step / 37);
    if (step % 250 == 249) record();
  }
  record();
  log += "next draw " + std::to_string(Generator::instance().getRaw());

  // Taken from the plant system as it walked every plant through its stage objects.
  EXPECT_EQ(heard, 21587);
  EXPECT_EQ(log.size(), 1190799u);
  EXPECT_EQ(digest(log), 5620532582882634179ull);
}

}  // namespace
}  // namespace torvo::test

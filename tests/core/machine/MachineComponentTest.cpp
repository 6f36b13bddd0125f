/*
 * Tests the machine components in three respects: state changes and their events, the Lua readers
 * that turn tables into components, and the binary records used for saving. Lua tests build a
 * prototype as the global e and compare results as text; record tests write a component, read it
 * into a second one and check its size as well as its fields. Components that refer to entities
 * are written in handle mode, which has to be switched on for both the writing and the reading
 * side.
 */
#include "../EntityFixture.h"

#include "base/LuaState.h"
#include "base/stream/DataStream.h"
#include "core/machine/MachineComponents.h"
#include "support/LuaRun.h"

#include <string>
#include <tuple>
#include <vector>

namespace torvo::test {
namespace {

class MachineComponents : public EntityTest {
protected:
  // e and c refer to entities of the fixture, so the Lua globals are cleared before the base class
  // takes those entities down.
  void TearDown() override {
    lua("e = nil c = nil seen = nil");
    EntityTest::TearDown();
  }
  static std::string lua(const std::string& code) { return runLua(luaState(), code); }
  // Every result of the chunk through tostring, joined by spaces.
  static std::string results(const std::string& code) {
    // Calling the chunk inside a table constructor catches all its results, where plain lua()
    // gives back the first. The loop depends on the table's length, so the chunk should not return
    // nil.
    return lua("local r = {(function() " + code +
               " end)()} for i = 1, #r do r[i] = tostring(r[i]) end return table.concat(r, ' ')");
  }

  // A prototype in Lua as `e`.
  Entity& prototype(const char* name = "machine") {
    Entity& entity = prefab(name);
    // Passed as a pointer, so scripts work on the same entity as the C++ code and not on a copy.
    luaState().set("e", &entity);
    return entity;
  }

  // The record's bytes, and the copy read back from them; the byte after it must be next.
  template <class Kind>
  static std::vector<uint8_t> roundTrip(Kind& from, Kind& into, bool handles = false) {
    WriteStream out;
    if (handles) out.writeHandles();
    // Turning on handles may already have put bytes into the stream. The record is measured from
    // here, so its size does not include them.
    const uint64_t start = out.size();
    from.serialize(out);
    std::vector<uint8_t> bytes(out.data() + start, out.data() + out.size());
    // A marker behind the record: if deserialize reads a byte too few or too many, the next read
    // does not give 0xAB.
    out.append(uint8_t{0xAB});
    ReadStream in(out.data(), out.size());
    if (handles) {
      EXPECT_TRUE(in.readHandles());
    }
    into.deserialize(in);
    EXPECT_EQ(in.read<uint8_t>(), 0xAB);
    EXPECT_FALSE(in.failed());
    return bytes;
  }
};

using Change = std::tuple<uint32_t, uint32_t, uint32_t>;

// The state starts at 1; Powered adds 2 and Running adds 4. Adding Powered twice fires once, with
// state 3 and changed bits 2. Removing 6 from 3 does nothing, even though bit 2 is set, because 3
// & 6 is 2 and not 6; from 7 it leaves 1 and reports bits 6.
TEST_F(MachineComponents, ConsumerStateChangesFireOnlyWhenTheyChangeSomething) {
  Entity& machine = plain();
  ConsumerComponent consumer;
  consumer.create(machine);
  consumer.idlePower = 5;
  consumer.activePower = 20;
  std::vector<Change> fired;
  consumer.onStateChange.listen([&](uint32_t entity, ConsumerState state, ConsumerState bits) {
    fired.emplace_back(entity, static_cast<uint32_t>(state), static_cast<uint32_t>(bits));
    return true;
  });

  consumer.addState(ConsumerState::Powered);
  consumer.addState(ConsumerState::Powered);
  EXPECT_EQ(consumer.state, 3);
  // Demand is the idle power until the consumer runs, then the active power: 5 here and 20 after
  // Running is added.
  EXPECT_EQ(consumer.demand(), 5);
  EXPECT_TRUE(consumer.canRun());
  EXPECT_FALSE(consumer.isActive());
  consumer.removeState(static_cast<ConsumerState>(6));  // Running is not set: nothing
  EXPECT_EQ(consumer.state, 3);
  consumer.addState(ConsumerState::Running);
  EXPECT_TRUE(consumer.isActive());
  EXPECT_EQ(consumer.demand(), 20);
  consumer.removeState(static_cast<ConsumerState>(6));
  EXPECT_EQ(consumer.state, 1);
  EXPECT_EQ(fired, (std::vector<Change>{{machine.id, 3, 2}, {machine.id, 7, 4}, {machine.id, 1, 6}}));
}

TEST_F(MachineComponents, ConsumerReaderAndItsDefaultHandler) {
  Entity& proto = prototype();
  // A given state of 2 reads back as 3, so bit 1 is set whatever the table says.
  EXPECT_EQ(results("local c = e:addConsumer({state = 2}) return c.state, c.isPowered, c.isOn, c.isRunning"),
            "3 true true false");
  // The fields treat odd values differently: a fractional state is ignored and leaves 1, a
  // fractional power is rounded from 20.5 to 21, and a power given as text is ignored and leaves
  // 0.
  EXPECT_EQ(results("local c = e:addConsumer({state = 2.5, activePower = 20.5, idlePower = '4'}) "
                    "return c.state, c.activePower, c.idlePower, c.efficiency, c.isAutonomous"),
            "1 21 0 1 false");
  EXPECT_EQ(results("local c = e:addConsumer({isAutonomous = true}) return c.isAutonomous, c.canRun, c.demand"),
            "true false 0");
  // isPowered is derived from the state and has no setter, so assigning to it raises a Lua error,
  // which arrives as text starting with "error: ".
  EXPECT_TRUE(lua("e:getConsumer().isPowered = true").starts_with("error: "));

  // The handler listens on clones only; the prototype itself never fires it.
  lua("seen = {} e:addConsumer({idlePower = 3, onStateChange = function(id, state, bits) "
      "seen[#seen + 1] = id .. ':' .. state .. ':' .. bits end})");
  lua("e:getConsumer():addState(ConsumerState.Powered)");
  EXPECT_EQ(lua("return #seen"), "0");
  Entity* machine = manager().create(proto, 0, {}, true);
  luaState().set("c", machine);
  // The chunk returns two values but lua() gives back just the first, so 3 is the idle power
  // copied from the prototype.
  EXPECT_EQ(lua("local c = c:getConsumer() c:addState(ConsumerState.Running) return c.idlePower, c.state"), "3");
  // The clone starts at state 3, as the prototype was powered before it was made. Running brings
  // it to 7, with 4 as the changed bits.
  EXPECT_EQ(lua("return seen[1]"), std::to_string(machine->id) + ":7:4");
  EXPECT_EQ(lua("return tostring(c:getConsumer())"), "Consumer<\n    state= 7\n \n>");
}

TEST_F(MachineComponents, OtherReadersAndTextForms) {
  prototype();
  // A speed given as text is read as a number, while a fractional site or type becomes 0 and a
  // numeric recipe is ignored. A percentage is kept in one byte, so 300 wraps to 300 - 256 = 44.
  // TIMER stands for the text of a default timer.
  const std::pair<const char*, const char*> cases[] = {
      {"local c = e:addFabricator({speed = '1.5', site = 8, recipe = 'plank'}) "
       "return c.speed, c.site, c.recipe, c.canChangeRecipe, c.autoSelectRecipe",
       "1.5 8 plank true false"},
      {"local c = e:addFabricator({site = 2.5, recipe = 7, canChangeRecipe = false, autoSelectRecipe = true}) "
       "return c.site, c.recipe == '', c.canChangeRecipe, c.autoSelectRecipe",
       "0 true false true"},
      {"local c = e:addFarming({offset = Vector.new(3, 4)}) return c.offset.x, c.offset.y, c.plant, c.toolType",
       "3 4 0 0"},
      {"local c = e:addFarming({}) return c.offset.x, c.offset.y", "0 0"},
      {"local c = e:addResearch({type = 1, speed = 2}) return c.type, c.speed, c.checkItems, c.total", "1 2 true 0"},
      {"local c = e:addResearch({type = 0.5}) return c.type, c.speed", "0 0"},
      {"local c = e:addResearch({}) local before = c:getPercentage(9) c:setPercentage(9, 300) "
       "return before, c:getPercentage(9)",
       "0 44"},
      {"return tostring(e:addHusbandry())", "Husbandry<\n    monster= Entity<0>\n \n>"},
      {"local c = e:addResearch({type = 1, speed = 1.5}) c.isActive = true return tostring(c)",
       "Research<\n    type= 1\n     isActive= true    timer= TIMER\n     speed= 1.5\n     total= 0\n \n>"},
  };
  for (const auto& [script, expected] : cases) {
    std::string want = expected;
    // The timer's text is taken from toString at run time, so the table does not depend on its
    // format. The 5 is the length of "TIMER", and one occurrence is replaced.
    if (const auto at = want.find("TIMER"); at != std::string::npos) want.replace(at, 5, toString(Timer()));
    EXPECT_EQ(results(script), want) << script;
  }
  // Reading a percentage leaves the map without the key.
  ResearchComponent research;
  EXPECT_EQ(research.getPercentage(4), 0);
  EXPECT_TRUE(research.percentages.empty());
}

TEST_F(MachineComponents, RecordsHaveTheirSizesAndComeBack) {
  Entity& plant = plain();
  Entity& monster = plain();

  ConsumerComponent consumer;
  consumer.state = 7;
  consumer.idlePower = 300;
  consumer.activePower = 65535;
  ConsumerComponent loadedConsumer;
  // One byte of state and two for each power make 5. 65535 is the largest value two bytes can
  // hold, so a narrower or signed field would show up here.
  EXPECT_EQ(roundTrip(consumer, loadedConsumer).size(), 5u);
  EXPECT_EQ(std::tie(loadedConsumer.state, loadedConsumer.idlePower, loadedConsumer.activePower),
            std::tie(consumer.state, consumer.idlePower, consumer.activePower));

  FarmingComponent farming;
  farming.plant = plant.id;
  farming.toolType = PlantHarvestTypes::Shears;
  farming.toolTimer.reset(250);
  farming.offset = {2, -3};
  FarmingComponent loadedFarming;
  // Four bytes for the plant, one for the tool type, eight for the timer and eight for the offset
  // make 21.
  EXPECT_EQ(roundTrip(farming, loadedFarming, true).size(), 21u);
  EXPECT_EQ(loadedFarming.plant, plant.id);
  EXPECT_EQ(loadedFarming.toolType, PlantHarvestTypes::Shears);
  EXPECT_EQ(loadedFarming.toolTimer.total(), 250);
  EXPECT_EQ(loadedFarming.offset, Vector(2, -3));

  HusbandryComponent husbandry;
  husbandry.monster = monster.id;
  HusbandryComponent loadedHusbandry;
  EXPECT_EQ(roundTrip(husbandry, loadedHusbandry, true).size(), 4u);
  EXPECT_EQ(loadedHusbandry.monster, monster.id);

  FabricatorComponent fabricator;
  fabricator.recipe = "gear";
  FabricatorComponent loadedFabricator;
  // A two-byte length and the four letters of "gear". An empty recipe is the length alone, 2
  // bytes, and reading it leaves the target's recipe untouched.
  EXPECT_EQ(roundTrip(fabricator, loadedFabricator).size(), 6u);
  EXPECT_EQ(loadedFabricator.recipe, "gear");
  // Kept as it stands: an emptied recipe loads as the prototype's.
  fabricator.recipe.clear();
  loadedFabricator.recipe = "prototype's";
  EXPECT_EQ(roundTrip(fabricator, loadedFabricator).size(), 2u);
  EXPECT_EQ(loadedFabricator.recipe, "prototype's");

  ResearchComponent research;
  research.speed = 0.5f;
  research.timer.reset(90);
  research.isActive = true;
  // The keys are ids of living entities, since handle mode has to resolve them when the record is
  // written and read.
  research.setPercentage(plant.id, 40);
  research.setPercentage(monster.id, 70);
  ResearchComponent loadedResearch;
  // A section: u32 length, 4 + 8 + 1 + 2 bytes, then 5 per entry.
  EXPECT_EQ(roundTrip(research, loadedResearch, true).size(), 4u + 15u + 10u);
  EXPECT_EQ(loadedResearch.speed, 0.5f);
  EXPECT_EQ(loadedResearch.timer.total(), 90);
  EXPECT_TRUE(loadedResearch.isActive);
  EXPECT_EQ(loadedResearch.getPercentage(plant.id), 40);
  EXPECT_EQ(loadedResearch.getPercentage(monster.id), 70);
}

TEST_F(MachineComponents, ResearchOfADestroyedEntityLoadsUnderKeyZero) {
  // Kept as it stands: the progress of an entity that was gone when the game was saved merges
  // under key 0.
  Entity& alive = plain();
  Entity& gone = plain();
  // The id is copied first because the reference to the entity must not be used once it has been
  // destroyed and cleaned up.
  const uint32_t goneId = gone.id;
  manager().destroy(goneId);
  manager().cleanup();
  ResearchComponent research;
  research.setPercentage(alive.id, 10);
  research.setPercentage(goneId, 20);
  ResearchComponent loaded;
  roundTrip(research, loaded, true);
  EXPECT_EQ(loaded.getPercentage(alive.id), 10);
  EXPECT_EQ(loaded.getPercentage(0), 20);
}

TEST_F(MachineComponents, ACutResearchSectionLeavesTheNextRecordInPlace) {
  ResearchComponent research;
  // Key 5 belongs to no entity here, which is fine because this record is written without handle
  // mode.
  research.setPercentage(5, 1);
  WriteStream out;
  research.serialize(out);
  std::vector<uint8_t> bytes(out.data(), out.data() + out.size());
  // The section's length takes 4 bytes and the fields before the count take 4 + 8 + 1 = 13, so the
  // count sits at bytes 17 and 18. Both set to 0xFF make it 65535, with a single entry behind it.
  bytes[4 + 13] = 0xFF;  // the count claims far more entries than the section holds
  bytes[4 + 14] = 0xFF;
  bytes.push_back(0xAB);
  ReadStream in(bytes.data(), bytes.size());
  ResearchComponent loaded;
  loaded.deserialize(in);
  // Reading has to stop at the section's stated end, whatever the count claims. Otherwise it would
  // run into the marker, which stands for the next record.
  EXPECT_EQ(in.read<uint8_t>(), 0xAB);
}

}  // namespace
}  // namespace torvo::test

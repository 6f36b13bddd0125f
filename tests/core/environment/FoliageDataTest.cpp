/*
 * Tests how foliage definitions get their ids, from registration by a prefab to the numbering kept
 * in a save. Ids count up from 1 to 254, and id 0 is the empty definition. A cohabitant may name a
 * prefab that has not registered yet; it then reserves an id as a placeholder, which the prefab
 * takes over later. Loading a numbering moves definitions to their saved ids, and the tile lookup,
 * the prefabs' components and the cohabitants' references must follow; a damaged one must leave
 * the table as it was.
 */
#include "FoliageFixture.h"

#include "base/stream/DataStream.h"
#include "support/CaptureLog.h"

namespace torvo::test {
namespace {

using FoliageDataTest = FoliageTest;

TEST_F(FoliageDataTest, RegistrationNumbersPrototypesAndFillsDefaults) {
  const uint8_t moss = foliage("plants.moss", "spreadChance = 5");
  EXPECT_EQ(moss, 1);
  EXPECT_EQ(foliage("plants.moss", "spreadChance = 5"), 1) << "a reloaded prefab keeps its id";
  EXPECT_EQ(FoliageData::next(), 2);
  EXPECT_EQ(Prefab::get(HashString("plants.moss"))->get<FoliageComponent>().id, 1);
  EXPECT_EQ(luaValue("tostring(Prefab.get('plants.moss'):getFoliage())").as<std::string>(), "Foliage<1>");

  const FoliageData& d = FoliageData::get(moss);
  EXPECT_EQ(d.entityID, Prefab::getID(HashString("plants.moss")));
  EXPECT_EQ(d.tileID, TileData::acquireIndex(d.entityID));
  EXPECT_EQ(&FoliageData::ofTile(d.tileID), &d);
  EXPECT_TRUE(d.canGrowAfterChanceFail);
  EXPECT_TRUE(d.requiresEmptyNeighbor);
  EXPECT_TRUE(d.reactivateOnNeighborChange);
  EXPECT_EQ(d.growthDirection, 255);
  EXPECT_EQ(d.spreadRange, TileVector(32, 32));
  EXPECT_EQ(d.spreadTimeRange, IntRange(60000, 120000));
  // The default 32 x 32 range gives 1024 offsets, with (x, y) at index x * 32 + y: (0, 1) at 1 and
  // (31, 31) at 1023. The fern below sets no spreadChance and gets none.
  ASSERT_EQ(d.spreadOffsets.size(), 1024u);
  EXPECT_EQ(d.spreadOffsets.front(), TileVector(0, 0));
  EXPECT_EQ(d.spreadOffsets[1], TileVector(0, 1)) << "x-major";
  EXPECT_EQ(d.spreadOffsets.back(), TileVector(31, 31));
  EXPECT_TRUE(FoliageData::get(foliage("plants.fern")).spreadOffsets.empty());
}

TEST_F(FoliageDataTest, VinesHoldOnThemselvesAndTheirCompatibilitiesCohabitantsFindLaterPrototypes) {
  const uint8_t stone = defineTile("tiles.stone");
  const uint8_t vine = foliage("plants.vine", R"(
      growthType = GrowthType.Vine,
      compatibilities = { Prefab.getID("tiles.dirt"), Prefab.getID("tiles.stone") },
      cohabitants = { FoliageCohabitant.new(Prefab.getID("plants.bloom"), IntRange.new(5, 9), 50, Direction.Bottom) },
      directionalFrames = { [Direction.Top] = { 3, 4 } })");
  const FoliageData& d = FoliageData::get(vine);
  // The vine's own tile type comes first although the rules do not list it, which lets one vine
  // cell hold on to another.
  EXPECT_EQ(d.compatibilities, (std::vector<uint8_t>{d.tileID, dirt, stone}));
  ASSERT_EQ(d.cohabitants.size(), 1u);
  // The vine took id 1, so the unregistered bloom reserves 2. Registering bloom below fills that
  // entry instead of taking id 3.
  const uint8_t placeholder = d.cohabitants[0].id;
  EXPECT_EQ(placeholder, 2);
  EXPECT_EQ(FoliageData::get(placeholder).entityID, Prefab::getID(HashString("plants.bloom")));
  EXPECT_EQ(FoliageData::get(placeholder).tileID, 0) << "a placeholder is empty until its prefab registers";
  EXPECT_EQ(foliage("plants.bloom"), placeholder);
  EXPECT_NE(FoliageData::get(placeholder).tileID, 0);
  EXPECT_EQ(d.directionalFrames.at(1), (std::vector<uint8_t>{3, 4}));
  EXPECT_EQ(luaValue("FoliageData.get(1).cohabitants[1].chance").as<int>(), 50);
}

TEST_F(FoliageDataTest, RegistrationStopsAtTheLastIdAndRefusesIncompleteRules) {
  CaptureLog log;
  // Calls addFoliage directly because the foliage() helper would supply the timeRange this case
  // leaves out. The refusal gives id 0 and uses up no id.
  EXPECT_EQ(luaValue("Prefab.get('plants.bare'):addFoliage({ growthAltitude = IntRange.new(0, 1) }).id").as<int>(), 0);
  EXPECT_TRUE(log.mentions("needs an IntRange under \"timeRange\""));
  EXPECT_EQ(FoliageData::next(), 1);

  // Placeholders of cohabitants take ids without tile types: the host's 260 companions use up the
  // rest of the table.
  EXPECT_EQ(foliage("plants.host", R"(cohabitants = (function()
      local list = {}
      for i = 1, 260 do list[i] = FoliageCohabitant.new(Prefab.getID("plants.kind" .. i), IntRange.new(1, 1), 1, 1) end
      return list
    end)())"),
            1);
  const FoliageData& host = FoliageData::get(1);
  // The host has id 1, so the cohabitant at index i gets id i + 2: index 252 gets 254, the last,
  // and index 253 finds the table full and gets 0. Likewise plants.kind7 is at index 6 and has id
  // 8.
  EXPECT_EQ(host.cohabitants[252].id, 254);
  EXPECT_EQ(host.cohabitants[253].id, 0);
  EXPECT_TRUE(log.mentions("The foliage table is full (254 definitions): cohabitant entity"));
  EXPECT_EQ(FoliageData::next(), 255);
  EXPECT_EQ(foliage("plants.one_too_many"), 0);
  EXPECT_TRUE(log.mentions("The foliage table is full (254 definitions): entity"));
  EXPECT_EQ(FoliageData::next(), 255);
  EXPECT_EQ(FoliageData::get(0).entityID, 0u) << "the empty definition stays empty";
  EXPECT_EQ(foliage("plants.kind7"), 8) << "a placeholder's prototype still finds its id";
}

// Saves the numbering of the three prototypes registered as moss, fern, ivy.
WriteStream savedNumbering() {
  WriteStream out;
  out.writeHandles();
  FoliageData::serializeNumbering(out);
  return out;
}

TEST_F(FoliageDataTest, ALoadPutsDefinitionsBackInTheirSavedOrder) {
  // The priorities differ so that the checks after the load can tell whether a whole definition
  // moved or just its id.
  foliage("plants.moss", "priority = FoliagePriority.Low");
  foliage("plants.fern", "priority = FoliagePriority.Medium");
  foliage("plants.ivy", R"(priority = FoliagePriority.High,
      cohabitants = { FoliageCohabitant.new(Prefab.getID("plants.moss"), IntRange.new(1, 2), 100, Direction.All) })");
  const WriteStream out = savedNumbering();

  // A later run: another prototype first, the same three in another order.
  clearAll();
  TileData::reset();
  FoliageData::reset();
  defineTile("tiles.dirt");
  // These registrations give heather 1, ivy 2, moss 3 as ivy's placeholder and fern 4. The load
  // must turn that into moss 1, fern 2, ivy 3 and heather 4, and ivy's cohabitant from 3 into 1.
  foliage("plants.heather", "priority = FoliagePriority.VeryHigh");
  foliage("plants.ivy", R"(priority = FoliagePriority.High,
      cohabitants = { FoliageCohabitant.new(Prefab.getID("plants.moss"), IntRange.new(1, 2), 100, Direction.All) })");
  foliage("plants.fern", "priority = FoliagePriority.Medium");
  foliage("plants.moss", "priority = FoliagePriority.Low");
  ReadStream in(out.data(), out.size());
  ASSERT_TRUE(in.readHandles());
  ASSERT_TRUE(FoliageData::deserializeNumbering(in));
  EXPECT_EQ(in.remaining(), 0u);

  // Asks the prefab's component for the id, since that copy has to be renumbered along with the
  // table.
  auto idOf = [](const char* prefab) { return Prefab::get(HashString(prefab))->get<FoliageComponent>().id; };
  EXPECT_EQ(idOf("plants.moss"), 1);
  EXPECT_EQ(idOf("plants.fern"), 2);
  EXPECT_EQ(idOf("plants.ivy"), 3);
  EXPECT_EQ(idOf("plants.heather"), 4) << "a definition the save does not know follows the saved ones";
  EXPECT_EQ(FoliageData::next(), 5);
  for (const char* name : {"plants.moss", "plants.fern", "plants.ivy", "plants.heather"}) {
    const FoliageData& d = FoliageData::get(idOf(name));
    EXPECT_EQ(d.id, idOf(name)) << name;
    EXPECT_EQ(d.entityID, Prefab::getID(HashString(name))) << name;
    EXPECT_EQ(d.tileID, TileData::acquireIndex(d.entityID)) << name;
    EXPECT_EQ(FoliageData::ofTile(d.tileID).id, d.id) << name;
  }
  EXPECT_EQ(FoliageData::get(2).priority, FoliagePriority::Medium);
  EXPECT_EQ(FoliageData::get(4).priority, FoliagePriority::VeryHigh);
  EXPECT_EQ(FoliageData::get(3).cohabitants.at(0).id, 1) << "cohabitants follow their prototype's new id";
}

struct DamageCase {
  const char* name;
  std::vector<uint8_t> section;  // the content after the length field
  const char* why;
};

class FoliageDamage : public FoliageTest, public testing::WithParamInterface<DamageCase> {};

TEST_P(FoliageDamage, LeavesEveryDefinitionAsItWas) {
  foliage("plants.moss");
  foliage("plants.fern");
  const DamageCase& c = GetParam();
  WriteStream out;
  out.writeHandles();
  // The length written is the true one, so the damage lies in the content alone.
  out.append(static_cast<uint32_t>(c.section.size()));
  out.write(c.section.data(), static_cast<uint32_t>(c.section.size()));

  CaptureLog log;
  ReadStream in(out.data(), out.size());
  ASSERT_TRUE(in.readHandles());
  EXPECT_FALSE(FoliageData::deserializeNumbering(in));
  EXPECT_TRUE(log.mentions(std::string("Foliage numbering is damaged: ") + c.why))
      << testing::PrintToString(log.texts());
  // Moss and fern hold 1 and 2, so the next id must still be 3.
  EXPECT_EQ(FoliageData::next(), 3);
  EXPECT_EQ(FoliageData::get(1).entityID, Prefab::getID(HashString("plants.moss")));
  EXPECT_EQ(FoliageData::get(2).entityID, Prefab::getID(HashString("plants.fern")));
  EXPECT_EQ(FoliageData::get(0).entityID, 0u);
}

// In ShortIdList the 255 asks for 254 prototypes, but four bytes follow. The names become part of
// the test names, where gtest accepts only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Sections, FoliageDamage,
    testing::Values(DamageCase{"Empty", {}, "it is empty"}, DamageCase{"CountZero", {0}, "it counts no definitions"},
                    DamageCase{"ShortIdList", {255, 1, 0, 0, 0}, "it names fewer than 254 prototypes"}),
    [](const testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

TEST(FoliageDirections, OppositesAndTheNeighbourOrder) {
  EXPECT_EQ(oppositeDirection(FoliageDirection::Top), FoliageDirection::Bottom);
  EXPECT_EQ(oppositeDirection(FoliageDirection::BottomRight), FoliageDirection::TopLeft);
  EXPECT_EQ(oppositeDirection(FoliageDirection::All), FoliageDirection::All);
  // 3 is not a direction with an opposite, and the call throws rather than return a wrong one.
  EXPECT_THROW(oppositeDirection(3), std::out_of_range);
  EXPECT_EQ(FoliageNeighbors.front().direction, FoliageDirection::TopLeft);
  EXPECT_EQ(FoliageNeighbors.back().direction, FoliageDirection::BottomRight);
}

}  // namespace
}  // namespace torvo::test

/*
 * Checks the tile map: reading and writing cells, the change records, the support bits, area and
 * tag queries, and saving and loading. Writes through set and destroy leave records in pending
 * lists, and cleanup moves them to the lists that readers see for one frame. The save tests write
 * the handle tables first and the map section second, and read them back in that order. Loading
 * also moves tile types to their saved slots, so these tests watch the global type table and the
 * prefabs' tile components along with the cells.
 */
#include "TileFixture.h"

#include "base/stream/DataStream.h"
#include "support/CaptureLog.h"

#include <cstring>

namespace torvo::test {
namespace {

class TileMapTest : public TileTest {
protected:
  // The base class goes first because it empties the type table; types defined before it would be
  // lost. The three definitions then take slots 1, 2 and 3.
  void SetUp() override {
    TileTest::SetUp();
    dirt = defineTile("tiles.dirt", R"({ tags = { "soft", "earth" } })");
    stone = defineTile("tiles.stone");
    // A type that is neither solid nor autotiled but still has a slot of its own, so it differs
    // from the empty type 0.
    air = defineTile("tiles.air", "{ solid = false, autotiling = 0 }");
    map.initialize();
  }

  uint8_t dirt = 0, stone = 0, air = 0;
  TileMap map{{64, 64}, 10, 20, 30};
};

TEST_F(TileMapTest, ReadsOutsideSeeTheBoundary) {
  const Tile& outside = map.get({-1, 0});
  EXPECT_EQ(outside.id, Tile::Boundary);
  EXPECT_EQ(outside.frame, 255);
  EXPECT_TRUE(outside.isSolid());
  // The map's own isSolid says false outside, while the boundary tile returned by get says true.
  // Swapping one call for the other changes the answer at the border.
  EXPECT_FALSE(map.isSolid({-1, 0}));
  EXPECT_FALSE(map.isEmpty({64, 0}));
  // The last cell has index 64 * 64 - 1 = 4095, so this is the first index past the end.
  EXPECT_EQ(map.getAtIndex(64 * 64).id, Tile::Boundary);
  EXPECT_FALSE(map.isOpen(TileRect(-1, 0, 0, 0)));
  EXPECT_TRUE(map.isOpen(TileRect(0, 0, 0, 0)));
  EXPECT_EQ(map.get({5, 5}), Tile()) << "a new cell is empty with its frame to recompute";
}

TEST_F(TileMapTest, WritesAreRecordedForOneFrame) {
  map.set({3, 4}, dirt, 7);
  map.set({3, 4}, stone, 8);
  ASSERT_EQ(map.getPendingChanged().size(), 2u);
  EXPECT_EQ(map.getPendingChanged()[1].tile.id, dirt) << "a record holds the cell before the change";
  EXPECT_TRUE(map.getChanged().empty());
  map.cleanup();
  EXPECT_EQ(map.getChanged().size(), 2u);
  EXPECT_TRUE(map.getPendingChanged().empty());
  map.cleanup();
  EXPECT_TRUE(map.getChanged().empty());
  EXPECT_EQ(map.get({3, 4}).id, stone);
  EXPECT_EQ(map.get({3, 4}).quantity, 8);

  // Destroying a cell leaves two records, one in the destroyed list and one in the changed list.
  map.destroy({3, 4});
  EXPECT_EQ(map.getPendingDestroyed().size(), 1u);
  EXPECT_EQ(map.getPendingChanged().size(), 1u);
  map.cleanup();
  ASSERT_EQ(map.getDestroyed().size(), 1u);
  EXPECT_EQ(map.getDestroyed()[0].tile.id, stone);
  EXPECT_TRUE(map.get({3, 4}).isEmpty());

  map.setFast({5, 5}, dirt, 0, 1);
  map.setQuantity({5, 5}, 3);
  map.setFrame({5, 5}, 9);
  // Also drops the changed record left by destroy, so the empty list below speaks for the three
  // plain writes alone.
  map.cleanup();
  EXPECT_TRUE(map.getChanged().empty()) << "plain writes leave no record";
  EXPECT_EQ(map.get({5, 5}).frame, 9);
}

TEST_F(TileMapTest, SetKeepsTheSupportBitAndClearsFoliage) {
  // The third argument is the foliage, set here so that the later set has something to clear.
  map.setFast({2, 2}, dirt, air, 0);
  map.setSupportTiles({{2, 2}}, true, true);
  EXPECT_TRUE(map.get({2, 2}).getSupportFlag());
  map.set({2, 2}, stone, 0);
  // Comparing with the mask itself asks for all of its bits, not just one of them.
  EXPECT_EQ(map.get({2, 2}).extra & TileExtraData::SUPPORTING_ENTITY, TileExtraData::SUPPORTING_ENTITY);
  EXPECT_EQ(map.get({2, 2}).foliage, 0);
  map.setSupportTiles({{2, 2}}, false, false);
  EXPECT_EQ(map.get({2, 2}).extra, 0);
  EXPECT_FALSE(map.get({2, 2}).getSupportFlag());
}

TEST_F(TileMapTest, SetMarksTheNeighbourhoodForRecompute) {
  // New cells already hold 255, the mark for recomputing. Zeroing them first makes it visible
  // which cells the later set marks.
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) map.setFrame({x, y}, 0);
  }
  // setFast leaves the frame alone, so both cells still hold 0 when set runs. From {3, 3} this one
  // is two cells away on each axis and {6, 6} is three.
  map.setFast({1, 1}, dirt, 0, 0);
  map.setFast({6, 6}, dirt, 0, 0);
  map.set({3, 3}, dirt, 0);
  EXPECT_EQ(map.get({1, 1}).frame, 255) << "autotiled cells within two cells are recomputed";
  EXPECT_EQ(map.get({6, 6}).frame, 0) << "cells further away keep their art";
  EXPECT_EQ(map.get({2, 2}).frame, 0) << "empty cells are not autotiled";
}

TEST_F(TileMapTest, AreasAndTags) {
  map.set({1, 1}, dirt, 0);
  // The request is clipped to the map: -5 + 10 = 5, so columns and rows 0 to 4 remain, 25 cells. A
  // request wholly outside gives width 0 instead of an error.
  TileArea area = map.getArea({-5, -5, 10, 10});
  EXPECT_EQ(std::tie(area.x, area.y, area.width, area.height), std::make_tuple(0, 0, 5, 5));
  EXPECT_EQ(area.tiles.size(), 25u);
  EXPECT_EQ(area.get({1, 1}).id, dirt);
  EXPECT_EQ(area.get({5, 1}).id, Tile::Boundary);
  EXPECT_TRUE(area.isSolid({1, 1}));
  EXPECT_FALSE(area.isSolid({9, 9}));
  EXPECT_EQ(map.getArea({60, 60, 10, 10}).width, 4);
  EXPECT_EQ(map.getArea({70, 0, 10, 10}).width, 0);

  // One matching tag is enough: dirt lacks "hard" but has "earth".
  EXPECT_TRUE(map.hasTag({1, 1}, {"hard", "earth"}));
  EXPECT_FALSE(map.hasTag({1, 1}, {"hard"}));
  EXPECT_TRUE(map.hasTag({9, 9}, {})) << "no tags asked: true even for an empty cell";

  // The far edge of a TileRect is included: a width of 1 covers columns 0 and 1 and so meets the
  // dirt at {1, 1}. A width of 0 still covers one cell.
  EXPECT_FALSE(map.isOpen(TileRect(0, 0, 1, 1)));
  EXPECT_TRUE(map.isOpen(TileRect(2, 2, 0, 0)));
  EXPECT_TRUE(map.isOpen(Rect(32, 0, 16, 16)));
  // A Rect is in pixels, with 16 to a cell. Its far edge at exactly 16 stays in cell 0, so the
  // dirt at {1, 1} is not reached.
  EXPECT_TRUE(map.isOpen(Rect(0, 0, 16, 16)));
  EXPECT_FALSE(map.isOpen(Rect(0, 0, 16.5f, 16.5f))) << "an edge past a border reaches the next cell";
  map.setFast({8, 8}, air, 0, 0);
  EXPECT_TRUE(map.isOpen(TileRect(7, 7, 2, 2))) << "non-solid types do not block";
}

TEST_F(TileMapTest, WritesOutsideAreRefused) {
  const Tile before = map.get({0, 0});
  EXPECT_THROW(map.set({-1, 0}, dirt, 0), std::out_of_range);
  EXPECT_THROW(map.set({0, 64}, dirt, 0), std::out_of_range);
  EXPECT_THROW(map.destroy({64, 64}), std::out_of_range);
  EXPECT_THROW(map.setFast({0, -1}, dirt, 0, 0), std::out_of_range);
  EXPECT_THROW(map.setFoliage({99, 0}, 1), std::out_of_range);
  EXPECT_THROW(map.setQuantity({0, 99}, 1), std::out_of_range);
  EXPECT_THROW(map.setAtIndex(64 * 64, 1, 0, 0), std::out_of_range);
  // The first cell is valid and the second is not. The whole list has to be checked before the
  // first write for {0, 0} to stay as it was.
  EXPECT_THROW(map.setSupportTiles({{0, 0}, {-3, 0}}, true, false), std::out_of_range);
  // The cell is inside the map here; the type number is what gets refused.
  EXPECT_THROW(map.set({0, 0}, 255, 0), std::out_of_range);
  EXPECT_EQ(map.get({0, 0}), before) << "a refused list changes none of its cells";
  EXPECT_TRUE(map.getPendingChanged().empty());
}

// A save of the map and the handle tables, loaded after the test rearranged the prefabs.
class TileMapSaveTest : public TileTest {};

TEST_F(TileMapSaveTest, TypesReturnToTheirSavedSlots) {
  const uint8_t dirt = defineTile("tiles.dirt");
  const uint8_t stone = defineTile("tiles.stone");
  const uint8_t sand = defineTile("tiles.sand");
  TileMap saved({32, 32}, 0, 0, 0);
  saved.initialize();
  saved.set({0, 0}, dirt, 1);
  saved.set({1, 0}, stone, 2);
  saved.set({2, 0}, sand, 3);
  WriteStream out;
  // The handle tables go in ahead of the map, because the section names its types by prefab id and
  // the reader needs the tables to make sense of them.
  out.writeHandles();
  saved.serialize(out);

  // A later run: other prefabs registered first, the same ones in another order.
  clearAll();
  // Without this the slots of the first run would still be taken and the new order below would
  // have no effect.
  TileData::reset();
  defineTile("tiles.clay");
  defineTile("tiles.sand");
  defineTile("tiles.stone");
  defineTile("tiles.dirt");
  defineTile("tiles.ice");
  TileMap loaded({32, 32}, 0, 0, 0);
  loaded.initialize();
  ReadStream in(out.data(), out.size());
  ASSERT_TRUE(in.readHandles());
  ASSERT_TRUE(loaded.deserialize(in));

  // Reads the slot from the prefab's component, which loading has to update together with the
  // table. Before the load dirt sits in slot 4; afterwards it is back in 1, and clay, which held
  // 1, has moved to 4.
  auto slotOf = [](const char* prefab) { return Prefab::get(HashString(prefab))->get<TileComponent>().id; };
  EXPECT_EQ(slotOf("tiles.dirt"), dirt);
  EXPECT_EQ(slotOf("tiles.stone"), stone);
  EXPECT_EQ(slotOf("tiles.sand"), sand);
  EXPECT_EQ(slotOf("tiles.clay"), 4);
  EXPECT_EQ(slotOf("tiles.ice"), 5);
  EXPECT_EQ(TileData::count(), 6);
  // Follows each component's slot back to the table, so a type moved in just one of the two places
  // shows up.
  for (const char* name : {"tiles.dirt", "tiles.stone", "tiles.sand", "tiles.clay", "tiles.ice"}) {
    EXPECT_EQ(TileData::table()[slotOf(name)].entityID, Prefab::getID(HashString(name))) << name;
  }
  EXPECT_EQ(loaded.get({1, 0}).id, stone);
  EXPECT_EQ(loaded.get({2, 0}).quantity, 3);
  EXPECT_TRUE(Tile::get(Tile::Boundary).solid);
}

struct DamageCase {
  // Edits the section in place. One that changes the size calls setLength afterwards.
  const char* name;
  // Changes the bytes of a saved section of a 32 x 32 map (section length first).
  void (*damage)(std::vector<uint8_t>& bytes, uint32_t otherPrefab);
  const char* logged;
};

class TileMapDamage : public TileTest, public testing::WithParamInterface<DamageCase> {};

constexpr size_t TilesAt = 4;               // after the section length
// 32 * 32 cells of 10 bytes after the length put the one-byte count at 10244; the 4-byte prefab
// ids of the types follow it.
constexpr size_t CountAt = 4 + 32 * 32 * 10;  // the type count

TEST_P(TileMapDamage, DamagedSectionChangesNothing) {
  const uint8_t dirt = defineTile("tiles.dirt");
  defineTile("tiles.stone");
  TileMap map({32, 32}, 0, 0, 0);
  map.initialize();
  map.set({0, 0}, dirt, 0);
  // Fetched before the handle tables are written, because the TypeNotATile case puts this id into
  // the section.
  const uint32_t rock = Prefab::getID(HashString("items.rock"));
  WriteStream handles;
  handles.writeHandles();
  // A stream of its own keeps the offsets counted from the start of the section, and leaves the
  // handle tables undamaged.
  WriteStream out;
  map.serialize(out);
  std::vector<uint8_t> section(out.data(), out.data() + out.size());
  GetParam().damage(section, rock);
  std::vector<uint8_t> bytes(handles.data(), handles.data() + handles.size());
  bytes.insert(bytes.end(), section.begin(), section.end());

  // The saved cell holds dirt, so emptying it now makes a partly applied load visible in the
  // comparison.
  map.set({0, 0}, 0, 0);
  const std::vector<Tile> before = map.tiles;
  // A copy taken before the load; the reference that table() gives would follow any change.
  const auto table = std::make_unique<TileData::Table>(TileData::table());
  const uint8_t count = TileData::count();
  CaptureLog log;
  ReadStream in(bytes.data(), bytes.size());
  ASSERT_TRUE(in.readHandles());
  EXPECT_FALSE(map.deserialize(in));
  EXPECT_TRUE(in.failed());
  EXPECT_TRUE(log.mentions(GetParam().logged)) << testing::PrintToString(log.texts());
  EXPECT_EQ(map.tiles, before);
  EXPECT_EQ(TileData::count(), count);
  for (uint32_t slot = 0; slot < TileData::Slots; ++slot) EXPECT_EQ(TileData::table()[slot].entityID, (*table)[slot].entityID);
}

// Makes the length prefix agree with the resized section, so loading gets past the length and
// fails on the content. Cutting to 100 bytes, for example, stores 96. The section must still hold
// its first 4 bytes.
void setLength(std::vector<uint8_t>& bytes) {
  const uint32_t length = static_cast<uint32_t>(bytes.size() - 4);
  std::memcpy(bytes.data(), &length, 4);
}

// The single-byte cases rely on the cell layout: offset 0 is the type, 1 the foliage and 5 the
// adaptation, with the second cell starting 10 bytes on. TypeNamedTwice copies the first id over
// the second, which needs the two types the test defines.
INSTANTIATE_TEST_SUITE_P(
    TileMap, TileMapDamage,
    testing::Values(
        DamageCase{"Truncated", [](auto& b, uint32_t) { b.resize(100); setLength(b); }, "shorter than a map"},
        DamageCase{"TypeListShort", [](auto& b, uint32_t) { b.resize(CountAt + 3); setLength(b); }, "type list is short"},
        DamageCase{"TrailingBytes", [](auto& b, uint32_t) { b.insert(b.end(), 4, 0); setLength(b); }, "size differs"},
        DamageCase{"NoTypes", [](auto& b, uint32_t) { b[CountAt] = 0; b.resize(CountAt + 1); setLength(b); }, "names no tile types"},
        DamageCase{"TileId255", [](auto& b, uint32_t) { b[TilesAt + 10] = 255; }, "names type 255"},
        DamageCase{"TileIdNotSaved", [](auto& b, uint32_t) { b[TilesAt + 10] = 40; }, "names type 40"},
        DamageCase{"FoliageNotSaved", [](auto& b, uint32_t) { b[TilesAt + 1] = 200; }, "foliage 200"},
        DamageCase{"Adaptation16", [](auto& b, uint32_t) { b[TilesAt + 5] = 16; }, "adaptation 16"},
        DamageCase{"TypeNamedTwice", [](auto& b, uint32_t) { std::memcpy(&b[CountAt + 5], &b[CountAt + 1], 4); }, "named twice"},
        DamageCase{"TypeNotATile", [](auto& b, uint32_t rock) { std::memcpy(&b[CountAt + 1], &rock, 4); },
                   "defines no tile type"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace torvo::test

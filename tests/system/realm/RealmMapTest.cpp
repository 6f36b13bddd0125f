/*
 * Checks how a realm map folds two tile maps, a transport grid and placed entities into one packed
 * cell per tile, and when those cells reach the view. initializeTrueMemory fills the cells first,
 * handleTileChanges, handleEntityPlaced and handleEntityRemoved then keep them current, and the
 * tests read them back from mapMemory. The update call carries cells into a second array,
 * shownMap, once addVisibleArea has uncovered them. Later tests cover the view arithmetic, saving
 * and loading, and drawing, with grid lines read from the renderer's line list and colours from
 * rendered pixels.
 */
#include "../render/RenderFixture.h"

#include "base/stream/DataStream.h"
#include "core/EntityManager.h"
#include "core/world/TileMap.h"
#include "support/CaptureLog.h"
#include "support/GpuFixture.h"
#include "system/lighting/LightingLayer.h"
#include "system/realm/RealmMap.h"
#include "system/transport/TransportSystem.h"
#include "support/LuaRun.h"

namespace torvo::test {
namespace {

// Stands in for the plant component: the map knows plants by the kind's id.
struct Plant : ComponentKind<Plant, Saved::No> {
  static constexpr std::string_view TypeName = "plant";
  // The id is hashed from the name, so changing the string would make the map take this entity for
  // an ordinary one: its placed cell would hold 0 instead of 1.
  static constexpr uint32_t Cid = hash_str32(TypeName);
  static constexpr auto fields() { return std::tuple{&Plant::stage}; }
  int stage = 0;
};

class RealmCells : public testing::Test {
protected:
  void SetUp() override {
    TileData::reset();
    foreground.initialize();
    background.initialize();
    lines.initialize();
    map.initialize(40);
  }
  void TearDown() override { TileData::reset(); }

  // Cells lie row by row and the 4 is this fixture's world width, so (2, 1) is index 6. The index
  // is not checked: x and y must be 0 to 3.
  uint32_t cell(int32_t x, int32_t y) const { return map.mapMemory[static_cast<size_t>(x + y * 4)]; }

  TileMap foreground{{4, 4}, 1, 2, 3};
  TileMap background{{4, 4}, 1, 2, 3};
  TransportSystem lines{{4, 4}, 1, 2, 3, 4};
  RealmMap map{{4, 4}};
};

TEST_F(RealmCells, ForegroundOverTransportOverBackWallAndPlacedEntitiesStay) {
  // Column 0 gets three layers, column 1 two, column 2 one and column 3 none, so each step to the
  // right takes away the previous winner and shows what lies under it.
  foreground.setFast({0, 0}, 5, 0, 0);
  background.setFast({0, 0}, 6, 0, 0);
  lines.set({0, 0}, TransportTileData::FluidSinkId, 0);
  lines.set({1, 0}, TransportTileData::FluidSinkId, 0);
  background.setFast({1, 0}, 6, 0, 0);
  background.setFast({2, 0}, 6, 0, 0);
  // The last argument makes the cells known from the start, without any light; that is the 1 at
  // the end of the expected cells.
  map.initializeTrueMemory(foreground, background, &lines, true);
  EXPECT_EQ(cell(0, 0), realmCell(5, RealmKind::Foreground, 1));
  EXPECT_EQ(cell(1, 0), realmCell(TransportTileData::FluidSinkId, RealmKind::Transport, 1));
  EXPECT_EQ(cell(2, 0), realmCell(6, RealmKind::Background, 1));
  EXPECT_EQ(cell(3, 0), realmCell(0, 0, 1));  // empty, but known

  Entity plant(5);
  plant.set(std::make_unique<Plant>());
  Entity chest(6);
  map.handleEntityPlaced(plant, TileRect(0, 3, 1, 1));
  EXPECT_EQ(cell(0, 3), realmCell(1, RealmKind::Placed, 1));
  map.handleEntityPlaced(chest, TileRect(1, 1, 2, 1));
  map.handleEntityPlaced(chest, TileRect(3, 3, 5, 5));  // reaches outside the world: clipped
  EXPECT_EQ(cell(1, 1), realmCell(0, RealmKind::Placed, 1));
  EXPECT_EQ(cell(3, 3), realmCell(0, RealmKind::Placed, 1));
  foreground.set({1, 1}, 5, 0);  // a tile change under a building keeps the building
  foreground.cleanup();
  map.handleTileChanges(foreground, background, &lines);
  EXPECT_EQ(cell(1, 1), realmCell(0, RealmKind::Placed, 1));
  map.handleEntityRemoved(TileRect(1, 1, 1, 1), foreground, background, &lines);
  // Tile 5 was set while the building stood and comes up only now, because removal reads the tile
  // maps again.
  EXPECT_EQ(cell(1, 1), realmCell(5, RealmKind::Foreground, 1));
  EXPECT_EQ(cell(2, 1), realmCell(0, RealmKind::Placed, 1));  // only the area is recomputed
}

// The transport grid's change list of the frame reaches the map between the two tile maps' lists.
TEST_F(RealmCells, TransportChangesRecomputeTheirCells) {
  background.setFast({2, 2}, 6, 0, 0);
  map.initializeTrueMemory(foreground, background, &lines, true);
  lines.cleanup();
  lines.set({2, 2}, TransportTileData::FluidSourceId, 0);
  lines.set({3, 2}, TransportTileData::FluidSinkId, 0);
  lines.set({9, 9}, TransportTileData::FluidSinkId, 0);  // outside: ignored by both
  map.handleTileChanges(foreground, background, &lines);
  EXPECT_EQ(cell(2, 2), realmCell(TransportTileData::FluidSourceId, RealmKind::Transport, 1));
  EXPECT_EQ(cell(3, 2), realmCell(TransportTileData::FluidSinkId, RealmKind::Transport, 1));
  lines.cleanup();
  lines.set({2, 2}, 0, 0);  // the line goes: the back wall shows again
  map.handleTileChanges(foreground, background, &lines);
  EXPECT_EQ(cell(2, 2), realmCell(6, RealmKind::Background, 1));
  // The second round changes only (2, 2), so the sink beside it has to keep its cell.
  EXPECT_EQ(cell(3, 2), realmCell(TransportTileData::FluidSinkId, RealmKind::Transport, 1));
}

// Scripts hand the transport grid (or nil) to the map's tile functions.
TEST_F(RealmCells, ScriptsPassTheTransportGrid) {
  background.setFast({0, 0}, 6, 0, 0);
  const binding::StateView lua(luaState());
  lua.set("realm", &map).set("fg", &foreground).set("bg", &background).set("lines", &lines);
  EXPECT_EQ(runLua(lua, R"(
    realm:initializeTrueMemory(fg, bg, lines, true)
    lines:set(TileVector.new(1, 2), 2, 0)
    realm:handleTileChanges(fg, bg, lines)
    realm:handleEntityRemoved(TileRect.new(0, 0, 1, 1), fg, bg, nil)
    local own = TransportSystem.new(TileVector.new(4, 4), 1, 2, 3, 4)  -- held by Lua
    own:initialize()
    own:set(TileVector.new(3, 3), 1, 0)
    realm:handleTileChanges(fg, bg, own)
    return "ok"
  )"),
            "ok");
  // These globals point at members of the fixture, so they are cleared before the members go and
  // leave no dangling pointer in the Lua state.
  lua.set("realm", nullptr).set("fg", nullptr).set("bg", nullptr).set("lines", nullptr);
  // The grid made in Lua has no line at (1, 2), yet the cell set from the first grid stays: a
  // change list recomputes its own tiles, not the whole map.
  EXPECT_EQ(cell(1, 2), realmCell(2, RealmKind::Transport, 1));
  EXPECT_EQ(cell(0, 0), realmCell(6, RealmKind::Background, 1));
  EXPECT_EQ(cell(3, 3), realmCell(1, RealmKind::Transport, 1));
}

TEST(RealmSeen, LitTilesAreSeenAndUncoveredAreasShow) {
  // There is no fixture here, so the shared tile table is reset by hand at both ends of the test.
  TileData::reset();
  TileMap foreground({16, 16}, 1, 2, 3);
  TileMap background({16, 16}, 1, 2, 3);
  foreground.initialize();
  background.initialize();
  for (int32_t x = 0; x < 16; ++x) background.setFast({x, 5}, 6, 0, 0);  // a wall row: light stops under it
  RealmMap map({16, 16});
  map.initialize(40);
  // With false nothing starts out known, so the known marks checked below can come only from the
  // light.
  map.initializeTrueMemory(foreground, background, nullptr, false);
  LightingLayer light(300, foreground, background);
  light.initialize();
  std::fill(light.explored.begin(), light.explored.end(), ExploredState::Explored);
  light.ambient = 30;
  light.ambientCuttoff = 0;
  light.compute(PixelRect(0, 0, 256, 256));  // the sky lights row 0; 30 reaches three rows down
  map.update(light);
  auto at = [&](int32_t x, int32_t y) { return map.mapMemory[static_cast<size_t>(x + y * 16)]; };
  EXPECT_EQ(at(0, 0), realmCell(0, 0, 1));
  EXPECT_EQ(at(0, 3), realmCell(0, 0, 1));
  EXPECT_EQ(at(0, 4), 0u);
  // The wall's kind and id are stored even where no light falls; only the known mark stays 0.
  EXPECT_EQ(at(0, 5), realmCell(6, RealmKind::Background, 0));
  EXPECT_EQ(map.shownMap[0], 0u);  // not uncovered yet
  // The area is wider than the 16 tiles of the map but one row high. Index 0 is (0, 0), inside it;
  // index 16 is (0, 1), which is lit but outside, so it stays 0.
  map.addVisibleArea(TileRect(0, 0, 40, 1));
  map.update(light);
  EXPECT_EQ(map.shownMap[0], realmCell(0, 0, 1));
  EXPECT_EQ(map.shownMap[16], 0u);
  TileData::reset();
}

TEST_F(RealmCells, ViewArithmetic) {
  map.position = Vector(10, 20);
  map.scale = 2;
  // x is (9 - 10) / 2 = -0.5 and y is (25 - 20) / 2 = 2.5. A point just left of the map therefore
  // still gives column 0, so the result alone cannot tell that it lies outside.
  EXPECT_EQ(map.getTilePositionAt(Vector(9, 25)), TileVector(0, 2));  // -0.5 tiles truncates to 0
  map.zoomOnPosition(Vector(10, 20), 4);
  EXPECT_EQ(map.position, Vector(10, 20));
  EXPECT_EQ(map.scale, 4.0f);
  // At scale 4 the point is (30 - 10) / 4 = 5 tiles in. To keep it there at scale 8, position.x
  // has to move to 30 - 5 * 8 = -10.
  map.zoomOnPosition(Vector(30, 20), 8);  // the point under (30, 20) stays there
  EXPECT_EQ(map.getTilePositionAt(Vector(30, 20)), TileVector(5, 0));
}

TEST_F(RealmCells, ASavedMapLoadsOnlyIntoAWorldOfItsSize) {
  foreground.setFast({3, 3}, 5, 0, 0);
  map.initializeTrueMemory(foreground, background, nullptr, true);
  // A value written by hand, found nowhere in mapMemory, proves that the second image is saved and
  // loaded on its own.
  map.shownMap[2] = 77;
  WriteStream out;
  map.serialize(out);
  RealmMap same({4, 4});
  ReadStream in(out.data(), out.size());
  ASSERT_TRUE(same.deserialize(in));
  EXPECT_EQ(same.mapMemory, map.mapMemory);
  EXPECT_EQ(same.shownMap[2], 77u);

  RealmMap wider({8, 4});
  wider.initialize(41);
  CaptureLog log;
  ReadStream other(out.data(), out.size());
  EXPECT_FALSE(wider.deserialize(other));
  EXPECT_EQ(wider.mapMemory.size(), 32u);
  EXPECT_TRUE(log.mentions("Realm map section holds 16 cells"));

  ReadStream cut(out.data(), out.size() - 9);  // the second image is short
  RealmMap damaged({4, 4});
  damaged.initialize(42);
  EXPECT_FALSE(damaged.deserialize(cut));
  // The first image is still whole in the cut record, but none of it may be kept: a failed load
  // leaves the cells as initialize made them.
  EXPECT_EQ(damaged.mapMemory, std::vector<uint32_t>(16, 0));
}

class RealmPixels : public RenderFixture {
protected:
  void TearDown() override {
    // The map goes before the base class tears down, while the fixture's renderer still exists.
    map.reset();
    TileData::reset();
    RenderFixture::TearDown();
  }
  std::unique_ptr<RealmMap> map;
};

TEST_F(RealmPixels, GridLinesEvery192TilesWithoutOneAtAnUnevenEdge) {
  start(gpu::Backend::Recording);
  // 384 is twice 192, so its last line falls on the edge; 300 ends between two multiples and gets
  // no closing line.
  for (const auto& [width, expected] : {std::pair{384, std::vector<float>{0, 192, 384}}, std::pair{300, std::vector<float>{0, 192}}}) {
    map = std::make_unique<RealmMap>(TileVector(width, 10));
    map->initialize(50);
    std::vector<float> vertical;
    layer(60, RenderPassTypes::UI, [&](Renderer& r) {
      map->draw(r, PixelRect(0, 0, Width, Height));
      for (uint16_t i = 0; i < r.lineCount(); ++i) {
        const LineInstance& line = r.lines()[i];
        if (line.start[0] == line.end[0]) vertical.push_back(line.start[0]);
      }
    });
    renderer->render();
    // The callback holds references to this round's vector, so it must be gone before the next
    // round renders.
    renderer->removeLayer(RenderPassTypes::UI, 60);
    EXPECT_EQ(vertical, expected) << "width " << width;
  }
}

TEST_F(RealmPixels, TheMapTextureShowsUncoveredCellsInTheirColours) {
  start(gpu::Backend::OpenGL);
  TileData::reset();
  TileData::table()[1].mapColor = Color(0, 255, 0, 255);
  TileData::table()[2].mapBackwallColor = Color(0, 0, 255, 255);
  TileMap foreground({8, 8}, 1, 2, 3);
  TileMap background({8, 8}, 1, 2, 3);
  foreground.initialize();
  background.initialize();
  foreground.setFast({1, 1}, 1, 0, 0);
  background.setFast({2, 1}, 2, 0, 0);
  background.setFast({6, 6}, 2, 0, 0);  // known, never uncovered
  TransportSystem lines({8, 8}, 1, 2, 3, 4);
  lines.initialize();
  lines.set({3, 1}, TransportTileData::FluidSinkId, 0);  // a definition without a map colour: white
  map = std::make_unique<RealmMap>(TileVector(8, 8));
  map->initialize(50);
  map->initializeTrueMemory(foreground, background, &lines, true);
  map->addVisibleArea(TileRect(0, 0, 4, 4));
  // A light layer that was never computed is enough, since the cells are already known; update
  // only has to carry the uncovered ones into shownMap.
  map->update(LightingLayer(1, foreground, background));
  map->scale = 4;
  map->gridLines = false;
  map->setVisible(true);
  const gpu::test::Image screen = renderAndRead();
  ASSERT_EQ(screen.width, uint32_t(Width));
  // At scale 4 a pixel divided by 4 gives its cell: (5, 5) is in (1, 1), (9, 6) in (2, 1), (13, 6)
  // in (3, 1) and (26, 26) in (6, 6).
  EXPECT_EQ(gpu::test::hex(screen.at(5, 5)), gpu::test::hex(0x00FF00FF));
  EXPECT_EQ(gpu::test::hex(screen.at(9, 6)), gpu::test::hex(0x0000FFFF));
  EXPECT_EQ(gpu::test::hex(screen.at(13, 6)), gpu::test::hex(0xFFFFFFFF));
  EXPECT_EQ(gpu::test::hex(screen.at(1, 1)), gpu::test::hex(0x858ABAFF));  // explored air
  EXPECT_EQ(gpu::test::hex(screen.at(26, 26)), gpu::test::hex(0x181818FF));  // not uncovered: the dark backdrop
}

}  // namespace
}  // namespace torvo::test

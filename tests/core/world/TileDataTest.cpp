/*
 * Checks how tile definitions become records in the shared tile-type table, and how a texture
 * region is cut into frames. A definition written as Lua text goes through defineTile, which loads
 * it into a slot and returns the slot number; the tests then read the record through Tile::get or
 * straight from the table. That table is global and the fixture resets it around each test that
 * uses it, so slot numbers start again at 1 and follow the order of definitions inside one test.
 * The frame cases leave the table alone and work on a single TileData.
 */
#include "TileFixture.h"

#include "core/image/Atlases.h"
#include "support/CaptureLog.h"

namespace torvo::test {
namespace {

using TileDataTest = TileTest;

TEST_F(TileDataTest, EmptyDefinitionGivesTheDefaultRecord) {
  const uint8_t slot = defineTile("tiles.dirt");
  ASSERT_EQ(slot, 1);
  const TileData& dirt = Tile::get(slot);
  EXPECT_TRUE(dirt.solid);
  EXPECT_TRUE(dirt.needsSupport);
  EXPECT_EQ(dirt.autotiling, AutotilingType::ALWAYS);
  EXPECT_EQ(dirt.opacity, 128);
  // Half of what a 16-pixel cell leaves over: (16 - 20) / 2 = -2 on both axes, which centres the
  // larger frame on its cell.
  EXPECT_EQ(dirt.offset, PixelVector(-2, -2));  // frame size 20 x 20
  EXPECT_EQ(dirt.terrainSound, "GENERIC");
  EXPECT_EQ(dirt.maxBuildRadius, 99);
  EXPECT_EQ(dirt.lightColor, Color(255, 255, 255, 255));
  EXPECT_EQ(dirt.mapColor, Color(255, 255, 255, 255));
  EXPECT_EQ(dirt.drawLayer, TileDrawLayer::MIDGROUND);
  EXPECT_FLOAT_EQ(dirt.friction, 0.95f);
  EXPECT_EQ(dirt.entityID, Prefab::getID(HashString("tiles.dirt")));
  // The empty type in slot 0 is counted, so one definition gives 2. The boundary type is not,
  // although its slot can already be read.
  EXPECT_EQ(TileData::count(), 2);

  // The empty and the boundary types.
  EXPECT_FALSE(Tile::get(0).solid);
  EXPECT_EQ(Tile::get(0).autotiling, AutotilingType::NEVER);
  EXPECT_TRUE(Tile::get(Tile::Boundary).solid);
  EXPECT_TRUE(Tile::get(255).solid) << "id 255 reads as the boundary type, never past the table";
}

TEST_F(TileDataTest, DefinitionKeysFillTheRecord) {
  const uint8_t slot = defineTile("tiles.glass", R"({
      solid = false, priority = 300, durability = 7, opacity = 3, intensity = 9, loot = "shards",
      lightColor = Color.new(1, 2, 3, 4), terrainSound = "GLASS", drawLayer = 2, autotiling = 1,
      frameSize = PixelVector.new(16, 24), tags = { "clear", "brittle", 5 }, isSlopeable = false,
      sample = "items.glass", preview = "glass_preview", extra = 16, friction = "sticky" })");
  const TileData& glass = Tile::get(slot);
  EXPECT_FALSE(glass.solid);
  EXPECT_FALSE(glass.needsSupport) << "needsSupport follows solid when absent";
  // 300 - 256 leaves 44; there is no error and no clamp to 255.
  EXPECT_EQ(glass.priority, 300 % 256) << "numbers are cut to the field's width";
  EXPECT_EQ(glass.durability, 7);
  EXPECT_EQ(glass.opacity, 3);
  EXPECT_EQ(glass.intensity, 9);
  EXPECT_EQ(glass.loot, "shards");
  EXPECT_EQ(glass.lightColor, Color(1, 2, 3, 4));
  EXPECT_EQ(glass.terrainSound, "GLASS");
  EXPECT_EQ(glass.drawLayer, TileDrawLayer::FOREGROUND);
  EXPECT_EQ(glass.autotiling, AutotilingType::SELF);
  // (16 - 16) / 2 = 0 across and (16 - 24) / 2 = -4 down, from the frame size given in the
  // definition.
  EXPECT_EQ(glass.offset, PixelVector(0, -4));
  EXPECT_TRUE(glass.hasTag("clear"));
  EXPECT_TRUE(glass.hasTag("brittle"));
  // The tag list held the number 5. It is kept as text, so a lookup needs the string.
  EXPECT_TRUE(glass.hasTag("5"));
  EXPECT_FALSE(glass.isSlopeable);
  EXPECT_EQ(glass.sample, Prefab::getID(HashString("items.glass")));
  EXPECT_EQ(glass.preview, HashString("glass_preview"));
  EXPECT_EQ(glass.extra, 16);
  EXPECT_FLOAT_EQ(glass.friction, 0.95f) << "a value of another type counts as absent";
}

TEST_F(TileDataTest, LoadingAPrefabAgainKeepsItsSlot) {
  defineTile("tiles.dirt");
  const uint8_t stone = defineTile("tiles.stone", R"({ drop = "items.rock", sample = "items.pebble", speed = 0.5 })");
  const uint32_t rock = Prefab::getID(HashString("items.rock"));
  EXPECT_EQ(Tile::get(stone).drop, rock);

  // A second load does not reset the record as a whole: with an empty definition, drop and speed
  // stay as they were while sample goes back to 0.
  EXPECT_EQ(defineTile("tiles.stone", "{}"), stone);
  EXPECT_EQ(TileData::count(), 3);
  EXPECT_EQ(Tile::get(stone).drop, rock) << "drop is kept when the new definition has none";
  EXPECT_EQ(Tile::get(stone).sample, 0u) << "sample is not";
  EXPECT_FLOAT_EQ(Tile::get(stone).speed, 0.5f);

  EXPECT_EQ(TileData::acquireIndex(Prefab::getID(HashString("tiles.stone"))), stone);
}

TEST_F(TileDataTest, AcquireIndexFirstMakesTheBoundarySolid) {
  // Before any load: the first use registers into slot 1, not 0, and closes the boundary.
  const uint8_t moss = TileData::acquireIndex(Prefab::getID(HashString("foliage.moss")));
  EXPECT_EQ(moss, 1);
  EXPECT_TRUE(Tile::get(Tile::Boundary).solid);
  EXPECT_EQ(Tile::get(0).entityID, 0u);
  // Loading and acquireIndex hand out slots from the same sequence, so the next type follows moss.
  EXPECT_EQ(defineTile("tiles.dirt"), 2);
}

TEST_F(TileDataTest, AFullTableRefusesAnotherType) {
  // Ids 1001 to 1254 land in slots 1 to 254, each in slot id - 1000. With the empty type in slot 0
  // that makes the 255 entries counted below.
  for (uint32_t id = 1; id < TileData::Slots; ++id) TileData::acquireIndex(1000 + id);
  EXPECT_EQ(TileData::count(), 255);
  EXPECT_EQ(TileData::table()[254].entityID, 1254u) << "the 254th type takes the boundary slot";
  EXPECT_THROW(TileData::acquireIndex(5000), std::runtime_error);
  EXPECT_EQ(TileData::acquireIndex(1010), 10) << "types already there are still found";
}

TEST_F(TileDataTest, ArtComesFromTheAtlasRegion) {
  const uint16_t region = atlases::registerRegion(HashString("test.tiles.stone"), "tiles/stone.png", ResourceHandle{0x10101},
                                                  {100, 200, 64, 96});
  atlases::registerRegion(HashString("test.tiles.stone_snow"), "tiles/snow.png", ResourceHandle{0x20101}, {100, 200, 64, 96});
  CaptureLog log;
  const uint8_t slot = defineTile("tiles.stone", R"({ frameSize = PixelVector.new(16, 16),
      adaptations = { items = { [3] = "test.tiles.stone_snow", [20] = "test.tiles.stone_snow" } } })", region);
  const TileData& stone = Tile::get(slot);
  EXPECT_EQ(stone.atlas, region);
  // 64 / 16 gives 4 columns. An autotiled variant is 3 rows high, so 96 / (3 * 16) gives 2
  // variants, and 4 * 3 * 2 = 24 frames.
  EXPECT_EQ(stone.frame_count, 4);
  EXPECT_EQ(stone.variant_count, 2);
  ASSERT_EQ(stone.frames.size(), 24u);
  // Frames run row by row: 23 is column 3 of row 5, at x = 100 + 3 * 16 = 148 and y = 200 + 5 * 16
  // = 280.
  EXPECT_EQ(stone.frames[23], PixelRect(148, 280, 16, 16));
  EXPECT_EQ(stone.adaptations[0].texture, ResourceHandle{0x10101});
  EXPECT_EQ(stone.adaptations[3].texture, ResourceHandle{0x20101});
  // An adaptation without an entry of its own falls back to the texture of the tile's region, as
  // index 0 does above.
  EXPECT_EQ(stone.adaptations[15].texture, ResourceHandle{0x10101});
  EXPECT_TRUE(log.mentions("adaptation entries are an index 0 to 15")) << "index 20 is refused";
}

struct FrameCase {
  const char* name;
  PixelRect region;
  PixelRect illum;
  PixelVector frameSize;
  AutotilingType autotiling;
  int frameCount, variantCount, frames, illumFrames;
};

class TileFrames : public testing::TestWithParam<FrameCase> {};

TEST_P(TileFrames, RegionIsCutIntoFrames) {
  const FrameCase& c = GetParam();
  TileData data;
  // Has to be set before the cut, which reads it: the same region gives 24 frames with ALWAYS and
  // 8 with NEVER.
  data.autotiling = c.autotiling;
  CaptureLog log;
  data.cutFrames(c.region, c.illum, c.frameSize);
  EXPECT_EQ(data.frame_count, c.frameCount);
  EXPECT_EQ(data.variant_count, c.variantCount);
  EXPECT_EQ(static_cast<int>(data.frames.size()), c.frames);
  EXPECT_EQ(static_cast<int>(data.illumFrames.size()), c.illumFrames);
  // With 4 columns, index 5 is column 1 of row 1, so one rectangle checks both the step across and
  // the step down.
  if (c.frames > 5) {
    EXPECT_EQ(data.frames[5], PixelRect(c.region.x + c.frameSize.x, c.region.y + c.frameSize.y, c.frameSize.x, c.frameSize.y));
  }
  if (c.illumFrames > 0) {
    EXPECT_EQ(data.illumFrames[0], PixelRect(c.illum.x, c.illum.y, c.frameSize.x, c.frameSize.y));
  }
}

// An illum rectangle brings the variants of the same region from 2 down to 1. Without autotiling
// the 2 variants remain but list one row each, 4 * 2 = 8 frames. A missing texture or a frame side
// of zero or less gives no frames at all.
INSTANTIATE_TEST_SUITE_P(
    TileData, TileFrames,
    testing::Values(FrameCase{"Autotiled", {100, 200, 64, 96}, {}, {16, 16}, AutotilingType::ALWAYS, 4, 2, 24, 0},
                    FrameCase{"Illuminated", {100, 200, 64, 96}, {300, 0, 64, 96}, {16, 16}, AutotilingType::ALWAYS, 4, 1, 12, 12},
                    FrameCase{"NotAutotiled", {0, 0, 64, 96}, {}, {16, 16}, AutotilingType::NEVER, 4, 2, 8, 0},
                    FrameCase{"NoTexture", {}, {}, {20, 20}, AutotilingType::ALWAYS, 0, 0, 0, 0},
                    FrameCase{"ZeroFrameWidth", {0, 0, 64, 96}, {}, {0, 16}, AutotilingType::ALWAYS, 0, 0, 0, 0},
                    FrameCase{"NegativeFrameSize", {0, 0, 64, 96}, {}, {16, -16}, AutotilingType::ALWAYS, 0, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace torvo::test

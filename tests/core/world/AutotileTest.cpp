/*
 * Checks how a tile map turns neighbouring tiles into frames, edges, slopes and corner overlays,
 * and how these become quads. Tests place tiles with setFast(), call build() to compute the art of
 * the marked cells, then read the result back from the tiles. The tile types differ in their
 * autotiling mode, which decides whom they join. The order in which types are defined matters,
 * since their ids settle which one draws a shared edge.
 */
#include "TileFixture.h"

#include "core/image/Atlases.h"
#include "support/CaptureLog.h"

#include <set>

namespace torvo::test {
namespace {

// One chunk built once: every cell marked for recompute gets its art.
class AutotileTest : public TileTest {
protected:
  void SetUp() override {
    TileTest::SetUp();
    dirt = defineTile("tiles.dirt", "{ solid = false }");
    grass = defineTile("tiles.grass", "{ solid = false }");
    brick = defineTile("tiles.brick", "{ solid = false, autotiling = 1 }");
    map.initialize();
  }

  // The groups start empty on each call, so the sum counts the quads of this build alone; an edge
  // adds a quad to that of its tile.
  int32_t build() {
    absl::flat_hash_map<uint32_t, TileGroup> groups;
    map.buildChunk(groups, 0, 0, true);
    int32_t quads = 0;
    for (const auto& [key, group] : groups) quads += group.quads;
    return quads;
  }
  const Tile& at(int32_t x, int32_t y) const { return map.get({x, y}); }

  uint8_t dirt = 0, grass = 0, brick = 0;
  TileMap map{{32, 32}, 10, 20, 30};
};

// A frame is the sum of one bit per joined side: 2 for the right, 4 for below, 8 for the left. So
// the left tile gets frame 2 and the right one 8, and the edge value 8 likewise means the left
// side.
TEST_F(AutotileTest, NeighboursLinkAndTheHigherIdDrawsTheEdge) {
  map.setFast({5, 5}, dirt, 0, 0);
  EXPECT_EQ(build(), 1);
  EXPECT_EQ(at(5, 5).frame, 0);
  EXPECT_EQ(at(5, 5).getEdges(), 0);

  map.setFast({6, 5}, grass, 0, 0);
  // This tile already got its art in the first build and must be marked again to notice its new
  // neighbour.
  map.invalidate(5, 5);
  EXPECT_EQ(build(), 3) << "two tiles and one edge";
  EXPECT_EQ(at(5, 5).frame, 2);
  EXPECT_EQ(at(6, 5).frame, 8);
  EXPECT_EQ(at(5, 5).getEdges(), 0);
  EXPECT_EQ(at(6, 5).getEdges(), 8) << "equal priority: the higher id wins";
}

TEST_F(AutotileTest, SelfTilesJoinOnlyTheirOwnType) {
  map.setFast({5, 5}, brick, 0, 0);
  map.setFast({6, 5}, dirt, 0, 0);
  map.setFast({5, 6}, brick, 0, 0);
  build();
  EXPECT_EQ(at(5, 5).frame, 4) << "only the brick below";
  EXPECT_EQ(at(6, 5).frame, 0) << "an ALWAYS tile does not join a SELF one";
}

// y grows downwards, so row 19 stands on the ground and the vine in row 18 sits on top of its
// rock. The pair at 5 and 6 slopes at its outer ends, while the lone rock at 10 slopes on both
// sides. Their frames, 16 and 18, replace the neighbour sum.
TEST_F(AutotileTest, SlopesFormOnOpenSolidTiles) {
  const uint8_t rock = defineTile("tiles.rock");
  const uint8_t vine = defineTile("tiles.vine", "{ solid = false, needsSupport = true }");
  for (int x = 0; x < 32; ++x) map.setFast({x, 20}, rock, 0, 0);  // the ground
  map.setFast({5, 19}, rock, 0, 0);   // open on the left and above: one slope
  map.setFast({6, 19}, rock, 0, 0);
  map.setFast({10, 19}, rock, 0, 0);  // open on both sides
  map.setFast({14, 19}, rock, 0, 0);  // carries a vine: no slope
  map.setFast({14, 18}, vine, 0, 0);
  map.setFast({15, 19}, rock, 0, 0);
  build();
  EXPECT_EQ(at(5, 19).extra, TileExtraData::SLOPE_TOP_LEFT);
  EXPECT_EQ(at(5, 19).frame, 16);
  EXPECT_EQ(at(10, 19).extra, TileExtraData::SLOPES_TOP);
  EXPECT_EQ(at(10, 19).frame, 18);
  EXPECT_EQ(at(14, 19).getSlope(), 0);
  EXPECT_EQ(at(6, 19).getSlope(), TileExtraData::SLOPE_TOP_RIGHT);
  EXPECT_FALSE(map.getPendingChanged().empty()) << "new slope bits are reported as changes";
}

TEST_F(AutotileTest, CornerOverlaysCountAndDrawWithoutArt) {
  const uint8_t rock = defineTile("tiles.rock");
  for (int y = 10; y < 14; ++y) {
    for (int x = 10; x < 14; ++x) map.setFast({x, y}, rock, 0, 0);
  }
  map.setFast({9, 9}, rock, 0, 0);  // above-left of the block's corner
  map.setFast({9, 14}, rock, 0, 0);
  map.setFast({10, 9}, rock, 0, 0);
  const int32_t quads = build();
  const Tile& corner = at(10, 10);
  // This cell has rock above and diagonally above-left but none on its left, which makes an inside
  // corner.
  EXPECT_EQ(corner.extra & TileExtraData::OVERLAY, TileExtraData::INSIDE_CORNER);

  // The types have no art: every quad is still written (empty), and the missing frames are
  // reported once per type.
  CaptureLog log;
  std::vector<TileVertex> vertices;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      if (!at(x, y).isEmpty()) map.emitTile(at(x, y).data(), at(x, y), x, y, at(x, y).data().frames, vertices);
    }
  }
  // Counting in buildChunk() and writing in emitTile() must agree, at four vertices per quad,
  // overlays included.
  EXPECT_EQ(static_cast<int32_t>(vertices.size()), 4 * quads);
  const std::string missing = "Tile type of entity " + std::to_string(Tile::get(rock).entityID) + " has no frame";
  const auto texts = log.texts();
  EXPECT_EQ(std::count_if(texts.begin(), texts.end(), [&](const std::string& t) { return t.starts_with(missing); }), 1)
      << testing::PrintToString(texts);
}

TEST_F(AutotileTest, VariantsAndFramesStayInRange) {
  const uint16_t region = atlases::registerRegion(HashString("test.autotile.moss"), "moss.png", {}, {0, 0, 32, 16});
  const uint8_t moss = defineTile("tiles.moss", "{ solid = false, autotiling = 0, frameSize = PixelVector.new(16, 16) }", region);
  ASSERT_EQ(Tile::get(moss).frames.size(), 2u);
  ASSERT_EQ(Tile::get(moss).variant_count, 1);
  std::set<int> frames;
  // The map is filled completely so that the loop over map.tiles meets nothing but moss. The
  // region of 32 x 16 pixels cut into 16 x 16 frames gives the two frames expected.
  for (int x = 0; x < 32; ++x) {
    for (int y = 0; y < 32; ++y) map.setFast({x, y}, moss, 0, 0);
  }
  build();
  for (const Tile& tile : map.tiles) {
    frames.insert(tile.frame);
    EXPECT_EQ(tile.getVariant(), 0);
  }
  EXPECT_EQ(frames, (std::set<int>{0, 1})) << "both frames are chosen, never a third";

  map.setFrame({3, 3}, 1);
  build();
  EXPECT_EQ(at(3, 3).frame, 1) << "a NEVER tile keeps its frame until marked again";
  map.set({3, 3}, dirt, 0);
  EXPECT_EQ(at(3, 3).frame, 255);
}

TEST_F(AutotileTest, QuadsTakeTheFrameRectangleAndOffset) {
  std::vector<TileVertex> v(4);
  // With 16-pixel tiles the left edge is 2 * 16 - 2 = 30 and the top 3 * 16 - 4 = 44. Vertex 2 is
  // the opposite corner, at 30 + 20 and 44 + 24. Texture coordinates stay in pixels: 64 + 20 = 84
  // and 32 + 24 = 56.
  TileMap::appendQuad(2, 3, -2, -4, -0.5f, {64, 32, 20, 24}, v.data(), 0);
  EXPECT_FLOAT_EQ(v[0].x, 30);
  EXPECT_FLOAT_EQ(v[0].y, 44);
  EXPECT_FLOAT_EQ(v[2].x, 50);
  EXPECT_FLOAT_EQ(v[2].y, 68);
  EXPECT_FLOAT_EQ(v[2].u, 84);
  EXPECT_FLOAT_EQ(v[2].v, 56);
  EXPECT_FLOAT_EQ(v[3].z, -0.5f);
  EXPECT_EQ(v[1].color, 0xFFFFFFFFu);
}

}  // namespace
}  // namespace torvo::test

#include "AsepriteWriter.h"
#include "SpriteFixtures.h"

#include "core/animation/Animations.h"
#include "core/image/Atlases.h"
#include "core/image/ImageUtil.h"
#include "support/CaptureLog.h"

#include <gtest/gtest.h>

namespace torvo {
namespace {

using test::AsepriteWriter;
using Bytes = std::vector<uint8_t>;

// The registries are process-wide: every test names its files apart.
aseprite::AtlasImage build(const AsepriteWriter& file, const std::string& path) {
  const Bytes bytes = file.bytes();
  return aseprite::buildAtlas(aseprite::readContent(std::span(bytes), path), ResourceHandle{0x0106}, path);
}

Bytes solid(size_t pixels, uint32_t rgba) {
  Bytes out;
  for (size_t i = 0; i < pixels; ++i) AsepriteWriter::put32(out, rgba);
  return out;
}

PixelRect regionRect(const std::string& name) {
  const uint16_t id = atlases::tryGet(HashString(name));
  EXPECT_NE(id, atlases::None) << name;
  return id == atlases::None ? PixelRect{} : atlases::getRegion(id).textureRect;
}

// A file of tests/fixtures built as `path`.
aseprite::AtlasImage buildFixture(std::string_view fixture, const std::string& path) {
  const Bytes bytes = test::spriteFixture(fixture);
  EXPECT_FALSE(bytes.empty()) << fixture;
  return aseprite::buildAtlas(aseprite::readContent(std::span(bytes), path), ResourceHandle{0x0106}, path);
}

// The pixels of a region's rectangle in the atlas.
class RegionPixels {
public:
  RegionPixels(const aseprite::AtlasImage& atlas, const std::string& region) : atlas_(atlas), rect_(regionRect(region)) {}

  uint32_t at(int x, int y) const { return atlas_.pixels[size_t(rect_.y + y) * atlas_.width + size_t(rect_.x + x)]; }
  size_t opaque() const {
    size_t count = 0;
    for (int y = 0; y < rect_.height; ++y) {
      for (int x = 0; x < rect_.width; ++x) count += (at(x, y) >> 24) != 0;
    }
    return count;
  }

private:
  const aseprite::AtlasImage& atlas_;
  PixelRect rect_;
};

TEST(AtlasBuilder, LayoutsAndRegionNames) {
  AsepriteWriter one(16, 16);
  one.frame().layer("a").cel(0, 0, 0, 16, 16, solid(256, 0xFF0000FF));
  aseprite::AtlasImage atlas = build(one, "textures/lay_one.aseprite");
  EXPECT_EQ(atlas.width, 24u);
  EXPECT_EQ(atlas.height, 24u);
  EXPECT_EQ(regionRect("lay_one-1"), (PixelRect{4, 4, 16, 16}));
  EXPECT_EQ(regionRect("lay_one"), (PixelRect{4, 4, 16, 16}));

  AsepriteWriter ten(100, 10);
  ten.frame().layer("a");
  for (int f = 0; f < 10; ++f) {
    if (f > 0) ten.frame();
    ten.cel(0, 0, 0, 1, 1, solid(1, 0xFFFFFFFF));
  }
  atlas = build(ten, "textures/lay_ten.aseprite");
  EXPECT_EQ(atlas.width, 236u);
  EXPECT_EQ(atlas.height, 74u);
  EXPECT_EQ(regionRect("lay_ten-1"), (PixelRect{4, 4, 100, 10}));
  EXPECT_EQ(regionRect("lay_ten-2"), (PixelRect{108, 4, 100, 10}));  // cells fill rows of two columns
  EXPECT_EQ(regionRect("lay_ten-6"), (PixelRect{108, 32, 100, 10}));

  AsepriteWriter packed(8, 8);
  packed.frame().userData("padding=0").layer("a").cel(0, 0, 0, 1, 1, solid(1, 1)).frame().cel(0, 0, 0, 1, 1, solid(1, 1));
  atlas = build(packed, "textures/lay_packed.aseprite");
  EXPECT_EQ(regionRect("lay_packed-1"), (PixelRect{0, 0, 8, 8}));
  EXPECT_EQ(regionRect("lay_packed-2").x + regionRect("lay_packed-2").y, 8);
}

TEST(AtlasBuilder, VariantCombinationsGroupsAndIllumination) {
  AsepriteWriter file(2, 2);
  file.frame().layer("hat?").layer("hat?red").layer("hat?blue").layer("eyes?").layer("eyes?a").layer("eyes?b").layer("eyes?c");
  for (uint16_t layer = 1; layer < 7; ++layer) file.cel(layer, 0, 0, 1, 1, solid(1, 0xFF00FF00));
  build(file, "textures/var_six.aseprite");
  for (const char* name : {"var_six_red_a-1", "var_six_blue_a-1", "var_six_red_b-1", "var_six_blue_b-1", "var_six_red_c-1",
                           "var_six_blue_c-1"})
    EXPECT_NE(atlases::tryGet(HashString(name)), atlases::None) << name;
  // The first slot varies fastest: combination 1 is blue with a, in the second cell.
  EXPECT_EQ(regionRect("var_six_blue_a-1").x, regionRect("var_six_red_a-1").x + 6);

  AsepriteWriter lit(2, 2);
  lit.frame().layer("body").layer("1!arm").layer("arm_illum").layer("1!arm_illum");
  for (uint16_t layer = 0; layer < 4; ++layer) lit.cel(layer, 0, 0, 2, 2, solid(4, 0xFF0000FF + layer));
  build(lit, "textures/grp_lit.aseprite");
  const AtlasRegion& body = atlases::getRegion(atlases::tryGet(HashString("grp_lit-1")));
  const AtlasRegion& arm = atlases::getRegion(atlases::tryGet(HashString("grp_lit_arm-1")));
  EXPECT_NE(body.illumRect.width, 0);
  EXPECT_NE(arm.illumRect.width, 0);
  EXPECT_NE(arm.textureRect, body.textureRect);
}

TEST(AtlasBuilder, CompositedPixelsAndClipping) {
  // Layer a: opaque red over the whole frame; layer b: green at half opacity over the right half;
  // layer c: blue, placed 3 pixels left of the canvas (its first 3 columns fall off and are clipped).
  AsepriteWriter file(4, 2);
  file.frame()
      .layer("a")
      .layer("b", 1, 0, 128)
      .layer("c")
      .cel(0, 0, 0, 4, 2, solid(8, 0xFF0000FF))
      .cel(1, 2, 0, 2, 2, solid(4, 0xFF00FF00))
      .cel(2, -3, 0, 4, 1, solid(4, 0xFFFF0000));
  const aseprite::AtlasImage atlas = build(file, "textures/px_mix.aseprite");
  const PixelRect cell = regionRect("px_mix-1");
  const auto at = [&](int x, int y) { return atlas.pixels[size_t(cell.y + y) * atlas.width + size_t(cell.x + x)]; };
  // Normal at opacity 128 of green over red: red 255 + (0 - 255) * 128 / 255 = 127, green 128.
  EXPECT_EQ(at(0, 0), 0xFFFF0000u);  // c's last column lands at x 0, row 0
  EXPECT_EQ(at(1, 0), 0xFF0000FFu);
  EXPECT_EQ(at(2, 1), 0xFF00807Fu);
  EXPECT_EQ(at(3, 1), 0xFF00807Fu);
  EXPECT_EQ(at(0, 1), 0xFF0000FFu);
  // Nothing of c reached the border left of the cell.
  for (int x = 1; x <= 4; ++x) EXPECT_EQ(atlas.pixels[size_t(cell.y) * atlas.width + size_t(cell.x - x)], 0u) << x;
}

TEST(AtlasBuilder, SlicesAndTags) {
  AsepriteWriter file(8, 8);
  file.frame(100).layer("a");
  for (int f = 0; f < 4; ++f) {
    if (f > 0) file.frame(100 + static_cast<uint16_t>(f));
    file.cel(0, 0, 0, 1, 1, solid(1, 0xFFFFFFFF));
  }
  file.tags({{0, 3, 2, "bounce"}, {1, 2, 1, "back"}, {0, 1, 7, "odd"}})
      .slice("_grip", 2, {{0, 1, 2, 3, 4, 0, 0, 0, 0, 1, 1}, {2, 2, 2, 3, 4, 0, 0, 0, 0, 2, 2}})
      .slice("unit", 0, {{0, 0, 0, 1, 1}});
  build(file, "textures/tag_walk.aseprite");

  const uint32_t bounce = animation::find(HashString("tag_walk.bounce"));
  ASSERT_NE(bounce, animation::None);
  std::vector<uint16_t> frames;
  for (const AnimationFrame& frame : animation::get(bounce).frames) frames.push_back(frame.atlas);
  const auto id = [](int frame) { return atlases::tryGet(HashString("tag_walk-" + std::to_string(frame + 1))); };
  EXPECT_EQ(frames, (std::vector<uint16_t>{id(0), id(1), id(2), id(3), id(2), id(1)}));
  EXPECT_EQ(animation::get(bounce).duration, 100u + 101 + 102 + 103 + 102 + 101);
  const uint32_t back = animation::find(HashString("tag_walk.back"));
  ASSERT_NE(back, animation::None);
  EXPECT_EQ(animation::get(back).frames.front().atlas, id(2));
  EXPECT_EQ(animation::find(HashString("tag_walk.odd")), animation::None);  // unknown direction
  const auto* association = animation::association(animation::getAssociation(HashString("tag_walk")));
  ASSERT_NE(association, nullptr);
  EXPECT_EQ(association->at(HashString("bounce")), bounce);

  // The named slice is a region relative to the first cell; metas follow the active key.
  EXPECT_EQ(regionRect("tag_walk_grip"), (PixelRect{5, 6, 3, 4}));
  const auto pivotOf = [&](int frame) { return atlases::getRegion(id(frame)).getMeta(HashString("_grip")).pivot.x; };
  EXPECT_EQ(pivotOf(0), 1.0f);
  EXPECT_EQ(pivotOf(1), 1.0f);
  EXPECT_EQ(pivotOf(3), 2.0f);
  EXPECT_FALSE(atlases::getRegion(id(0)).hasMeta(HashString("unit")));
  EXPECT_TRUE(atlases::getRegion(atlases::tryGet(HashString("tag_walk"))).hasMeta(HashString("unit")));
}

TEST(AtlasBuilder, BaseFilesAndSpriteSheets) {
  test::CaptureLog log;
  AsepriteWriter base(2, 2);
  base.frame().userData("persists").layer("body").layer("hat").cel(0, 0, 0, 1, 1, solid(1, 0xFF0000FF)).cel(1, 0, 0, 1, 1,
                                                                                                          solid(1, 0xFF00FF00));
  Bytes bytes = base.bytes();
  ReadStream baseStream(bytes.data(), bytes.size());
  resource::TextureResource texture;
  aseprite::loadTexture(ResourceHandle{0x0106}, texture, "textures/knight.aseprite", baseStream);

  AsepriteWriter derived(2, 2);
  derived.frame().userData("base=knight").layer("hat").layer("extra").cel(0, 0, 0, 1, 1, solid(1, 0xFFFF0000));
  bytes = derived.bytes();
  ReadStream derivedStream(bytes.data(), bytes.size());
  aseprite::loadTexture(ResourceHandle{0x0106}, texture, "textures/queen.aseprite", derivedStream);
  EXPECT_NE(atlases::tryGet(HashString("queen-1")), atlases::None);

  AsepriteWriter orphan(2, 2);
  orphan.frame().userData("base=nobody persists").layer("a").cel(0, 0, 0, 1, 1, solid(1, 1));
  bytes = orphan.bytes();
  ReadStream orphanStream(bytes.data(), bytes.size());
  aseprite::loadTexture(ResourceHandle{0x0106}, texture, "textures/orphan.aseprite", orphanStream);
  EXPECT_TRUE(log.mentions("Failed to find base file nobody persists for file: textures/orphan.aseprite"));
  EXPECT_EQ(atlases::tryGet(HashString("orphan-1")), atlases::None);

  const std::string sheet = R"({"frames": [
      {"filename": "frames/coin_a.png", "frame": {"x": 0, "y": 0, "w": 8, "h": 8}},
      {"filename": "coin_b.png", "frame": {"x": 8, "y": 0, "w": 8, "h": 9}},
      {"filename": 7, "frame": {"x": 8, "y": 0, "w": 8, "h": 9}},
      {"filename": "coin_c.png", "frame": {"x": "8"}}], "meta": {}})";
  ReadStream sheetStream(sheet.data(), sheet.size());
  loadSpriteSheet("textures/coins.png", ResourceHandle{0x0106}, sheetStream);
  EXPECT_EQ(regionRect("coin_a"), (PixelRect{0, 0, 8, 8}));
  EXPECT_EQ(regionRect("coin_b"), (PixelRect{8, 0, 8, 9}));
  EXPECT_EQ(atlases::tryGet(HashString("coin_c")), atlases::None);
  EXPECT_TRUE(log.mentions("frame 3 is not a frame"));
  EXPECT_TRUE(log.mentions("frame 4 is not a frame"));

  const std::string objectForm = R"({"frames": {"coin_d.png": {"frame": {"x": 0, "y": 0, "w": 1, "h": 1}}}})";
  ReadStream objectStream(objectForm.data(), objectForm.size());
  loadSpriteSheet("textures/coins2.png", ResourceHandle{0x0106}, objectStream);
  EXPECT_EQ(atlases::tryGet(HashString("coin_d")), atlases::None);

  const std::string broken = R"({"frames": [)";
  ReadStream brokenStream(broken.data(), broken.size());
  loadSpriteSheet("textures/coins3.png", ResourceHandle{0x0106}, brokenStream);
  EXPECT_TRUE(log.mentions("Sprite sheet of textures/coins3.png is not valid JSON"));
  aseprite::clearBases();
}

// Sprites saved by the editor, drawn as the editor shows them; the expected pixels were read from
// the files apart from the engine, with a script.

// The tags chunk comes before the layer and slice chunks, each with user data after it.
TEST(AtlasBuilder, EditorFileWithUserDataAfterTagsBuildsWhole) {
  buildFixture("asefile/user_data.aseprite", "textures/ud_editor.aseprite");
  for (int frame = 1; frame <= 8; ++frame) regionRect("ud_editor-" + std::to_string(frame));
  const struct {
    const char* tag;
    std::vector<int> frames;
  } tags[] = {{"Tag 0", {1, 2}}, {"Tag 1", {4, 5}}, {"Tag 2", {7, 8}}};
  for (const auto& tag : tags) {
    const uint32_t animation = animation::find(HashString(std::string("ud_editor.") + tag.tag));
    ASSERT_NE(animation, animation::None) << tag.tag;
    std::vector<uint16_t> frames;
    for (const AnimationFrame& frame : animation::get(animation).frames) frames.push_back(frame.atlas);
    std::vector<uint16_t> expected;
    for (int frame : tag.frames) expected.push_back(atlases::tryGet(HashString("ud_editor-" + std::to_string(frame))));
    EXPECT_EQ(frames, expected) << tag.tag;
  }
  EXPECT_TRUE(atlases::getRegion(atlases::tryGet(HashString("ud_editor"))).hasMeta(HashString("Slice 1")));
}

// An indexed sprite whose palette is only in the old chunk draws in its colours; its transparent
// entry (0) stays out.
TEST(AtlasBuilder, OldPaletteChunkColoursIndexedSprites) {
  const aseprite::AtlasImage atlas = buildFixture("asefile/256_color_old_palette_chunk.aseprite", "textures/pal_old.aseprite");
  const RegionPixels cell(atlas, "pal_old-1");
  EXPECT_EQ(cell.opaque(), 64u * 64u - 1);
  EXPECT_EQ(cell.at(0, 0), 0xFF030405u);    // entry 128: 5, 4, 3
  EXPECT_EQ(cell.at(2, 2), 0xFF7070D0u);    // entry 68: 208, 112, 112
  EXPECT_EQ(cell.at(41, 40), 0xFF004444u);  // entry 1: 68, 68, 0
  EXPECT_EQ(cell.at(40, 40), 0u);           // entry 0
}

// The header's transparent entry is left out of every layer but the background, which draws it
// in its colour. The editor's "abcd": four letters on four layers, in cels with entry 0 around them.
TEST(AtlasBuilder, TransparentIndexIsLeftOutOfNonBackgroundLayers) {
  const aseprite::AtlasImage abcd = buildFixture("aseprite-tests/abcd.aseprite", "textures/key_abcd.aseprite");
  const RegionPixels letters(abcd, "key_abcd-1");
  EXPECT_EQ(letters.opaque(), 18u + 20 + 11 + 20);  // the letters' pixels, no boxes around them
  EXPECT_EQ(letters.at(5, 5), 0u);                  // a's cel, entry 0
  EXPECT_EQ(letters.at(6, 5), 0xFFFF0019u);         // entry 1: 25, 0, 255
  EXPECT_EQ(letters.at(21, 3), 0xFF0000FFu);        // b, entry 2: 255, 0, 0
  EXPECT_EQ(letters.at(0, 0), 0u);

  // Entry 2 is transparent here: the background layer draws it, the layer over it does not.
  AsepriteWriter file(2, 1, 8);
  file.transparentIndex(2)
      .frame()
      .palette(0, {0xFF000000, 0xFF0000FF, 0xFF00FF00})
      .layer("back", 1 | 8)
      .layer("front")
      .cel(0, 0, 0, 2, 1, {2, 0})
      .cel(1, 0, 0, 2, 1, {2, 2});
  const aseprite::AtlasImage keyed = build(file, "textures/key_back.aseprite");
  const RegionPixels cell(keyed, "key_back-1");
  EXPECT_EQ(cell.at(0, 0), 0xFF00FF00u);
  EXPECT_EQ(cell.at(1, 0), 0xFF000000u);

  // RGBA and grayscale sprites have no transparent entry: a pixel of value 2 draws.
  AsepriteWriter gray(1, 1, 16);
  gray.transparentIndex(2).frame().layer("a").cel(0, 0, 0, 1, 1, {2, 255});
  EXPECT_EQ(RegionPixels(build(gray, "textures/key_gray.aseprite"), "key_gray-1").at(0, 0), 0xFF020202u);
}

// A layer is drawn only when it and every group above it are visible. The editor's "groups3abc":
// groups a, b and c of layers a, b and c each; b/b is hidden, and so are group c with c/a and c/b,
// while c/c itself is visible.
TEST(AtlasBuilder, LayersOfHiddenGroupsAreNotDrawn) {
  const aseprite::AtlasImage groups = buildFixture("aseprite-tests/groups3abc.aseprite", "textures/grp_hidden.aseprite");
  const RegionPixels cell(groups, "grp_hidden-1");
  const struct {
    int x, y;
    uint32_t colour;
  } cels[] = {{0, 0, 0xFF36F2FB}, {3, 0, 0xFF50E599}, {6, 0, 0xFF30BE6A}, {0, 4, 0xFF6E9437}, {3, 4, 0},
              {6, 4, 0xFF244B52}, {0, 8, 0},          {3, 8, 0},          {6, 8, 0}};
  for (const auto& cel : cels) EXPECT_EQ(cell.at(cel.x, cel.y), cel.colour) << cel.x << ", " << cel.y;
  EXPECT_EQ(cell.opaque(), 5u * 7);  // five cels of seven pixels

  // Nested groups: a hidden group hides the groups in it and their layers; a layer after a hidden
  // group, at its level or above, is drawn again. One pixel a layer, x = its place in the list.
  const struct {
    const char* name;
    uint16_t flags, type, level;
    bool drawn;
  } layers[] = {
      {"hidden", 0, 1, 0, false}, {"in hidden", 1, 1, 1, false}, {"deep", 1, 0, 2, false}, {"beside", 1, 0, 1, false},
      {"shown", 1, 1, 0, false},  {"shut", 0, 1, 1, false},      {"in shut", 1, 0, 2, false}, {"after shut", 1, 0, 1, true},
      {"top", 1, 0, 0, true},
  };
  AsepriteWriter nested(static_cast<uint16_t>(std::size(layers)), 1);
  nested.frame();
  for (const auto& layer : layers) nested.layer(layer.name, layer.flags, 0, 255, layer.type, layer.level);
  for (uint16_t i = 0; i < std::size(layers); ++i) {
    if (layers[i].type == 0) nested.cel(i, static_cast<int16_t>(i), 0, 1, 1, solid(1, 0xFF0000FF));
  }
  const aseprite::AtlasImage atlas = build(nested, "textures/grp_nested.aseprite");
  const RegionPixels row(atlas, "grp_nested-1");
  for (int i = 0; i < static_cast<int>(std::size(layers)); ++i)
    EXPECT_EQ(row.at(i, 0), layers[i].drawn ? 0xFF0000FFu : 0u) << layers[i].name;
}

// A sprite with nothing to draw (only tilemap layers, or no cels at all) gets no texture and no
// region of no or negative size; neither does a slice without area.
TEST(AtlasBuilder, NothingDrawableGetsNoRegion) {
  test::CaptureLog log;
  EXPECT_TRUE(buildFixture("aseprite-tests/2x2tilemap2x2tile.aseprite", "textures/2x2tilemap2x2tile.aseprite").pixels.empty());
  EXPECT_EQ(atlases::tryGet(HashString("2x2tilemap2x2tile")), atlases::None);
  EXPECT_EQ(atlases::tryGet(HashString("2x2tilemap2x2tile-1")), atlases::None);
  EXPECT_EQ(log.lines.size(), 1u);  // the tilemap warning of the reader

  AsepriteWriter empty(16, 16);
  empty.frame().layer("a").slice("_grip", 0, {{0, 1, 1, 2, 2}});
  EXPECT_TRUE(build(empty, "textures/none_empty.aseprite").pixels.empty());
  EXPECT_EQ(atlases::tryGet(HashString("none_empty")), atlases::None);
  EXPECT_EQ(atlases::tryGet(HashString("none_empty_grip")), atlases::None);

  AsepriteWriter flat(16, 0);
  flat.frame().layer("a").cel(0, 0, 0, 1, 1, solid(1, 1));
  EXPECT_TRUE(build(flat, "textures/none_flat.aseprite").pixels.empty());
  EXPECT_EQ(atlases::tryGet(HashString("none_flat")), atlases::None);
  EXPECT_TRUE(log.mentions("Image textures/none_flat.aseprite has a canvas of 16 x 0 pixels; nothing is built"));

  AsepriteWriter slices(4, 4);
  slices.frame().layer("a").cel(0, 0, 0, 1, 1, solid(1, 1));
  slices.slice("_flat", 0, {{0, 1, 1, 0, 2}}).slice("_far", 0, {{0, 1, 1, 4000000000u, 2}}).slice("_ok", 0, {{0, 1, 1, 2, 2}});
  build(slices, "textures/none_slices.aseprite");
  EXPECT_EQ(atlases::tryGet(HashString("none_slices_flat")), atlases::None);
  EXPECT_EQ(atlases::tryGet(HashString("none_slices_far")), atlases::None);
  EXPECT_EQ(regionRect("none_slices_ok"), (PixelRect{5, 5, 2, 2}));
  EXPECT_TRUE(log.mentions("Image textures/none_slices.aseprite: slice _flat has no area"));
  EXPECT_TRUE(log.mentions("Image textures/none_slices.aseprite: slice _far has no area"));
}

}  // namespace
}  // namespace torvo

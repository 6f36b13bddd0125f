/*
 * Runs Aseprite files through aseprite::readContent and checks the layers, cels, palette, tags,
 * slices and user data that come out, along with what is logged. Most inputs are built in memory
 * by chaining AsepriteWriter calls, where the order of calls is the order of chunks and so part of
 * what is tested; the others are fixture files. A CaptureLog has to exist before the read whose
 * lines it should hold. A file that fails yields content with no frames and no layers, so tests of
 * damage look at the log to learn the cause.
 */
#include "AsepriteWriter.h"
#include "SpriteFixtures.h"

#include "base/stream/DataStream.h"
#include "core/image/Aseprite.h"
#include "support/CaptureLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numeric>

namespace torvo {
namespace {

using test::AsepriteWriter;
using Bytes = std::vector<uint8_t>;

// The file name given here turns up in the log lines, and the damage test looks for it.
AsepriteContent read(const Bytes& bytes) { return aseprite::readContent(std::span(bytes), "test.aseprite"); }

// Makes pixels of four bytes each, so it suits files of the writer's default depth. The count is
// independent of a cel's width and height, which lets a test hand over too few pixels on purpose.
Bytes solid(size_t pixels, uint32_t rgba) {
  Bytes out;
  for (size_t i = 0; i < pixels; ++i) AsepriteWriter::put32(out, rgba);
  return out;
}

TEST(AsepriteReader, RealFileFromTheEditor) {
  const Bytes bytes = test::spriteFixture("aseprite/indexed.aseprite");
  ReadStream stream(bytes.data(), bytes.size());
  const AsepriteContent content = aseprite::readContent(stream, "indexed.aseprite");

  // The stream overload must consume the whole file, leaving the position at its end.
  EXPECT_EQ(stream.remaining(), 0u);
  ASSERT_EQ(content.frameCount, 1);
  EXPECT_EQ(content.width, 256);
  EXPECT_EQ(content.height, 256);
  EXPECT_EQ(content.bytesPerPixel, 1);
  EXPECT_EQ(content.frameDurations, std::vector<uint16_t>{100});
  ASSERT_EQ(content.layers.size(), 2u);
  EXPECT_EQ(content.layers[0].name, "Background");
  EXPECT_EQ(content.layers[1].name, "Layer 1");
  EXPECT_EQ(content.layers[1].flags, 3);
  // Both cels are compressed; the second has 61440 pixels set, summing to 491520 (read apart with
  // another inflater).
  const AsepriteCel& cel = content.layers[1].cels[0];
  EXPECT_EQ(cel.type, AsepriteCel::Compressed);
  ASSERT_EQ(cel.pixels.size(), 65536u);
  // Counts the pixels that are not 0, the transparent index: 65536 less 4096 zeros is 61440.
  EXPECT_EQ(cel.pixels.size() - std::count(cel.pixels.begin(), cel.pixels.end(), 0), 61440u);
  // The int start value makes the sum an int; summing in uint8_t would wrap at 256.
  EXPECT_EQ(std::accumulate(cel.pixels.begin(), cel.pixels.end(), 0), 491520);
  // Pixels lie row by row, so this is column 128 of row 128.
  EXPECT_EQ(cel.pixels[128 * 256 + 128], 10);
  // The palette is in the old chunk only: 16 colours without alpha (read apart with a script).
  ASSERT_EQ(content.palette.size(), 16u);
  EXPECT_EQ(content.palette[0], 0xFF000000u);
  EXPECT_EQ(content.palette[1], 0xFFFFFFFFu);
  // Red sits in the lowest byte and alpha in the highest: 184 is B8, 105 is 69 and 98 is 62. The
  // old chunk has no alpha, so it is filled in as FF.
  EXPECT_EQ(content.palette[10], 0xFF6269B8u);  // 184, 105, 98
  EXPECT_EQ(content.palette[15], 0xFF9F9F9Fu);
  EXPECT_EQ(content.transparentIndex, 0);
  ASSERT_EQ(content.groups.size(), 1u);
  EXPECT_EQ(content.groups[0].frames, std::set<uint16_t>{0});
  // Images are counted per group and frame, not per layer: both layers belong to group 0 and give
  // one image.
  EXPECT_EQ(content.imageCount, 1u);
  EXPECT_EQ(content.combinationCount, 1u);
}

TEST(AsepriteReader, LayerNamingRules) {
  AsepriteWriter file(4, 4);
  file.frame();
  // The names cover three rules. A number before "!" picks the group and the rest becomes the
  // name; an ending "_illum" marks an illumination layer; a "?" marks a slot, and text after it
  // makes the layer a variant of that slot. Near misses such as "x!arm", "!arm" and "illum" must
  // stay ordinary names.
  for (const char* name : {"a", "1!b", "258!arm", "x!arm", "!arm", "body_illum", "_illum", "illum", "hat?", "hat?red",
                           "hat?blue", "eyes?", "eyes?"})
    file.layer(name);
  // Layers without a cel still get their names and flags but add no frames. Of the two
  // illumination layers only 5 has a cel, and both variants of "hat?" have one.
  for (uint16_t layer : {0, 1, 2, 5, 9, 10}) file.cel(layer, 0, 0, 1, 1, solid(1, 0xFFFFFFFF));
  const AsepriteContent content = read(file.bytes());

  struct Expected {
    const char* name;
    uint8_t group;
    uint16_t flags;
  };
  // Flag 1 comes from the written file; 0x80 is added for illumination and 0x100 for slots and
  // variants. Group numbers keep only their low eight bits, so 258 becomes 2. A variant keeps just
  // the part after "?".
  const Expected expected[] = {
      {"a", 0, 1},      {"b", 1, 1},          {"arm", 2, 1},          {"x!arm", 0, 1},    {"!arm", 0, 1},
      {"body_illum", 0, 0x81}, {"_illum", 0, 0x81}, {"illum", 0, 1}, {"hat?", 0, 0x101}, {"red", 0, 0x101},
      {"blue", 0, 0x101}, {"eyes?", 0, 0x101}, {"eyes?", 0, 0x101},
  };
  ASSERT_EQ(content.layers.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(content.layers[i].name, expected[i].name) << i;
    EXPECT_EQ(content.layers[i].group, expected[i].group) << i;
    EXPECT_EQ(content.layers[i].flags, expected[i].flags) << i;
  }
  // The list goes by name alone: layer 6 is in it although it has no cel.
  EXPECT_EQ(content.illuminationLayers, (std::vector<uint32_t>{5, 6}));
  ASSERT_EQ(content.groups.size(), 3u);
  EXPECT_EQ(content.groups[0].name, "");
  // A group takes its name from its layers, with the number removed.
  EXPECT_EQ(content.groups[1].name, "b");
  EXPECT_EQ(content.groups[2].name, "arm");
  EXPECT_EQ(content.groups[0].illuminationFrames, std::set<uint16_t>{0});
  // The slot "hat?" chooses between its variants; slots without variants choose nothing.
  EXPECT_EQ(content.compositeLists[8], (std::vector<uint32_t>{9, 10}));
  // A variant has no list of its own; it is reached through its slot.
  EXPECT_TRUE(content.compositeLists[9].empty());
  EXPECT_TRUE(content.compositeLists[11].empty());
  // An ordinary layer is its own single choice.
  EXPECT_EQ(content.compositeLists[0], std::vector<uint32_t>{0});
  // "hat?" offers two variants and nothing else offers a choice, so there are two combinations.
  EXPECT_EQ(content.combinationCount, 2u);
  // Frames: group 0 ordinary {0} and illumination {0}, group 1 {0}, group 2 {0}: 4 images × 2.
  EXPECT_EQ(content.imageCount, 8u);
}

TEST(AsepriteReader, UserDataTargets) {
  AsepriteWriter file(2, 2);
  // User data belongs to whatever came before it. "first" follows neither a palette nor an object,
  // so the text after the layer replaces it as the file's text.
  file.frame()
      .userData("first")
      .layer("a")
      .userData("padding=0 base=x c=x words")  // after a layer, before any cel: the file's text
      .tags({{0, 0, 0, "one"}, {0, 0, 1, "two"}, {0, 0, 2, "three"}})
      .userData("t=1")
      .userData("t=2")
      .userData("t=3")
      .cel(0, 0, 0, 2, 2, solid(4, 0xFF0000FF))
      .userData("a=1 b=3 c=x d=-7 e=+4 f=12px");
  const AsepriteContent content = read(file.bytes());

  EXPECT_EQ(content.userData.text, "padding=0 base=x c=x words");
  // Only pairs whose value starts with an integer are kept: "base=x" and "c=x" are dropped, and
  // "words" is no pair. The full text stays available in any case.
  EXPECT_EQ(content.userData.values.size(), 1u);
  EXPECT_EQ(content.userData.values.at(HashString("padding")), 0);
  ASSERT_EQ(content.tags.size(), 3u);
  // Texts after a tags chunk go to the tags in order, the first to tag 0.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(content.tags[i].userData.values.at(HashString("t")), i + 1);
  EXPECT_EQ(content.tags[1].direction, 1);
  EXPECT_EQ(content.tags[2].name, "three");
  const auto& values = content.layers[0].cels[0].userData.values;
  // Six pairs less "c=x" leaves five. A plus sign is accepted, and "12px" gives 12 because
  // trailing text is ignored.
  EXPECT_EQ(values.size(), 5u);
  EXPECT_EQ(values.at(HashString("a")), 1);
  EXPECT_EQ(values.at(HashString("b")), 3);
  EXPECT_EQ(values.at(HashString("d")), -7);
  EXPECT_EQ(values.at(HashString("e")), 4);
  EXPECT_EQ(values.at(HashString("f")), 12);
}

// The editor (since 1.3) writes the sprite's user data after its palette, then the tags chunk with
// one user-data chunk per tag, then each layer, slice and cel followed by its own.
TEST(AsepriteReader, UserDataOfTheEditorGoesToItsObjects) {
  test::CaptureLog log;
  const Bytes bytes = test::spriteFixture("asefile/user_data.aseprite");
  const AsepriteContent content = aseprite::readContent(std::span(bytes), "user_data.aseprite");

  // A file straight from the editor must be read without any complaint.
  EXPECT_TRUE(log.lines.empty()) << testing::PrintToString(log.texts());
  ASSERT_EQ(content.frameCount, 8);
  EXPECT_EQ(content.userData.text, "test_user_data_sprite");
  ASSERT_EQ(content.tags.size(), 3u);
  EXPECT_EQ(content.tags[0].userData.text, "test_user_data_tag_0");
  EXPECT_EQ(content.tags[1].userData.text, "");  // a colour only
  EXPECT_EQ(content.tags[2].userData.text, "test_user_data_tag_2");
  EXPECT_EQ(content.tags[2].name, "Tag 2");
  ASSERT_EQ(content.layers.size(), 1u);
  for (const AsepriteCel& cel : content.layers[0].cels) EXPECT_EQ(cel.userData.text, "test_user_data_cel");
  ASSERT_EQ(content.slices.size(), 1u);
  EXPECT_EQ(content.slices[0].name, "Slice 1");
  // One group over eight frames gives eight images.
  EXPECT_EQ(content.imageCount, 8u);
}

// A run of user data after a tags chunk ends at the next chunk of another kind, whose object the
// next user data belongs to. Slices and tilesets keep none; a layer's text is the file's unless
// the sprite has user data of its own (after its palette).
TEST(AsepriteReader, UserDataRunsEndAtTheNextChunk) {
  struct Case {
    const char* name;
    AsepriteWriter file;
    const char* fileText;
    std::vector<std::string> tagTexts;
  };
  // Three tags but one text: two tags are still waiting, so a run that failed to end would show up
  // as a later text landing on tag 1. The lambda returns the writer by value, so each case gets a
  // file of its own to extend.
  const auto tagged = [] {
    AsepriteWriter file(2, 2);
    file.frame().tags({{0, 0, 0, "one"}, {0, 0, 0, "two"}, {0, 0, 0, "three"}}).userData("t=1");
    return file;
  };
  // The tileset case writes two texts because there are exactly two tags left to fill by mistake.
  // In both palette cases the sprite's text comes first, and the layer's later "note" must not
  // replace it.
  const Case cases[] = {
      {"a layer ends the run", std::move(tagged().layer("a").userData("padding=1")), "padding=1", {"t=1", "", ""}},
      {"a slice ends the run", std::move(tagged().slice("s", 0, {{0, 0, 0, 1, 1}}).userData("slice")), "", {"t=1", "", ""}},
      {"a tileset ends the run", std::move(tagged().chunk(0x2023, Bytes(10, 0)).userData("tile").userData("tile")), "",
       {"t=1", "", ""}},
      {"the sprite's own text wins over a layer's",
       std::move(AsepriteWriter(2, 2).frame().palette(0, {0xFF000000}).userData("persists").layer("a").userData("note")),
       "persists", {}},
      {"the old palette chunk is followed by the sprite's text too",
       std::move(AsepriteWriter(2, 2).frame().oldPalette({{0, {{1, 2, 3}}}}).userData("persists").layer("a").userData("note")),
       "persists", {}},
      {"a cel extra leaves the cel the target",
       std::move(AsepriteWriter(2, 2).frame().layer("a").cel(0, 0, 0, 1, 1, solid(1, 1)).chunk(0x2006, Bytes(30, 0)).userData("cel")),
       "", {}},
  };
  for (const Case& c : cases) {
    test::CaptureLog log;
    const AsepriteContent content = read(c.file.bytes());
    EXPECT_TRUE(log.lines.empty()) << c.name << ": " << testing::PrintToString(log.texts());
    EXPECT_EQ(content.userData.text, c.fileText) << c.name;
    ASSERT_EQ(content.tags.size(), c.tagTexts.size()) << c.name;
    for (size_t i = 0; i < c.tagTexts.size(); ++i) EXPECT_EQ(content.tags[i].userData.text, c.tagTexts[i]) << c.name << " " << i;
    // Only the cel extra case has a raw cel. The other cases with a layer hold an absent cel in
    // frame 0, so cels[0] exists there too.
    if (!content.layers.empty() && content.layers[0].cels[0].type == AsepriteCel::Raw) {
      EXPECT_EQ(content.layers[0].cels[0].userData.text, "cel") << c.name;
    }
  }
}

// Current editors write a palette of at most 256 colours without alpha only in the old chunk.
TEST(AsepriteReader, OldPaletteChunksWhenTheFrameHasNoNewOne) {
  const Bytes real = test::spriteFixture("asefile/256_color_old_palette_chunk.aseprite");
  const AsepriteContent editor = aseprite::readContent(std::span(real), "256_color_old_palette_chunk.aseprite");
  ASSERT_EQ(editor.palette.size(), 256u);  // one packet of 256 colours, written with the count 0
  EXPECT_EQ(editor.palette[0], 0xFF000000u);
  EXPECT_EQ(editor.palette[1], 0xFF004444u);    // 68, 68, 0
  EXPECT_EQ(editor.palette[100], 0xFFA0A0ECu);  // 236, 160, 160
  EXPECT_EQ(editor.palette[128], 0xFF030405u);  // 5, 4, 3
  EXPECT_EQ(editor.palette[255], 0xFF231E2Au);  // 42, 30, 35

  struct Case {
    const char* name;
    AsepriteWriter file;
    std::vector<uint32_t> palette;
  };
  std::vector<std::array<uint8_t, 3>> full(256, {9, 9, 9});
  std::vector<uint32_t> fullPalette(256, 0xFF090909);
  // In the first case, skipping 2 writes entries 2 and 3, and skipping 1 more from entry 4 writes
  // entry 5; entries passed over stay 0. In chunk 0x0011 the six-bit 32 becomes 130 (0x82) and 63
  // becomes 255. Where a frame has both kinds, the old chunk is ignored whole, in either order:
  // its second colour must not lengthen the palette. The rule holds per frame, so the last case
  // changes entry 1 and keeps entry 0.
  const Case cases[] = {
      {"packets skip from the end of the last one",
       std::move(AsepriteWriter(1, 1, 8).frame().oldPalette({{2, {{1, 2, 3}, {4, 5, 6}}}, {1, {{7, 8, 9}}}})),
       {0, 0, 0xFF030201, 0xFF060504, 0, 0xFF090807}},
      {"six-bit values scale to eight bits", std::move(AsepriteWriter(1, 1, 8).frame().oldPalette({{0, {{0, 32, 63}}}}, 0x0011)),
       {0xFFFF8200}},
      {"a count of 0 writes 256 colours", std::move(AsepriteWriter(1, 1, 8).frame().oldPalette({{0, full}})), fullPalette},
      {"the new chunk wins after it",
       std::move(AsepriteWriter(1, 1, 8).frame().palette(0, {0x80112233}).oldPalette({{0, {{1, 2, 3}, {4, 5, 6}}}})),
       {0x80112233}},
      {"the new chunk wins before it",
       std::move(AsepriteWriter(1, 1, 8).frame().oldPalette({{0, {{1, 2, 3}, {4, 5, 6}}}}).palette(0, {0x80112233})),
       {0x80112233}},
      {"a later frame's old chunk changes the entries it names",
       std::move(AsepriteWriter(1, 1, 8).frame().palette(0, {0x80112233, 0x80445566}).frame().oldPalette({{1, {{1, 2, 3}}}})),
       {0x80112233, 0xFF030201}},
  };
  for (const Case& c : cases) EXPECT_EQ(read(c.file.bytes()).palette, c.palette) << c.name;
}

TEST(AsepriteReader, CelsPaletteSlicesAndOldChunkCounts) {
  // At 16 bits a pixel takes two bytes, which solid() cannot make.
  Bytes gray;  // value, alpha
  for (int i = 0; i < 4; ++i) gray.push_back(static_cast<uint8_t>(i * 10)), gray.push_back(255);
  AsepriteWriter file(2, 2, 16);
  // The second palette chunk starts at entry 1 and holds one colour, so it must replace that entry
  // and leave its neighbours alone. The cel lies partly left of the canvas, which needs a signed
  // position. Frame 1 holds nothing but a link to frame 0.
  file.oldChunkCounts()
      .frame(50)
      .layer("a")
      .cel(0, -3, 1, 2, 2, gray, true, 128)
      .palette(0, {0x11111111, 0x22222222, 0x33333333})
      .palette(1, {0x44444444})
      .slice("_button", 3, {{0, 1, 2, 3, 4, 1, 1, 1, 1, 2, 2}})
      .slice("plain", 0, {{0, 0, 0, 1, 1}})
      .frame(70)
      .linkedCel(0, 0);
  const AsepriteContent content = read(file.bytes());

  ASSERT_EQ(content.frameCount, 2);
  EXPECT_EQ(content.frameDurations, (std::vector<uint16_t>{50, 70}));
  EXPECT_EQ(content.bytesPerPixel, 2);
  const AsepriteCel& cel = content.layers[0].cels[0];
  EXPECT_EQ(cel.type, AsepriteCel::Compressed);
  EXPECT_EQ(cel.x, -3);
  EXPECT_EQ(cel.opacity, 128);
  // The pixels come back inflated, byte for byte as they were before the writer compressed them.
  EXPECT_EQ(cel.pixels, gray);
  EXPECT_EQ(content.layers[0].cels[1].type, AsepriteCel::Linked);
  EXPECT_EQ(content.layers[0].cels[1].linkedFrame, 0);
  // A linked cel counts as content, so frame 1 belongs to the group although it has no pixels of
  // its own.
  EXPECT_EQ(content.groups[0].frames, (std::set<uint16_t>{0, 1}));
  EXPECT_EQ(content.palette, (std::vector<uint32_t>{0x11111111, 0x44444444, 0x33333333}));
  ASSERT_EQ(content.slices.size(), 2u);
  // "_button" was written with flags 3 and reads back as 7, so bit 4 is set on top of the stored
  // flags; "plain" stays at 0.
  EXPECT_EQ(content.slices[0].flags, 7u);
  EXPECT_EQ(content.slices[0].key, HashString("_button"));
  EXPECT_EQ(content.slices[0].keys[0].height, 4.0f);
  EXPECT_EQ(content.slices[0].keys[0].pivotY, 2.0f);
  EXPECT_EQ(content.slices[1].flags, 0u);
}

TEST(AsepriteReader, WrongMagicsAreSkippedSilently) {
  test::CaptureLog log;
  Bytes notAnImage = AsepriteWriter(2, 2).frame().layer("a").bytes();
  // Byte 4 belongs to the file's magic, right after the four-byte file size.
  notAnImage[4] = 0;
  EXPECT_EQ(read(notAnImage).frameCount, 0);

  // A frame with a wrong magic keeps its cels absent; the next frame is read from its stated end.
  Bytes twoFrames = AsepriteWriter(1, 1).frame(10).layer("a").frame(20).layer("b").cel(0, 0, 0, 1, 1, solid(1, 1)).bytes();
  // The file header takes 128 bytes and the frame's size four more, so this hits the frame's
  // magic. The size is left intact, since the reader needs it to find the next frame.
  twoFrames[128 + 4] = 0;
  const AsepriteContent content = read(twoFrames);
  // The skipped frame keeps its place with duration 0, so later frames keep their numbers.
  EXPECT_EQ(content.frameDurations, (std::vector<uint16_t>{0, 20}));
  ASSERT_EQ(content.layers.size(), 1u);  // the first layer chunk stood in the skipped frame
  EXPECT_EQ(content.layers[0].name, "b");
  // "b" moves up to layer 0, which the cel in frame 1 names; with "a" still counted, that cel
  // would belong to the wrong layer.
  EXPECT_EQ(content.layers[0].cels[1].type, AsepriteCel::Raw);
  // Covers both reads above: a wrong magic is no damage and logs nothing.
  EXPECT_TRUE(log.lines.empty());
}

// Each damage fails the whole file with one log line naming it; nothing is read out of bounds
// (the sanitizer build watches).
TEST(AsepriteReader, DamagedFilesFailWithOneLine) {
  // Gives a valid file with one frame and one layer, to which each case adds one fault. It is
  // returned by value, because the writer built inside does not outlive the call.
  const auto withLayer = [] { return std::move(AsepriteWriter(2, 2).frame().layer("a")); };
  struct Case {
    const char* name;
    Bytes bytes;
    const char* mentions;
  };
  Bytes truncatedHeader = withLayer().bytes();
  // Half of the 128-byte header.
  truncatedHeader.resize(64);
  Bytes depth = withLayer().bytes();
  // Byte 12 starts the colour depth field; the depths read elsewhere in these tests are 8, 16 and
  // 32.
  depth[12] = 24;
  Bytes frameBeyondFile = withLayer().bytes();
  // The frame still states its full size and now ends three bytes past the data.
  frameBeyondFile.resize(frameBeyondFile.size() - 3);
  // Each entry pairs one fault with the words its log line must contain. The 4000 overstates a
  // chunk's size; the raw cel needs 2 * 2 * 4 = 16 bytes and gets 8; "2!arm" leaves group 1
  // without a layer.
  const Case cases[] = {
      {"truncated header", truncatedHeader, "header"},
      {"unsupported depth", depth, "colour depth 24"},
      {"frame beyond the file", frameBeyondFile, "frame 0"},
      {"chunk beyond its frame", withLayer().chunk(0x2020, {1, 0, 0, 0}, 4000).bytes(), "beyond its frame"},
      {"cel of a missing layer", withLayer().cel(3, 0, 0, 1, 1, solid(1, 0)).bytes(), "names layer 3 of 1"},
      {"link to a missing frame", withLayer().linkedCel(0, 9).bytes(), "missing frame 9"},
      {"raw cel beyond its chunk", withLayer().cel(0, 0, 0, 2, 2, solid(2, 0)).bytes(), "raw cel pixels"},
      {"compressed cel that does not inflate", withLayer().chunk(0x2005, [] {
         Bytes data = {0, 0, 0, 0, 0, 0, 255, 2, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0};
         // The zlib header is intact, so the failure comes from inflating the data behind it.
         data.insert(data.end(), {0x78, 0x9C, 0xFF, 0xFF, 0xFF});
         return data;
       }()).bytes(),
       "does not inflate"},
      {"compressed cel larger than its data", withLayer().chunk(0x2005, [] {
         // The cel claims 65535 by 65535 pixels, about 17 GB at four bytes each, which the four
         // bytes that follow cannot hold.
         Bytes data = {0, 0, 0, 0, 0, 0, 255, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
         data.insert(data.end(), {0x78, 0x9C, 0x03, 0x00});
         return data;
       }()).bytes(),
       "larger than its data"},
      {"surplus tag user data", withLayer().tags({{0, 0, 0, "one"}}).userData("a").userData("b").bytes(),
       "user data for tag 1 of 1"},
      {"group gap", withLayer().layer("2!arm").bytes(), "not numbered 0 to 1"},
      {"slice keys beyond the chunk", withLayer().chunk(0x2022, [] {
         Bytes data;
         // A million keys are announced and none follows, so the count has to be checked against
         // the bytes left in the chunk.
         AsepriteWriter::put32(data, 1000000), AsepriteWriter::put32(data, 0), AsepriteWriter::put32(data, 0);
         AsepriteWriter::putString(data, "s");
         return data;
       }()).bytes(),
       "1000000 keys"},
      {"old palette beyond its chunk", withLayer().chunk(0x0004, {1, 0, 0, 2, 1, 2, 3}).bytes(), "old palette entry"},
      {"old palette beyond 65536 entries", [] {
         AsepriteWriter file(1, 1, 8);
         file.frame();
         // Each packet skips 255 entries and writes 255. After 128 packets the position is 128 *
         // 510 = 65280; the next skip leads to 65535, and its colours would end at entry 65789,
         // past the limit of 65536 entries.
         std::vector<AsepriteWriter::OldPacket> packets(257, {255, std::vector<std::array<uint8_t, 3>>(255, {0, 0, 0})});
         return file.oldPalette(packets).bytes();
       }(),
       "old palette entries reach 65789"},
      {"palette range", withLayer().chunk(0x2019, [] {
         Bytes data;
         // The range runs backwards, from 5 to 2. Computed without a sign, its length 2 - 5 + 1
         // would wrap to about four billion.
         AsepriteWriter::put32(data, 0), AsepriteWriter::put32(data, 5), AsepriteWriter::put32(data, 2);
         data.insert(data.end(), 8, 0);
         return data;
       }()).bytes(),
       "palette entries 5 to 2"},
  };
  for (const Case& c : cases) {
    // A new capture for each case, so the count below covers this file alone.
    test::CaptureLog log;
    const AsepriteContent content = read(c.bytes);
    EXPECT_EQ(content.frameCount, 0) << c.name;
    // The layer "a" was read before most of these faults, yet nothing of a damaged file may be
    // handed out.
    EXPECT_TRUE(content.layers.empty()) << c.name;
    // Stops the test on a mismatch, since lines[0] is used below and an empty log has none.
    ASSERT_EQ(log.lines.size(), 1u) << c.name;
    EXPECT_TRUE(log.mentions("test.aseprite")) << c.name;
    EXPECT_TRUE(log.mentions(c.mentions)) << c.name << ": " << log.lines[0].text;
  }
}

TEST(AsepriteReader, IntegerConversion) {
  struct Case {
    const char* text;
    std::optional<int32_t> value;
  };
  // Leading spaces and one sign are allowed, and reading stops at the first character that is no
  // digit. Without any digit, or beyond the int32_t range, there is no value rather than a clamped
  // one: 2147483648 is one too many, while -2147483648 just fits.
  const Case cases[] = {{"12", 12},        {"  -7", -7},  {"+4", 4},         {"12px", 12},       {"", std::nullopt},
                        {"x", std::nullopt}, {"+-1", std::nullopt}, {"2147483648", std::nullopt}, {"-2147483648", INT32_MIN}};
  for (const Case& c : cases) EXPECT_EQ(aseprite::toInteger(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace torvo

namespace torvo {
namespace {

// A tilemap cel (the file format's type 3) of the largest size the header allows is not
// supported: it counts as absent and no pixel buffer is made for it. The artist learns it from one
// warning per file.
TEST(AsepriteReader, TilemapCelsAreAbsentWithoutPixels) {
  test::CaptureLog log;
  test::AsepriteWriter file(2, 2);
  // The chunk ends after the claimed size. An ordinary compressed cel like this would fail the
  // file, but a tilemap cel must be passed over before its size matters.
  const std::vector<uint8_t> tilemapCel = {0, 0, 0, 0, 0, 0, 255, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
  // Two such cels in two frames, so that one warning per cel would be noticed.
  file.frame().layer("a").chunk(0x2005, tilemapCel).frame().chunk(0x2005, tilemapCel);
  const std::vector<uint8_t> bytes = file.bytes();
  const AsepriteContent content = aseprite::readContent(std::span(bytes), "tilemap.aseprite");
  ASSERT_EQ(content.layers.size(), 1u);
  EXPECT_EQ(content.layers[0].cels[0].type, AsepriteCel::Absent);
  EXPECT_TRUE(content.layers[0].cels[0].pixels.empty());
  // An absent cel does not make its frame part of the group.
  EXPECT_TRUE(content.groups[0].frames.empty());
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].level, log::Warn);
  EXPECT_EQ(log.lines[0].text, "Aseprite file tilemap.aseprite: its tilemap layers are not drawn (tilemaps are not supported)");

  // The editor's own: one tilemap layer (layer type 2) with one cel, a tileset and its tiles' user data.
  test::CaptureLog editorLog;
  const std::vector<uint8_t> real = test::spriteFixture("aseprite-tests/2x2tilemap2x2tile.aseprite");
  const AsepriteContent editor = aseprite::readContent(std::span(real), "textures/2x2tilemap2x2tile.aseprite");
  ASSERT_EQ(editor.layers.size(), 1u);
  EXPECT_EQ(editor.layers[0].layerType, AsepriteLayer::Tilemap);
  EXPECT_EQ(editor.imageCount, 0u);
  // User data of the tiles must not be mistaken for the file's own text.
  EXPECT_EQ(editor.userData.text, "");
  ASSERT_EQ(editorLog.lines.size(), 1u);
  EXPECT_EQ(editorLog.lines[0].level, log::Warn);
  EXPECT_EQ(editorLog.lines[0].text,
            "Aseprite file textures/2x2tilemap2x2tile.aseprite: its tilemap layers are not drawn (tilemaps are not supported)");

  // A tilemap layer beside ordinary art: the art is read, and the file still says what is missing.
  test::CaptureLog mixedLog;
  test::AsepriteWriter mixed(2, 2);
  // The last argument, 2, makes "map" a tilemap layer. It has no cel at all, so the warning here
  // depends on the layer's type, whereas in the first file it came from cels on an ordinary layer.
  mixed.frame().layer("map", 1, 0, 255, 2).layer("art").cel(1, 0, 0, 1, 1, test::AsepriteWriter::Bytes(4, 0xFF));
  const std::vector<uint8_t> mixedBytes = mixed.bytes();
  // Only "art" gives an image; the tilemap layer neither adds one nor stops the file from being
  // read.
  EXPECT_EQ(aseprite::readContent(std::span(mixedBytes), "mixed.aseprite").imageCount, 1u);
  ASSERT_EQ(mixedLog.lines.size(), 1u);
  EXPECT_TRUE(mixedLog.mentions("mixed.aseprite: its tilemap layers are not drawn"));
}

}  // namespace
}  // namespace torvo

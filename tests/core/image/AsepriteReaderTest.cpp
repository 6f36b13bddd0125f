#include "AsepriteWriter.h"

#include "base/stream/DataStream.h"
#include "core/image/Aseprite.h"
#include "support/CaptureLog.h"
#include "support/Process.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <numeric>

namespace torvo {
namespace {

using test::AsepriteWriter;
using Bytes = std::vector<uint8_t>;

AsepriteContent read(const Bytes& bytes) { return aseprite::readContent(std::span(bytes), "test.aseprite"); }

Bytes solid(size_t pixels, uint32_t rgba) {
  Bytes out;
  for (size_t i = 0; i < pixels; ++i) AsepriteWriter::put32(out, rgba);
  return out;
}

TEST(AsepriteReader, RealFileFromTheEditor) {
  std::ifstream file(test::sourceDirectory() / "tests/fixtures/aseprite/indexed.aseprite", std::ios::binary);
  const Bytes bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ReadStream stream(bytes.data(), bytes.size());
  const AsepriteContent content = aseprite::readContent(stream, "indexed.aseprite");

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
  EXPECT_EQ(cel.pixels.size() - std::count(cel.pixels.begin(), cel.pixels.end(), 0), 61440u);
  EXPECT_EQ(std::accumulate(cel.pixels.begin(), cel.pixels.end(), 0), 491520);
  EXPECT_EQ(cel.pixels[128 * 256 + 128], 10);
  EXPECT_TRUE(content.palette.empty());  // only the old palette chunk, which is not read
  ASSERT_EQ(content.groups.size(), 1u);
  EXPECT_EQ(content.groups[0].frames, std::set<uint16_t>{0});
  EXPECT_EQ(content.imageCount, 1u);
  EXPECT_EQ(content.combinationCount, 1u);
}

TEST(AsepriteReader, LayerNamingRules) {
  AsepriteWriter file(4, 4);
  file.frame();
  for (const char* name : {"a", "1!b", "258!arm", "x!arm", "!arm", "body_illum", "_illum", "illum", "hat?", "hat?red",
                           "hat?blue", "eyes?", "eyes?"})
    file.layer(name);
  for (uint16_t layer : {0, 1, 2, 5, 9, 10}) file.cel(layer, 0, 0, 1, 1, solid(1, 0xFFFFFFFF));
  const AsepriteContent content = read(file.bytes());

  struct Expected {
    const char* name;
    uint8_t group;
    uint16_t flags;
  };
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
  EXPECT_EQ(content.illuminationLayers, (std::vector<uint32_t>{5, 6}));
  ASSERT_EQ(content.groups.size(), 3u);
  EXPECT_EQ(content.groups[0].name, "");
  EXPECT_EQ(content.groups[1].name, "b");
  EXPECT_EQ(content.groups[2].name, "arm");
  EXPECT_EQ(content.groups[0].illuminationFrames, std::set<uint16_t>{0});
  // The slot "hat?" chooses between its variants; slots without variants choose nothing.
  EXPECT_EQ(content.compositeLists[8], (std::vector<uint32_t>{9, 10}));
  EXPECT_TRUE(content.compositeLists[9].empty());
  EXPECT_TRUE(content.compositeLists[11].empty());
  EXPECT_EQ(content.compositeLists[0], std::vector<uint32_t>{0});
  EXPECT_EQ(content.combinationCount, 2u);
  // Frames: group 0 ordinary {0} and illumination {0}, group 1 {0}, group 2 {0}: 4 images × 2.
  EXPECT_EQ(content.imageCount, 8u);
}

TEST(AsepriteReader, UserDataTargets) {
  AsepriteWriter file(2, 2);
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
  EXPECT_EQ(content.userData.values.size(), 1u);
  EXPECT_EQ(content.userData.values.at(HashString("padding")), 0);
  ASSERT_EQ(content.tags.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(content.tags[i].userData.values.at(HashString("t")), i + 1);
  EXPECT_EQ(content.tags[1].direction, 1);
  EXPECT_EQ(content.tags[2].name, "three");
  const auto& values = content.layers[0].cels[0].userData.values;
  EXPECT_EQ(values.size(), 5u);
  EXPECT_EQ(values.at(HashString("a")), 1);
  EXPECT_EQ(values.at(HashString("b")), 3);
  EXPECT_EQ(values.at(HashString("d")), -7);
  EXPECT_EQ(values.at(HashString("e")), 4);
  EXPECT_EQ(values.at(HashString("f")), 12);
}

TEST(AsepriteReader, CelsPaletteSlicesAndOldChunkCounts) {
  Bytes gray;  // value, alpha
  for (int i = 0; i < 4; ++i) gray.push_back(static_cast<uint8_t>(i * 10)), gray.push_back(255);
  AsepriteWriter file(2, 2, 16);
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
  EXPECT_EQ(cel.pixels, gray);
  EXPECT_EQ(content.layers[0].cels[1].type, AsepriteCel::Linked);
  EXPECT_EQ(content.layers[0].cels[1].linkedFrame, 0);
  EXPECT_EQ(content.groups[0].frames, (std::set<uint16_t>{0, 1}));
  EXPECT_EQ(content.palette, (std::vector<uint32_t>{0x11111111, 0x44444444, 0x33333333}));
  ASSERT_EQ(content.slices.size(), 2u);
  EXPECT_EQ(content.slices[0].flags, 7u);
  EXPECT_EQ(content.slices[0].key, HashString("_button"));
  EXPECT_EQ(content.slices[0].keys[0].height, 4.0f);
  EXPECT_EQ(content.slices[0].keys[0].pivotY, 2.0f);
  EXPECT_EQ(content.slices[1].flags, 0u);
}

TEST(AsepriteReader, WrongMagicsAreSkippedSilently) {
  test::CaptureLog log;
  Bytes notAnImage = AsepriteWriter(2, 2).frame().layer("a").bytes();
  notAnImage[4] = 0;
  EXPECT_EQ(read(notAnImage).frameCount, 0);

  // A frame with a wrong magic keeps its cels absent; the next frame is read from its stated end.
  Bytes twoFrames = AsepriteWriter(1, 1).frame(10).layer("a").frame(20).layer("b").cel(0, 0, 0, 1, 1, solid(1, 1)).bytes();
  twoFrames[128 + 4] = 0;
  const AsepriteContent content = read(twoFrames);
  EXPECT_EQ(content.frameDurations, (std::vector<uint16_t>{0, 20}));
  ASSERT_EQ(content.layers.size(), 1u);  // the first layer chunk stood in the skipped frame
  EXPECT_EQ(content.layers[0].name, "b");
  EXPECT_EQ(content.layers[0].cels[1].type, AsepriteCel::Raw);
  EXPECT_TRUE(log.lines.empty());
}

// Each damage fails the whole file with one log line naming it; nothing is read out of bounds
// (the sanitizer build watches).
TEST(AsepriteReader, DamagedFilesFailWithOneLine) {
  const auto withLayer = [] { return std::move(AsepriteWriter(2, 2).frame().layer("a")); };
  struct Case {
    const char* name;
    Bytes bytes;
    const char* mentions;
  };
  Bytes truncatedHeader = withLayer().bytes();
  truncatedHeader.resize(64);
  Bytes depth = withLayer().bytes();
  depth[12] = 24;
  Bytes frameBeyondFile = withLayer().bytes();
  frameBeyondFile.resize(frameBeyondFile.size() - 3);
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
         data.insert(data.end(), {0x78, 0x9C, 0xFF, 0xFF, 0xFF});
         return data;
       }()).bytes(),
       "does not inflate"},
      {"compressed cel larger than its data", withLayer().chunk(0x2005, [] {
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
         AsepriteWriter::put32(data, 1000000), AsepriteWriter::put32(data, 0), AsepriteWriter::put32(data, 0);
         AsepriteWriter::putString(data, "s");
         return data;
       }()).bytes(),
       "1000000 keys"},
      {"palette range", withLayer().chunk(0x2019, [] {
         Bytes data;
         AsepriteWriter::put32(data, 0), AsepriteWriter::put32(data, 5), AsepriteWriter::put32(data, 2);
         data.insert(data.end(), 8, 0);
         return data;
       }()).bytes(),
       "palette entries 5 to 2"},
  };
  for (const Case& c : cases) {
    test::CaptureLog log;
    const AsepriteContent content = read(c.bytes);
    EXPECT_EQ(content.frameCount, 0) << c.name;
    EXPECT_TRUE(content.layers.empty()) << c.name;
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
  const Case cases[] = {{"12", 12},        {"  -7", -7},  {"+4", 4},         {"12px", 12},       {"", std::nullopt},
                        {"x", std::nullopt}, {"+-1", std::nullopt}, {"2147483648", std::nullopt}, {"-2147483648", INT32_MIN}};
  for (const Case& c : cases) EXPECT_EQ(aseprite::toInteger(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace torvo

namespace torvo {
namespace {

// A tilemap cel (the file format's type 3) of the largest size the header allows is not
// supported: it counts as absent and no pixel buffer is made for it.
TEST(AsepriteReader, TilemapCelsAreAbsentWithoutPixels) {
  test::AsepriteWriter file(2, 2);
  file.frame().layer("a").chunk(0x2005, {0, 0, 0, 0, 0, 0, 255, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF});
  const std::vector<uint8_t> bytes = file.bytes();
  const AsepriteContent content = aseprite::readContent(std::span(bytes), "tilemap.aseprite");
  ASSERT_EQ(content.layers.size(), 1u);
  EXPECT_EQ(content.layers[0].cels[0].type, AsepriteCel::Absent);
  EXPECT_TRUE(content.layers[0].cels[0].pixels.empty());
  EXPECT_TRUE(content.groups[0].frames.empty());
}

}  // namespace
}  // namespace torvo

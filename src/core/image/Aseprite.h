#pragma once

// The content of an Aseprite sprite file (".aseprite", ".ase"), read straight from its bytes:
// header values, layers with one cel per frame, palette, tags, frame durations, slices and user
// data, plus what the atlas builder derives from the engine's naming rules (layer groups "2!arm",
// illumination layers "*_illum", variant slots "hat?" with variants "hat?red").

#include "base/HashedString.h"

#include <absl/container/flat_hash_map.h>

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace torvo {

class ReadStream;

struct AsepriteUserData {
  std::string text;
  absl::flat_hash_map<HashedString, int32_t> values;  // the key=value words of the text
};

struct AsepriteCel {
  enum Type : uint16_t { Raw = 0, Linked = 1, Compressed = 2, Absent = 3 };

  int16_t x = 0;
  int16_t y = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  uint8_t opacity = 0;
  uint16_t type = Absent;
  uint16_t linkedFrame = 0xFFFF;
  std::vector<uint8_t> pixels;  // width × height × bytes per pixel, row by row
  AsepriteUserData userData;
};

struct AsepriteLayer {
  enum Type : uint16_t { Image = 0, Group = 1, Tilemap = 2 };

  static constexpr uint16_t Visible = 0x1;
  static constexpr uint16_t Background = 0x8;
  static constexpr uint16_t Illumination = 0x80;
  static constexpr uint16_t Variant = 0x100;

  uint16_t flags = 0;
  uint16_t layerType = Image;
  uint16_t childLevel = 0;  // 0 at the top; a layer belongs to the nearest group above it one level up
  uint16_t defaultWidth = 0;
  uint16_t defaultHeight = 0;
  uint16_t blendMode = 0;
  uint8_t opacity = 0;
  std::array<uint8_t, 3> reserved{};
  std::string name;
  std::vector<AsepriteCel> cels;  // one per frame
  uint8_t group = 0;
};

struct AsepriteTag {
  uint16_t from = 0;
  uint16_t to = 0;
  uint8_t direction = 0;  // 0 forward, 1 reverse, 2 ping-pong
  std::array<uint8_t, 8> raw{};
  std::array<uint8_t, 3> color{};
  uint8_t extra = 0;
  std::string name;
  AsepriteUserData userData;
};

struct AsepriteSliceKey {
  uint32_t frame = 0;
  float x = 0, y = 0, width = 0, height = 0;
  float centerX = 0, centerY = 0, centerWidth = 0, centerHeight = 0;
  float pivotX = 0, pivotY = 0;
};

struct AsepriteSlice {
  static constexpr uint32_t HasCenter = 0x1;
  static constexpr uint32_t HasPivot = 0x2;
  static constexpr uint32_t Named = 0x4;  // the name begins with "_": the slice becomes a region

  std::string name;
  HashedString key;
  uint32_t flags = 0;
  std::vector<AsepriteSliceKey> keys;
};

struct AsepriteGroup {
  std::string name;  // empty for group 0; otherwise the name of the group's first layer
  std::set<uint16_t> frames;              // frames with a cel in an ordinary layer of the group
  std::set<uint16_t> illuminationFrames;  // frames with a cel in an illumination layer
};

struct AsepriteContent {
  AsepriteUserData userData;
  uint16_t frameCount = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  uint32_t imageCount = 0;
  uint32_t combinationCount = 1;
  uint16_t bytesPerPixel = 0;  // 4 RGBA, 2 grayscale, 1 indexed
  uint8_t transparentIndex = 0;  // indexed sprites: the palette entry left out of every non-background layer
  std::vector<AsepriteLayer> layers;
  std::vector<uint32_t> palette;  // R, G, B, A from the low byte up
  std::vector<AsepriteTag> tags;
  std::vector<uint16_t> frameDurations;
  std::vector<AsepriteSlice> slices;
  std::vector<uint32_t> illuminationLayers;
  std::set<uint8_t> groupNumbers;
  std::vector<AsepriteGroup> groups;               // indexed by group number
  std::vector<std::vector<uint32_t>> compositeLists;  // per layer: the layers it chooses between
};

namespace aseprite {

// Reads a whole file. A file that is not an Aseprite file (wrong magic) gives an empty content
// (no frames) silently; a damaged one (a size reaching past its data, an index out of range, an
// unsupported depth) gives an empty content and one log line naming `path` and the fault. A file
// with tilemap layers is read without their art, and one log line says so.
AsepriteContent readContent(std::span<const uint8_t> bytes, std::string_view path);
// The same from a stream's current position to its end; the stream is moved to its end.
AsepriteContent readContent(ReadStream& stream, std::string_view path);

// The number a text starts with, as the standard string-to-integer conversion reads it (leading
// blanks and one sign allowed, trailing characters ignored); none when it is not a 32-bit number.
std::optional<int32_t> toInteger(std::string_view text);

}  // namespace aseprite
}  // namespace torvo

#pragma once

// How a structure is attached to the world: standing on a floor, hanging from a ceiling, fixed to a
// wall or on the backwall. An axis names the tiles it occupies, the facings it allows (each with its
// size and art), what supports it and a pixel offset.

#include "base/HashedString.h"
#include "base/math/Rect.h"
#include "base/math/Vector.h"

#include <cstdint>
#include <vector>

namespace torvo {

class ReadStream;
class WriteStream;

enum class PlacementAxisType : uint8_t { Floor = 0, Ceiling = 1, RightWall = 2, LeftWall = 3, Backwall = 4, Count = 5, None = 255 };

namespace PlacementFeatures {
enum : uint16_t {
  None = 0,
  Collectable = 1,
  Flippable = 2,
  DestructableSupport = 4,
  Displaceable = 8,
  Overlapable = 16,
  Replaceable = 32,
  NoSupportBackwall = 64,
  TileOverlapable = 128,
  Pivotable = 256,
  Targetable = 512,
  ScaffoldingSupport = 1024,
  Indestructible = 2048,
  ReplaceableSupport = 4096,
  Default = ReplaceableSupport | Targetable | Displaceable | Flippable | Collectable,
};
}  // namespace PlacementFeatures

struct PlacementDirection {
  uint8_t direction = 0;  // FacingDirection
  TileVector size;
  HashedString atlasKey;
};

struct PlacementAxis {
  static constexpr size_t MaxSupportTiles = 255;

  PlacementAxisType type = PlacementAxisType::None;
  TileRect area;
  std::vector<PlacementDirection> directions;
  std::vector<TileVector> supportTiles;
  uint32_t supportEntity = 0;
  PixelVector offset;

  // type, area, the support tiles (at most 255: the count is a byte) and the support entity;
  // directions and offset are not stored.
  void serialize(WriteStream& out) const;
  // Reads that record; directions and offset stay. False (logged, the stream failed) when the
  // record is short.
  bool deserialize(ReadStream& in);
};

}  // namespace torvo

#pragma once

// Tiles and tile types. Every cell of a tile map is a 10-byte Tile that names its type by a one-byte
// slot in one global table of 255 TileData records. A prefab with a `tile` component defines a type:
// the prefab loader calls TileData::load, which finds or registers the prefab's slot and fills it.
//
//   uint8_t stone = TileData::load(prototype, render.atlas, definition);
//   tile.id = stone;  tile.isSolid();  Tile::get(stone).friction;
//
// Slot 0 is the empty type. Slot 254 is the boundary type: once the first type is registered it is
// solid, and every read outside a map returns a tile of it. Id 255 names no slot; the writers and
// the save reader refuse it, and a read of it sees the boundary type.

#include "base/math/Color.h"
#include "base/HashedString.h"
#include "base/math/Rect.h"
#include "base/ResourceHandle.h"
#include "base/math/Vector.h"
#include "binding/Binding.h"

#include <absl/container/flat_hash_set.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace torvo {

class Entity;

// Bits of Tile::extra.
namespace TileExtraData {
enum : uint8_t {
  NONE = 0,
  SLOPE_TOP_LEFT = 1,
  SLOPE_TOP_RIGHT = 2,
  SLOPE_BOTTOM_LEFT = 4,
  SLOPE_BOTTOM_RIGHT = 8,
  PASSTHROUGH = 16,
  INSIDE_CORNER = 32,
  CONNECTING_CORNER = 64,
  SUPPORTING_ENTITY = 128,
  SLOPES_TOP = 3,
  SLOPES = 15,
  OVERLAY = 224,
};
}  // namespace TileExtraData

enum class TileLayerType : uint8_t { NONE = 0, BACKWALL = 1, GROUND = 2, BOTH = 3, TRANSPORT = 4 };
enum class AutotilingType : uint8_t { NEVER = 0, SELF = 1, ALWAYS = 2 };
enum class TileDrawLayer : uint8_t { BACKGROUND = 0, MIDGROUND = 1, FOREGROUND = 2 };

struct TileData;

// One cell, bytes in save-file order.
struct Tile {
  static constexpr uint8_t Empty = 0;
  static constexpr uint8_t Boundary = 254;
  static constexpr uint8_t Recompute = 255;  // `frame`: pick the art again on the next chunk build

  uint8_t id = 0;
  uint8_t foliage = 0;
  uint16_t quantity = 0;
  uint8_t frame = Recompute;
  uint8_t adaptation = 0;
  uint8_t edges = 0;           // low 4 bits: edge-overlay sides (top 1, right 2, bottom 4, left 8); high 4: variant
  uint8_t foliageVariant = 0;  // bits 0-6: foliage art variant; bit 7: the support flag
  uint8_t extra = 0;           // TileExtraData bits
  uint8_t spare = 0;

  static const Tile boundary;

  // The record of a slot; id 255 reads as the boundary type.
  static const TileData& get(uint8_t slot);

  const TileData& data() const { return get(id); }
  bool isSolid() const;
  bool isPassthrough() const { return (extra & TileExtraData::PASSTHROUGH) != 0; }
  bool isEmpty() const { return id == Empty; }
  // The slope bits, unless the low bits name corner overlays.
  uint8_t getSlope() const { return (extra & TileExtraData::OVERLAY) == 0 ? extra & TileExtraData::SLOPES_TOP : 0; }

  uint8_t getEdges() const { return edges & 15; }
  uint8_t getVariant() const { return edges >> 4; }
  void setEdges(uint8_t sides) { edges = static_cast<uint8_t>((edges & 0xF0) | (sides & 15)); }
  void setVariant(uint8_t variant) { edges = static_cast<uint8_t>((edges & 15) | (variant << 4)); }
  bool getSupportFlag() const { return (foliageVariant & 0x80) != 0; }
  void setSupportFlag(bool flag) { foliageVariant = static_cast<uint8_t>((foliageVariant & 0x7F) | (flag ? 0x80 : 0)); }

  friend bool operator==(const Tile&, const Tile&) = default;
};

static_assert(sizeof(Tile) == 10 && std::is_trivially_copyable_v<Tile>);

// The art texture of one adaptation and the draw key (texture handle << 16 | material) by which the
// renderer groups tiles into batches.
struct TileAdaptation {
  ResourceHandle texture;
  uint32_t key = 0;
};

struct TileData {
  static constexpr uint32_t Slots = 255;
  static constexpr uint32_t Adaptations = 16;
  using Table = std::array<TileData, Slots>;

  uint32_t entityID = 0;  // prototype of the defining prefab; 0 = free slot
  uint32_t drop = 0;
  std::string loot;
  uint32_t sample = 0;
  HashedString preview;
  uint16_t atlas = 0;
  std::array<TileAdaptation, Adaptations> adaptations{};
  int16_t durability = 0;
  uint8_t opacity = 0;
  uint8_t intensity = 0;
  Color lightColor{255, 255, 255, 255};
  float illumination = 0.0f;
  uint8_t priority = 0;
  bool solid = false;
  bool needsSupport = false;
  bool isFoliage = false;
  bool isFragile = false;
  bool supportsTransport = false;
  bool isSlopeable = true;
  float friction = 0.95f;
  float restitution = 0.1f;
  float speed = 1.0f;
  AutotilingType autotiling = AutotilingType::NEVER;
  uint8_t frame_count = 0;
  uint8_t variant_count = 0;
  std::vector<PixelRect> frames;
  std::vector<PixelRect> illumFrames;
  PixelVector offset;
  uint8_t extra = 0;
  TileDrawLayer drawLayer = TileDrawLayer::MIDGROUND;
  Color mapColor{255, 255, 255, 255};
  Color mapBackwallColor{255, 255, 255, 255};
  std::string materialSound;
  std::string terrainSound;
  uint8_t harvestSound = 0;
  uint8_t maxBuildRadius = 99;
  absl::flat_hash_set<std::string> tags;
  // Set once a quad of the type named a frame its art lacks (logged once per type).
  mutable bool missingFrameLogged = false;

  // Finds or registers the prototype's slot and fills it from the definition table and the art of
  // the atlas region. Throws when all slots are taken.
  static uint8_t load(Entity& prototype, uint16_t atlas, const binding::Object& definition);
  // The slot of the prefab id, registering it (only entityID is written) when it has none.
  static uint8_t acquireIndex(uint32_t prefabID);

  static Table& table();
  // The next free slot.
  static uint8_t& count();
  // Empties the table: every slot default, count 0 (a fresh start, and the tests).
  static void reset();
  // Every slot default, count unchanged, the boundary slot solid again (a loaded map renumbers).
  static void resetSlots();

  // The frames of art in `region` (atlas pixels) cut in frameSize cells: frame_count columns,
  // variant_count variants of three rows (a third of those when the art has an illumination
  // rectangle), three times as many frames with autotiling. A frame size with a 0 component cuts
  // nothing.
  void cutFrames(const PixelRect& region, const PixelRect& illumRegion, PixelVector frameSize);

  bool hasTag(const std::string& tag) const { return tags.contains(tag); }
};

}  // namespace torvo

#pragma once

// The full-screen map of the world: one texel per tile, coloured on the GPU from a 255 x 4 colour
// table by what fills the tile (row = kind: foreground, back wall, transport, placed entity;
// column = id). `mapMemory` is what the world holds, kept current from the change lists;
// `shownMap` is what the player has uncovered, copied from memory area by area. Tiles the lighting
// lights are marked seen. Drawn in the UI pass; the layer belongs to the object.

#include "base/math/Rect.h"
#include "base/math/Vector.h"
#include "system/layers/OwnedLayer.h"

#include <cstdint>
#include <vector>

namespace torvo {

class Entity;
class LightingLayer;
class ReadStream;
class TileMap;
class TransportTiles;
class WriteStream;

namespace RealmKind {
enum : uint8_t { Foreground = 0, Background = 1, Transport = 2, Placed = 3 };
}

// {id, kind, 0, seen} in memory order.
constexpr uint32_t realmCell(uint8_t id, uint8_t kind, uint8_t seen) {
  return uint32_t{id} | uint32_t{kind} << 8 | uint32_t{seen} << 24;
}

class RealmMap {
public:
  static constexpr int32_t GridSpacing = 192;
  static constexpr uint32_t SamplerFlags = 1344;  // point filtering

  explicit RealmMap(TileVector size);
  ~RealmMap();
  RealmMap(const RealmMap&) = delete;
  RealmMap& operator=(const RealmMap&) = delete;

  void initialize(uint16_t layer);
  void destroy() { layer_.reset(); }
  bool isVisible() const { return layer_.isActive(); }
  void setVisible(bool visible) { layer_.setActive(visible); }
  void center();
  void moveFullscreen(const Vector& delta) { position = Vector(position.x + delta.x, position.y + delta.y); }
  void zoomOnPosition(const Vector& point, float newScale);
  TileVector getTilePositionAt(const Vector& point) const;
  void addVisibleArea(const TileRect& area) { visibleAreas.push_back(area); }
  void update(const LightingLayer& lighting);
  // Transport may be null (no transport lines).
  void handleTileChanges(const TileMap& foreground, const TileMap& background, const TransportTiles* transport);
  void handleEntityPlaced(const Entity& entity, const TileRect& area);
  void handleEntityRemoved(const TileRect& area, const TileMap& foreground, const TileMap& background,
                           const TransportTiles* transport);
  void initializeTrueMemory(const TileMap& foreground, const TileMap& background, const TransportTiles* transport, bool seen);
  void serialize(WriteStream& out) const;
  // False (logged, both images unchanged) for a section whose counts do not match this world.
  bool deserialize(ReadStream& in);

  void draw(Renderer& renderer, const PixelRect& view);
  // The cell rule: placed entities stay; else foreground, transport, back wall, or empty.
  void recompute(uint32_t index, const TileMap& foreground, const TileMap& background, const TransportTiles* transport);
  // Copies the image on show into the "realm_map" texture: the rows changed since the last upload.
  void upload();

  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> mapMemory;
  std::vector<uint32_t> shownMap;
  std::vector<TileRect> visibleAreas;
  bool renderTrue = false;
  bool gridLines = true;
  Vector position;
  float scale = 1.0f;

private:
  void markDirty(int32_t y0, int32_t y1, bool shown);
  TileRect clip(const TileRect& area) const;
  void ensureBlackness();

  OwnedLayer layer_;
  uint16_t mapRegion_ = 0xFFFF;
  uint16_t gpuTexture_ = 0xFFFF;
  // Rows changed since the last upload, per image ({0, 0} when clean), and the image last shown.
  int32_t memoryDirty_[2] = {0, 0};
  int32_t shownDirty_[2] = {0, 0};
  bool uploadedTrue_ = false;
  bool uploadedOnce_ = false;
};

}  // namespace torvo

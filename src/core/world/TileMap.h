#pragma once

// The world's grid of tiles: width × height cells, row-major, with reads that see a solid boundary
// outside the grid, writes that record what they changed, per-frame change lists that physics and
// lighting read one frame later, area and openness queries, and a save section that carries the
// tile-type numbering with it.
//
//   TileMap map({64, 64}, 10, 20, 30);
//   map.initialize();
//   map.set({3, 4}, stone, 1);          // recorded: pendingChanged, neighbourhood re-autotiled
//   map.cleanup();                      // once per frame: the record moves to getChanged()
//
// Writers refuse positions outside the map (they throw); reads outside return Tile::boundary.

#include "base/math/Rect.h"
#include "base/math/Vector.h"
#include "core/world/Tile.h"
#include "core/world/TileSegment.h"

#include <absl/container/flat_hash_map.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace torvo {

class ReadStream;
class WriteStream;
struct RenderLayer;

struct ChangedTile {
  TileVector position;
  Tile tile;  // the cell before the change
};

// A copy of part of a map, row-major within the area.
struct TileArea {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  std::vector<Tile> tiles;

  bool isValid(const TileVector& position) const {
    return position.x >= x && position.y >= y && position.x - x < width && position.y - y < height;
  }
  const Tile& get(const TileVector& position) const {
    if (!isValid(position)) return Tile::boundary;
    return tiles[static_cast<size_t>(position.x - x) + static_cast<size_t>(position.y - y) * static_cast<size_t>(width)];
  }
  bool isSolid(const TileVector& position) const { return isValid(position) && get(position).isSolid(); }
};

class TileMap {
public:
  static constexpr int32_t ChunkSize = 32;

  TileMap(TileVector size, uint16_t backLayer, uint16_t midLayer, uint16_t foreLayer);
  ~TileMap();
  TileMap(const TileMap&) = delete;
  TileMap& operator=(const TileMap&) = delete;

  // Sizes the grid; new cells are empty with their frame marked for recompute.
  void initialize();

  bool isValid(const TileVector& p) const { return p.x >= 0 && p.y >= 0 && p.x < width && p.y < height; }
  uint32_t indexOf(int32_t x, int32_t y) const { return static_cast<uint32_t>(x) + static_cast<uint32_t>(y) * static_cast<uint32_t>(width); }
  uint32_t size() const { return static_cast<uint32_t>(tiles.size()); }

  const Tile& get(const TileVector& p) const { return isValid(p) && !tiles.empty() ? tiles[indexOf(p.x, p.y)] : Tile::boundary; }
  const Tile& getAtIndex(uint32_t index) const { return index < tiles.size() ? tiles[index] : Tile::boundary; }
  TileArea getArea(const TileRect& r) const;
  bool isEmpty(const TileVector& p) const { return isValid(p) && get(p).isEmpty(); }
  bool isSolid(const TileVector& p) const { return isValid(p) && get(p).isSolid(); }
  // No solid cell in the cells x .. x + width, y .. y + height (both ends included).
  bool isOpen(const TileRect& r) const;
  // No solid cell under the pixel rectangle; an edge on a cell border does not reach the next cell.
  bool isOpen(const Rect& pixels) const;
  bool hasTag(const TileVector& p, const std::vector<std::string>& tags) const;

  const std::vector<ChangedTile>& getChanged() const { return changed; }
  const std::vector<ChangedTile>& getDestroyed() const { return destroyed; }
  const std::vector<ChangedTile>& getPendingChanged() const { return pendingChanged; }
  const std::vector<ChangedTile>& getPendingDestroyed() const { return pendingDestroyed; }

  // Recorded writes: they re-autotile the 5 × 5 neighbourhood.
  void set(const TileVector& p, uint8_t id, uint16_t quantity);
  void destroy(const TileVector& p);
  void setFoliage(const TileVector& p, uint8_t foliage);
  void setSupportTiles(const std::vector<TileVector>& positions, bool set, bool flag);
  // Plain writes: no record, no invalidation.
  void setFast(const TileVector& p, uint8_t id, uint8_t foliage, uint16_t quantity);
  void setQuantity(const TileVector& p, uint16_t quantity);
  void setAtIndex(uint32_t index, uint8_t id, uint8_t foliage, uint16_t quantity);
  void setAdaptation(int32_t x, int32_t y, uint8_t adaptation);
  void setFrame(const TileVector& p, uint8_t frame);

  // Marks the cell's art for recompute and its draw groups dirty.
  void invalidate(int32_t x, int32_t y);

  // Once per frame: this frame's records become the previous frame's; idle render chunks age.
  void cleanup();

  // The map section: the tiles, then the type numbering.
  void serialize(WriteStream& out) const;
  // Reads a map section of the same size and renumbers the type table so that every saved id names
  // the prefab it named when saved. False (logged, map and table unchanged) for a damaged section.
  bool deserialize(ReadStream& in);

  // Rendering: the chunk of a position, the cell recompute, and the render cache (TileMapRender).
  int32_t chunksX() const { return width / ChunkSize; }
  int32_t chunksY() const { return height / ChunkSize; }
  int32_t chunkOf(int32_t x, int32_t y) const { return (y / ChunkSize) * chunksX() + x / ChunkSize; }
  void invalidateGroup(int32_t chunk, uint8_t tileId, uint8_t adaptation);
  // Autotile frame, edges, slopes, corners and variants of a cell marked for recompute.
  void recompute(int32_t x, int32_t y);
  void updateSlopes(int32_t x, int32_t y);
  // Groups the chunk's tiles by draw key into `groups`, recomputing cells marked for it. With
  // createAll every key gets a group; otherwise only the keys already in `groups` are filled.
  void buildChunk(absl::flat_hash_map<uint32_t, TileGroup>& groups, int32_t cx, int32_t cy, bool createAll);
  // Appends the quads of one cell of type `type`: its art, its edges and its corners. A frame
  // missing from the list gives an empty quad (logged once per type).
  void emitTile(const TileData& type, const Tile& cell, int32_t x, int32_t y, const std::vector<PixelRect>& frames,
                std::vector<TileVertex>& vertices) const;
  static void appendQuad(int32_t x, int32_t y, int32_t offsetX, int32_t offsetY, float depth, const PixelRect& source,
                         TileVertex* vertices, int32_t q);
  // Releases the GPU buffers of every chunk and forgets the chunks.
  void clearSegments();
  // Builds the chunks under the view (world pixels) that are missing or dirty and lists the chunks
  // in view in visibleChunks.
  void draw(const Rect& view);

  int32_t width = 0;
  int32_t height = 0;
  uint16_t backLayer = 0;
  uint16_t midLayer = 0;
  uint16_t foreLayer = 0;
  std::array<uint16_t, 3> drawLayers{};
  std::vector<Tile> tiles;
  std::vector<ChangedTile> changed;
  std::vector<ChangedTile> pendingChanged;
  std::vector<ChangedTile> destroyed;
  std::vector<ChangedTile> pendingDestroyed;
  absl::flat_hash_map<int32_t, TileSegment> segments;
  std::vector<int32_t> visibleChunks;
  uint16_t renderTarget = 0xFFFF;
  uint16_t backwallMaterial = 0xFFFF;
  // For holders that use the map without owning it (a physics world): reads null once the map
  // is gone.
  std::shared_ptr<TileMap*> handle() const { return handle_; }

  // The renderer's layers that draw this map (TileMapManager::add); they go with the map.
  std::vector<std::shared_ptr<RenderLayer>> renderLayers;

private:
  std::shared_ptr<TileMap*> handle_ = std::make_shared<TileMap*>(this);

  Tile& cell(const TileVector& p);
  void ageSegments();
  void invalidateAround(const TileVector& p);
};

}  // namespace torvo

#pragma once

// Light on a grid of tiles. Each frame the layer takes a window of whole 16-tile blocks around the
// view, collects light sources (lit tiles, light entities, the open sky), spreads their light
// breadth-first from tile to tile (a side step loses the cell's opacity, a diagonal step 1.5 times
// it), adds the colours of all sources into one texel per tile and uploads that to the texture
// "lighting_target", which a chain of eight Main-pass layers composites over the scene with bloom.
// It also keeps which world tiles the player has explored: unexplored tiles stay dark.
//
//   LightingLayer light(500, foreground, background);
//   light.initialize();            // grids, texture, materials, the eight layers
//   light.initializeExplored();    // a new world
//   light.update(frameTime);       // every frame: spatial index, exploration flood
//
// The layers belong to the object: destroying it removes them. Main thread only.

#include "base/math/Color.h"
#include "base/math/Rect.h"
#include "base/math/Vector.h"
#include "base/time/Time.h"
#include "core/world/SpatialHash.h"
#include "system/layers/OwnedLayer.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace torvo {

class Entity;
class ReadStream;
class TileMap;
class WriteStream;

namespace ExploredState {
enum : uint8_t { Unexplored = 0, Obstructed = 1, Explored = 2 };
}

struct LightSource {
  int32_t cell = 0;
  uint8_t intensity = 0;
  Color color;
};

class LightingLayer {
public:
  static constexpr int32_t TextureSize = 578;
  static constexpr int32_t GridCells = TextureSize * TextureSize;
  static constexpr int32_t TilePixels = 16;
  static constexpr int32_t BlockTiles = 16;
  static constexpr uint8_t OpenOpacity = 8;
  static constexpr float DepthThreshold = 0.94140625f;

  LightingLayer(uint16_t layer, TileMap& foreground, TileMap& background);
  ~LightingLayer();
  LightingLayer(const LightingLayer&) = delete;
  LightingLayer& operator=(const LightingLayer&) = delete;

  void initialize();
  void initializeExplored();
  void update(FrameTime frameTime);
  void add(Entity& entity);
  void remove(Entity& entity);
  // Unexplored for a tile outside the world.
  uint8_t getExplorationState(const TileVector& tile) const;
  void enable() { setEnabled(true); }
  void disable() { setEnabled(false); }
  void setEnabled(bool enabled);
  bool isEnabled() const { return enabled_; }
  void serialize(WriteStream& out) const;
  // False (logged, nothing changed) for a section that does not hold this world's tiles.
  bool deserialize(ReadStream& in);

  // The light of the view (pixels) into the grids: the window, the sources, the spreading. Needs
  // initialize (or at least the grids); runs without a GPU.
  void compute(const PixelRect& view);
  // compute, upload and the composite (layer `layer` + 3).
  void draw(Renderer& renderer, RenderLayer& layer, const PixelRect& view);

  const TileRect& window() const { return window_; }
  // Cell of a world tile inside the window (no check).
  int32_t cellOf(int32_t x, int32_t y) const { return (y - window_.y) * window_.width + (x - window_.x); }
  int32_t levelAt(int32_t x, int32_t y) const { return levelGrid[static_cast<size_t>(cellOf(x, y))]; }
  uint32_t colorAt(int32_t x, int32_t y) const { return colorGrid[static_cast<size_t>(cellOf(x, y))]; }
  int32_t worldWidth() const { return width_; }
  int32_t worldHeight() const { return height_; }

  uint16_t layer = 0;
  TileVector origin;
  uint8_t ambient = 0;
  Color ambientColor{255, 255, 255, 255};
  uint16_t ambientCuttoff = 0;

  std::vector<uint8_t> explored;
  std::vector<TileVector> recheckTiles;
  std::vector<uint32_t> entities;
  std::vector<uint32_t> colorGrid;  // bytes r, g, b, a
  std::vector<int32_t> levelGrid;
  std::vector<int32_t> workGrid;
  std::vector<uint8_t> opacityGrid;

private:
  void computeWindow(const PixelRect& view);
  void collectTiles();
  void collectEntities();
  void ambientPass();
  void colorPasses();
  void spread(std::vector<int32_t>& grid);
  void addColor(const std::vector<int32_t>& levels, uint32_t color);
  void flood(std::vector<uint32_t>& queue);
  void createTexture();
  void setupMaterials(Renderer& renderer);
  void addLayers(Renderer& renderer);

  TileMap& foreground_;
  TileMap& background_;
  int32_t width_ = 0;
  int32_t height_ = 0;
  bool enabled_ = true;
  TileRect window_;
  SpatialHash spatial_;
  std::vector<LightSource> sources_;
  std::vector<int32_t> queue_;
  std::vector<uint32_t> found_;
  uint16_t textureRegion_ = 0xFFFF;
  uint16_t gpuTexture_ = 0xFFFF;
  uint16_t applyLighting_ = 0;
  std::array<OwnedLayer, 8> layers_;
};

}  // namespace torvo

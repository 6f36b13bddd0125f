#pragma once

// The tile maps that are drawn and kept up each frame. Maps are owned by Lua; a map that goes away
// takes itself off the list and its layers out of the renderer (TileMap's destructor calls
// forget), so neither an entry nor a layer outlives its map.
//
// A listed map is drawn by two layers at its back layer index: the Illum pass draws the batches
// that have illumination frames, the Main pass every batch (into the map's render target). With a
// backwall material a third layer, one index above, composites that target through it.

#include <vector>

namespace torvo {

struct HashedString;
class TileMap;

class TileMapManager {
public:
  static const std::vector<TileMap*>& getMaps();
  // Lists the map (once) for the per-frame upkeep and adds its layers to the running renderer.
  static void add(TileMap& map);
  // Points the map's Main-pass layer at the "backwall_tiles" target and sets the material that
  // composites it (before add; afterwards nothing visible changes).
  static void setMaterial(TileMap& map, const HashedString& material);
  // Per-frame upkeep of every listed map: change lists rotate, idle chunks age.
  static void cleanup();
  // Empties the list; the maps' layers stay with their maps.
  static void clear();
  // Takes the map off the list and its layers out of the renderer.
  static void forget(TileMap& map);
};

}  // namespace torvo

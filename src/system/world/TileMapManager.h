#pragma once

// The tile maps that are drawn and kept up each frame. Maps are owned by Lua; a map that goes away
// takes itself off the list (TileMap's destructor calls forget), so no entry outlives its map.

#include <vector>

namespace torvo {

class TileMap;

class TileMapManager {
public:
  static const std::vector<TileMap*>& getMaps();
  // Lists the map (once) for the per-frame upkeep.
  static void add(TileMap& map);
  // Per-frame upkeep of every listed map: change lists rotate, idle chunks age.
  static void cleanup();
  // Empties the list.
  static void clear();
  // Takes the map off the list.
  static void forget(const TileMap& map);
};

}  // namespace torvo

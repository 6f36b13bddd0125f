#pragma once

// The values world generation works on: the region grid laid over the tile maps, the caverns found
// below the surface, the worm caves waiting to be dug and the grown ore veins.

#include "base/Item.h"
#include "base/math/Random.h"
#include "base/math/Rect.h"
#include "base/math/Vector.h"
#include "binding/Binding.h"
#include "core/terraform/BiomeType.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace torvo::terraform {

// A region is a square of this many tiles; the grid is stored row by row.
inline constexpr int32_t RegionTiles = 192;

enum class CavernType : uint32_t { None, Empty, Mossy, Fire, Earth, Water, Wind, Miasma, Mana };

struct WorldRegion {
  enum Side { Up, Right, Down, Left };

  int32_t id = 0;
  PixelVector offset;  // (column, row) in the grid
  int32_t level = 0;
  PixelVector distance;  // per axis, in regions, from the start region
  // Held weakly: a region a script kept after its grid was dropped sees no neighbours, never freed ones.
  std::array<std::weak_ptr<WorldRegion>, 4> neighbors;
  BiomeType biome = BiomeType::None;
  binding::Table requiredResources;
  std::vector<uint32_t> disallowedResources;
  std::vector<Item> unlockResources;
  std::vector<int32_t> pois;
  std::vector<TileRect> occupiedAreas;
  std::vector<TileRect> availableAreas;
  bool isSurface = false;
  int32_t surfaceLevel = 0;

  void addOccupied(const TileRect& area) { occupiedAreas.push_back(area); }
  bool isOccupied(const TileVector& cell) const;
  // Top-left cell of a free rectangle of `size` between surfaceLevel and the region's bottom, or
  // (0, 0) after 50 tries.
  TileVector findAvailablePosition(const TileVector& size, Generator& generator) const;
  // Top-left cell of a free rectangle sitting on the surface profile, or (0, 0) after 50 tries (at
  // once for a region off the surface).
  TileVector findAvailableSurfacePosition(const TileVector& size, Generator& generator,
                                          const std::vector<int32_t>& surface) const;

private:
  bool overlapsOccupied(const TileRect& candidate) const;
};

using WorldRegionList = std::vector<std::shared_ptr<WorldRegion>>;

struct ResourceDistance {
  uint32_t id = 0;
  int32_t distance = 0;
  BiomeType biomeType = BiomeType::None;
};

struct WorldCavern {
  CavernType type = CavernType::None;
  uint32_t id = 0;
  std::vector<TileVector> cells;
  std::vector<TileVector> floorCells;
  std::vector<TileVector> ceilingCells;
  std::map<uint32_t, uint32_t> regionCells;  // ordered: rules walk it
};

struct WorldCaverns {
  std::vector<WorldCavern> caverns;
  std::map<uint32_t, std::vector<uint32_t>> byRegion;
};

struct ResourceNode {
  uint32_t resource = 0;
  TileVector seed;
  std::vector<TileVector> tiles;
};

struct PerlinWormCave {
  TileVector head;
  int32_t length = 0;
  float direction = 0;
};

}  // namespace torvo::terraform

#pragma once

// Stamping a point-of-interest level (a level file's level, core/level) into the world being
// generated: its rectangle is booked in the regions it touches, cleared in the ground and backwall
// maps (bar the cells the level preserves), its ground, foliage, backwall and transport tiles are
// written, and its entities are placed or created with what the level editor gave them.

#include "core/terraform/TerraformAction.h"

#include "base/math/Vector.h"

#include <cstdint>
#include <vector>

namespace torvo {
class TileMap;
}

namespace torvo::terraform {

// Stamps the level data.poi (a uid) with its top-left cell at data.poiOffset.
TerraformActions applyLdtkLevel(const binding::Table& world, const binding::Table& data);

// The cell and every cell joined to it through its eight neighbours that holds the same tile id;
// cells outside the map never join.
std::vector<TileVector> floodFillSameTile(const TileMap& map, const TileVector& start);

// What an indicator standing on `tile` points at: the backwall of the 3 × 3 cells from there, row
// by row, is searched for a cell with a quantity above 1; its vein (floodFillSameTile) is collected
// and `resource` is the prototype of its tile type. A vein of a type without a prototype is
// collected and the search goes on with the next row.
struct IndicatorFind {
  uint32_t resource = 0;
  std::vector<TileVector> cells;
};
IndicatorFind findIndicatorResource(const TileMap& backwall, const TileVector& tile);

}  // namespace torvo::terraform

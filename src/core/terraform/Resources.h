#pragma once

// The resource rules: which resources each region may hold (distance from the start and biome),
// and the resources each region requires grown or placed: ores and stones as veins in the
// backwall, wellsprings as entities in the region's caverns (giving those caverns their type), and
// a conduit on the surface above a resource that carries one.

#include "base/math/Random.h"
#include "core/terraform/TerraformAction.h"
#include "core/terraform/WorldModel.h"

#include <map>
#include <vector>

namespace torvo {
class TileMap;
}

namespace torvo::terraform {

// data.resources: resource id -> region id -> the cells of each vein grown there.
using ResourceMap = std::map<uint32_t, std::map<uint32_t, std::vector<std::vector<TileVector>>>>;

TerraformActions disallowResources(const binding::Table& world, const binding::Table& data);
TerraformActions spreadRegionResources(const binding::Table& world, const binding::Table& data);

// The smallest rectangle holding every cell, half-open like every rectangle test of the generation
// (a single cell gives width and height 1); an empty rectangle at (0, 0) for no cells.
TileRect boundingRect(const std::vector<TileVector>& cells);

// What a vein grows through, and what it draws from.
struct VeinGrowth {
  Generator& rng;
  TileMap& map;
  uint8_t soil = 0;
  uint8_t stone = 0;
};
// Grows a vein from `seed` through soil and stone: its first `size` cells take `resource`, up to
// 1.5 × size more take `host`, each with a quantity drawn from `quantities`. Answers the cells in
// growth order.
std::vector<TileVector> growResourceNode(const VeinGrowth& growth, uint8_t resource, uint8_t host,
                                         const IntRange& quantities, int32_t size, const TileVector& seed);

}  // namespace torvo::terraform

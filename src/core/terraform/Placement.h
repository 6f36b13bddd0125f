#pragma once

// The rules that populate a generated world with entities and foliage: entities in caverns (by
// weight, one per 50 floor cells and unit of amount), a monster spawner per region, one ancient
// tech per region with caverns, foliage on the soil under cavern floors, and a fast-forward of
// foliage growth. Entities are placed by the scripts' `architect` (Architect.h); the rules only
// choose the cells, and every choice is drawn from the data table's `rng`.

#include "base/math/Random.h"
#include "core/terraform/TerraformAction.h"
#include "core/terraform/WorldModel.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace torvo {
class Entity;
}

namespace torvo::terraform {

// A Fisher-Yates shuffle of the list: for i from n - 1 down to 1, swap i with getInt(i + 1).
template <class T>
std::vector<T> shuffled(std::vector<T> items, Generator& rng) {
  for (size_t i = items.size(); i-- > 1;) {
    // A draw of exactly 1.0 answers i + 1: it stays on i.
    const auto j = static_cast<size_t>(std::clamp(rng.getInt(static_cast<int32_t>(i + 1)), 0, static_cast<int32_t>(i)));
    std::swap(items[i], items[j]);
  }
  return items;
}

// The placement area of a region: the region inset by 16 tiles on every side.
TileRect placementArea(const WorldRegion& region);

// Offers the cavern's cells, shuffled, that lie inside `area` and outside every occupied area of
// their region to `architect.calculateCreatePlacement` until one takes the prototype; its id, or 0.
uint32_t placeEntityInCavern(const binding::Table& world, const binding::Table& data, uint32_t cavern,
                             const TileRect& area, Entity& prototype);

// `amount` entities per 50 floor cells of the cavern, each of a prototype drawn by weight, each on
// its own floor cell. Answers the ids placed, in order.
std::vector<uint32_t> createEntitiesInCavern(const binding::Table& world, const binding::Table& data, uint32_t cavern,
                                             const std::vector<uint32_t>& entities, const std::vector<int32_t>& weights,
                                             uint32_t amount);
// Up to five tries to place the spawner in the region (`region` indexes data.regions from 0): on the
// surface (always in the start region, else with a chance of 30 %) or in one of its caverns.
void spreadMonsterSpawner(const binding::Table& world, const binding::Table& data, uint32_t region, uint32_t prototype);
// One "environment.ancient_tech_entangled" in a cavern of every region that has caverns.
TerraformActions spreadAncientTech(const binding::Table& world, const binding::Table& data);
// `amount` foliage per 50 floor cells of the cavern, drawn by weight, each laid on the soil right
// under its own floor cell.
void placeFoliageInCavern(const binding::Table& world, const binding::Table& data, uint32_t cavern,
                          const std::vector<int32_t>& foliage, const std::vector<int32_t>& weights, uint32_t amount);
// 400 minutes of foliage growth in 200 steps of two, on the handler's own clock: the game clock
// does not move. The generation's simulated clock advances by that time.
TerraformActions simulateFoliage(const binding::Table& world, const binding::Table& data);

}  // namespace torvo::terraform

#pragma once

// The first rules of a generation: the region grid over the world, the start region and the
// biome bands dealt out around it.

#include "core/terraform/TerraformAction.h"
#include "core/terraform/WorldModel.h"

#include <array>

namespace torvo::terraform {

// Lays the grid of regionSize regions (the world must be exactly regionSize × 192 tiles), links
// the neighbours, stores `regions`, `startRegionID` and an empty `resourceDistances`.
TerraformActions setupRegions(const binding::Table& world, const binding::Table& data);
// Empties `regions` and unlinks every neighbour; regions a script still holds stay valid.
TerraformActions cleanupRegions(const binding::Table& world, const binding::Table& data);
// Five surface bands (Start in the middle, Fire and Wind beside it), three sky regions above and
// underground below; the grid must be at least 13 × 4 regions.
TerraformActions assignRegionBiomes(const binding::Table& world, const binding::Table& data);

// The band biomes left to right after the three shuffle draws of `generator` and the moves that
// keep Fire and Wind beside Start.
std::array<BiomeType, 5> dealBands(Generator& generator);

}  // namespace torvo::terraform

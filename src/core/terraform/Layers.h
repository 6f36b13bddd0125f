#pragma once

// Materials painted into the shaped terrain: a dome of one tile under a biome's surface, noise
// veins or layers of a tile through the soil, and the biome adaptation byte of the ground tiles.

#include "core/terraform/TerraformAction.h"

namespace torvo::terraform {

TerraformActions applySurfaceTileToBiome(const binding::Table& world, const binding::Table& data);
// Runs as offloaded work: on a generator's worker while frames go on.
TerraformActions applyTileWithPerlinNoise(const binding::Table& world, const binding::Table& data);
TerraformActions assignBiomeTileAdaptations(const binding::Table& world, const binding::Table& data);

}  // namespace torvo::terraform

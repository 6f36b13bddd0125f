#pragma once

// The rules that give a world its shape: the surface profile over the biome bands, the soil below
// it with the caves the noise opens, and the caverns, their types and the worm caves.

#include "core/terraform/TerraformAction.h"
#include "core/terraform/WorldModel.h"

#include <stop_token>

namespace torvo::terraform {

TerraformActions generateSurface(const binding::Table& world, const binding::Table& data);
// The soil and cavern pass runs as offloaded work: on a generator's worker while frames go on.
TerraformActions applySurfaceTerrain(const binding::Table& world, const binding::Table& data);
TerraformActions assignCavernTypes(const binding::Table& world, const binding::Table& data);
// Ten worms on the surface, stored as `caves`; answers the first "CaveWorm" action.
TerraformActions generateCaveEntrances(const binding::Table& world, const binding::Table& data);
// Digs the last worm of `caves`; answers the next "CaveWorm" while worms are left.
TerraformActions digCaveWorm(const binding::Table& world, const binding::Table& data);

// The soil mask of applySurfaceTerrain and the caverns it finds, on plain values (what the worker
// runs). Mask: 0 open, 1 solid, 2 cavern.
struct TerrainInput {
  int32_t width = 0, height = 0, surfaceLevel = 0, cavernThreshold = 0, regionsAcross = 0;
  float caveThreshold = 0;
  uint32_t seed = 0;
  std::vector<int32_t> surface;
};
WorldCaverns findCaverns(const TerrainInput& input, std::vector<uint8_t>& mask, std::stop_token stop = {});

}  // namespace torvo::terraform

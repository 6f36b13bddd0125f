-- The sample world generation: the region grid and biome bands, the surface and the soil with its
-- caverns, a layer of stone and one of clay painted by noise, the biome looks of the ground, the
-- cavern types and ten worm caves; then the regions are let go. Every draw comes from data.rng,
-- so a seed gives one world.
local M = {}

local Soil, Stone, Clay = 1, 2, 3

function M.actions()
  return {
    TerraformAction.new("Regions", terraform.setupRegions, false),
    TerraformAction.new("Biomes", terraform.assignRegionBiomes, false),
    TerraformAction.new("Surface", terraform.generateSurface, false),
    TerraformAction.new("Terrain", terraform.applySurfaceTerrain, false),
    TerraformAction.new("Stone", terraform.applyTileWithPerlinNoise, false,
      { tileID = Stone, layer = TileLayerType.GROUND, frequency = 60, octaves = 3, threshold = 0.55 }),
    TerraformAction.new("Clay", terraform.applyTileWithPerlinNoise, false,
      { tileID = Clay, layer = TileLayerType.BACKWALL, frequency = 30, octaves = 2, threshold = 0.6 }),
    TerraformAction.new("Adaptations", terraform.assignBiomeTileAdaptations, false),
    TerraformAction.new("Cavern types", terraform.assignCavernTypes, false),
    TerraformAction.new("Cave entrances", terraform.generateCaveEntrances, false),
    TerraformAction.new("Cleanup", terraform.cleanupRegions, false),
  }
end

-- The world and data tables of a world of regionsX × regionsY regions from `seed`.
function M.tables(regionsX, regionsY, seed)
  local size = TileVector.new(regionsX * 192, regionsY * 192)
  local ground = TileMap.new(size, 1, 2, 3)
  local backwall = TileMap.new(size, 1, 2, 3)
  ground:initialize()
  backwall:initialize()
  local world = { size = size, map = { ground = ground, backwall = backwall }, id = 1 }
  local data = {
    rng = Generator.new(seed),
    regionSize = PixelVector.new(regionsX, regionsY),
    surfaceLevel = 2 * 192 + 96,
    soilID = Soil,
    caveThreshold = 0.52,
    cavernThreshold = 40,
  }
  return world, data
end

return M

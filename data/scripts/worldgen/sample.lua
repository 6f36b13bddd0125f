-- The sample world generation: the region grid and biome bands, the surface and the soil with its
-- caverns, a layer of stone and one of sand painted by noise, the biome looks of the ground, the
-- cavern types and ten worm caves; then the world is populated: the woodcutter camp of
-- pois/sample.ldtk stamped on the surface of the start region, veins of iron and silver ore and
-- water wellsprings in the regions below, ancient tech and a wolf den per region, crystals and
-- cave moss on the cavern floors, and 400 minutes of foliage growth; then the regions are let go.
-- Every draw comes from data.rng, so a seed gives one world. The rules place entities through the
-- `architect` of worldgen/architect.lua.
local M = {}

local CampUid = 10
local CampSize = TileVector.new(16, 8)

local function id(prefab) return Prefab.getID(prefab) end
local function tile(prefab) return Prefab.get(prefab).tile.id end

-- The camp on the surface in the middle of the start region: its floor row on the surface.
local function stampCamp(world, data)
  local start = data.regions[data.startRegionID + 1]
  local x = start.offset.x * 192 + 88
  local y = data.surface[x + 1] - CampSize.y + 1
  return { TerraformAction.new("Stamp camp", terraform.applyLdtkLevel, false,
    { poi = CampUid, poiOffset = TileVector.new(x, y) }) }
end

-- The start region and the deepest row of regions want ore; the deepest row also wellsprings.
local function requireResources(world, data)
  local rows = data.regionSize.y
  local iron, silver, water = id("material.iron_ore"), id("material.silver_ore"), id("environment.water_wellspring")
  for i = 1, #data.regions do
    local region = data.regions[i]
    if region.id == data.startRegionID then
      region.requiredResources = { items = { [silver] = 2 } }
    elseif region.offset.y == rows - 1 then
      region.requiredResources = { items = { [iron] = 4, [water] = 2 } }
    end
  end
  return {}
end

local function spreadSpawners(world, data)
  local den = id("monster.wolf_spawner")
  for i = 1, #data.regions do
    if data.regions[i].offset.y >= 2 then terraform.spreadMonsterSpawner(world, data, i - 1, den) end
  end
  return {}
end

local function cavernLife(world, data)
  local crystal = id("environment.crystal")
  local moss = FoliageData.get(Prefab.get("worldgen.cave_moss").foliage.id).tileID
  for c = 0, #data.caverns.caverns - 1 do
    terraform.createEntitiesInCavern(world, data, c, { crystal }, { 1 }, 1)
    terraform.placeFoliageInCavern(world, data, c, { moss }, { 1 }, 3)
  end
  return {}
end

function M.actions()
  local stone = tile("material.stone")
  return {
    TerraformAction.new("Regions", terraform.setupRegions, false),
    TerraformAction.new("Biomes", terraform.assignRegionBiomes, false),
    TerraformAction.new("Surface", terraform.generateSurface, false),
    TerraformAction.new("Terrain", terraform.applySurfaceTerrain, false),
    TerraformAction.new("Stone", terraform.applyTileWithPerlinNoise, false,
      { tileID = stone, layer = TileLayerType.GROUND, frequency = 60, octaves = 3, threshold = 0.55 }),
    TerraformAction.new("Sand", terraform.applyTileWithPerlinNoise, false,
      { tileID = tile("material.sand"), layer = TileLayerType.BACKWALL, frequency = 30, octaves = 2, threshold = 0.6 }),
    TerraformAction.new("Adaptations", terraform.assignBiomeTileAdaptations, false),
    TerraformAction.new("Cavern types", terraform.assignCavernTypes, false),
    TerraformAction.new("Cave entrances", terraform.generateCaveEntrances, false),
    TerraformAction.new("Camp", stampCamp, false),
    TerraformAction.new("Required resources", requireResources, false),
    TerraformAction.new("Resources", terraform.spreadRegionResources, false),
    TerraformAction.new("Ancient tech", terraform.spreadAncientTech, false),
    TerraformAction.new("Spawners", spreadSpawners, false),
    TerraformAction.new("Cavern life", cavernLife, false),
    TerraformAction.new("Foliage", terraform.simulateFoliage, false),
    TerraformAction.new("Cleanup", terraform.cleanupRegions, false),
  }
end

-- The world and data tables of a world of regionsX × regionsY regions from `seed`.
function M.tables(regionsX, regionsY, seed)
  local size = TileVector.new(regionsX * 192, regionsY * 192)
  local ground = TileMap.new(size, 4, 5, 6)
  local backwall = TileMap.new(size, 1, 2, 3)
  ground:initialize()
  backwall:initialize()
  local world = { size = size, map = { ground = ground, backwall = backwall }, id = 1 }
  local data = {
    rng = Generator.new(seed),
    regionSize = PixelVector.new(regionsX, regionsY),
    surfaceLevel = 2 * 192 + 96,
    soilID = tile("tile.soil"),
    caveThreshold = 0.52,
    cavernThreshold = 40,
    densityMultiplier = 40,
    densityVariance = 0.2,
    nodeAmount = IntRange.new(40, 80),
    quantityBase = 300,
    quantityScale = 50,
    quantityVariance = 0.2,
    generationBase = 100,
    generationScale = 20,
    generationVariance = 0.3,
  }
  world.foliage = FoliageHandler.new(ground, backwall)
  world.foliage:setGenerator(data.rng)
  return world, data
end

return M

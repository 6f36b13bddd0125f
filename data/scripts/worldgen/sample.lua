-- The sample world generation: the region grid, the biome bands, a rough ground filled region by
-- region from the world's generator, then the regions are let go. Every draw comes from data.rng,
-- so a seed gives one world.
local M = {}

-- Ground below a wavy surface line, one tile type per biome: one action per column of regions, so
-- each frame of the generation does a slice of the work.
local function fillColumn(column)
  return function(world, data)
    local ground = world.map.ground
    local regions = data.regions
    local rng = data.rng
    local base = data.surfaceLevel
    local height = world.size.y
    local across = data.regionSize.x
    local at = TileVector.new(0, 0)
    local level = data.groundLevel or base
    for x = column * 192, column * 192 + 191 do
      level = math.max(base - 40, math.min(base + 40, level + rng:getInt(-1, 1)))
      for y = level, height - 1 do
        at.x, at.y = x, y
        ground:setFast(at, 1 + regions[math.floor(y / 192) * across + column + 1].biome % 7, 0, 1)
      end
    end
    data.groundLevel = level
    return {}
  end
end

local function fillGround(world, data)
  local columns = {}
  for column = 0, data.regionSize.x - 1 do
    columns[#columns + 1] = TerraformAction.new("Ground " .. column, fillColumn(column), false)
  end
  return columns
end

function M.actions()
  return {
    TerraformAction.new("Regions", terraform.setupRegions, false),
    TerraformAction.new("Biomes", terraform.assignRegionBiomes, false),
    TerraformAction.new("Ground", fillGround, false),
    TerraformAction.new("Cleanup", terraform.cleanupRegions, false),
  }
end

-- The world and data tables of a world of regionsX × regionsY regions from `seed`.
function M.tables(regionsX, regionsY, seed)
  local size = TileVector.new(regionsX * 192, regionsY * 192)
  local ground = TileMap.new(size, 1, 2, 3)
  ground:initialize()
  local world = { size = size, map = { ground = ground }, id = 1 }
  local data = { rng = Generator.new(seed), regionSize = PixelVector.new(regionsX, regionsY), surfaceLevel = 2 * 192 + 96 }
  return world, data
end

return M

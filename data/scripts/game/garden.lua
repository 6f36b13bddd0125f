-- A small garden world: a terrace of soil, a lower plateau right of it across a trench, and a
-- floating ledge. Moss planted on the plateau creeps along it and can reach the terrace only by
-- spreading (a spread lands up and left of its source); a vine hangs down from the ledge. The
-- foliage handler grows them every frame, and a world clock running at a day every 24 frames logs
-- each dawn with how far the foliage has come.
local Garden = {}

local Width, Height = 64, 32
local Terrace, Trench, Plateau, Ledge = 20, 43, 24, 6
-- One game hour per 16 ms frame.
local Pace = 3000

local function at(x, y) return TileVector.new(x, y) end

local function fill(map, tile, x0, x1, y0, y1)
  for y = y0, y1 do
    for x = x0, x1 do map:setFast(at(x, y), tile, 0, 1) end
  end
end

-- Moss cells (and those of them on the terrace) and vine cells.
function Garden.census(garden)
  local moss, terrace, vine = 0, 0, 0
  for y = 0, Height - 1 do
    for x = 0, Width - 1 do
      local foliage = garden.ground:get(at(x, y)).foliage
      if foliage == garden.mossTile then
        moss = moss + 1
        if x < Trench then terrace = terrace + 1 end
      elseif foliage == garden.vineTile then
        vine = vine + 1
      end
    end
  end
  return moss, terrace, vine
end

function Garden.describe(garden)
  local moss, terrace, vine = Garden.census(garden)
  return "moss on " .. moss .. " cells (" .. terrace .. " spread to the terrace), vine on " .. vine .. " cells"
end

function Garden.start()
  local soil = Prefab.get("garden.soil").tile.id
  local garden = {
    ground = TileMap.new(TileVector.new(Width, Height), 1, 2, 3),
    mossTile = FoliageData.get(Prefab.get("garden.moss").foliage.id).tileID,
    vineTile = FoliageData.get(Prefab.get("garden.vine").foliage.id).tileID,
    clock = WorldTime.new(),
  }
  garden.ground:initialize()
  fill(garden.ground, soil, 0, Trench - 1, Terrace, Height - 1)
  fill(garden.ground, soil, Trench + 1, Width - 1, Plateau, Height - 1)
  fill(garden.ground, soil, 10, 20, Ledge, Ledge + 1)
  TileMapManager.add(garden.ground)

  garden.foliage = FoliageHandler.new(garden.ground, nil)
  garden.foliage:setGenerator(Generator.new(2024))
  -- Planting is a recorded change: the handler picks it up after the map's next cleanup.
  garden.ground:setFoliage(at(56, Plateau), garden.mossTile)
  garden.ground:set(at(15, Ledge + 2), garden.vineTile, 1)
  garden.ground:setFoliage(at(15, Ledge + 2), garden.vineTile)

  garden.clock:setPace(Pace)
  garden.clock.onDayChange:listen(function(_, day)
    log.info("Garden: day " .. day .. " dawns; " .. Garden.describe(garden))
  end)
  return garden
end

function Garden.update(garden, time)
  garden.clock:update(time)
  garden.foliage:update(time)
end

return Garden

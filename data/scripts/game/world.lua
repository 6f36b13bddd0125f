-- The sample's tile world: a 64 x 32 map (two chunks wide) with a floor of stone under a layer of
-- moss and a few ledges. It is saved to saves/world.sav and loaded back into the map that is
-- drawn, so what shows on screen went through a save.
local World = {}

local Width, Height = 64, 32
local FloorRow = 26

local function at(x, y) return TileVector.new(x, y) end

local function build(map, stone, moss)
  for x = 0, Width - 1 do
    map:set(at(x, FloorRow), moss, 1)
    for y = FloorRow + 1, Height - 1 do map:set(at(x, y), stone, 1) end
  end
  for x = 12, 17 do map:set(at(x, 20), stone, 1) end  -- a ledge
  for x = 30, 33 do map:set(at(x, 23), moss, 1) end
  map:destroy(at(40, FloorRow))  -- a hole in the floor
end

-- Builds the map, saves it, loads it into a fresh map and lists that one for drawing; returns it.
function World.create(layer)
  local stone = Prefab.get("tiles.stone").tile.id
  local moss = Prefab.get("tiles.moss").tile.id
  local built = TileMap.new(at(Width, Height), layer, layer + 1, layer + 2)
  built:initialize()
  build(built, stone, moss)

  local out = WriteStream.new()
  out:writeHandles()
  built:serialize(out)
  file.save("saves/world.sav", out)

  local map = TileMap.new(at(Width, Height), layer, layer + 1, layer + 2)
  map:initialize()
  local input = file.load("saves/world.sav")
  input:readHandles()
  if not map:deserialize(input) then log.error("World: saves/world.sav did not load") end
  log.info("World: tile map loaded, floor at row " .. FloorRow .. ", hole open: " .. tostring(map:isEmpty(at(40, FloorRow))))
  TileMapManager.add(map)
  return map
end

return World

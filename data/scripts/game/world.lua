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

-- A physics world over the map with one crate dropped from `at`, and a render layer drawing it.
-- The world keeps the crate by id: a load of the entity store makes entities anew.
function World.drop(map, at, layer)
  local physics = PhysicsWorld.new(Vector.new(0, 0.25), Vector.new(Width * 16, Height * 16))
  physics:setTileMap(map)
  local crate = EntityManager.create("crate", at)
  physics:add(crate)
  local state = { physics = physics, crateId = crate.id }
  state.layer = Renderer.addLayer(layer, RenderPassTypes.Main, function(renderer)
    local entity = EntityManager.get(state.crateId)
    if entity then renderer:draw(entity:getTransform(), entity:getRender()) end
  end)
  return state
end

-- One physics step; logs where the crate came to rest once it sleeps.
function World.step(state, time)
  state.physics:updateFixed(time)
  local crate = EntityManager.get(state.crateId)
  if crate and not state.rested and not crate:getPhysics():isAwake() then
    state.rested = true
    local p = crate:getTransform().position
    log.info("World: the crate came to rest at (" .. p.x .. ", " .. p.y .. ")")
  end
end

return World

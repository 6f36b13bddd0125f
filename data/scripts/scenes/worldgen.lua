-- Generates a populated world from a seed with the sample rules (worldgen/sample.lua) while frames
-- go on: a render layer shows the action that runs next and the progress. The generation starts
-- once the point-of-interest levels have loaded (the camp is stamped from one). When the world is
-- complete the scene logs how many frames it took, the surface row of a few columns and what the
-- world was populated with, then shows it: the backwall and ground maps and every entity placed,
-- with the camera on the camp; the arrow keys (or WASD) move the camera. Start it with
-- `gloamwick Game.StartScene=scenes.worldgen`; the seed comes from the settings entry WorldSeed
-- (an integer in any group of settings.json), 1234 without it. Given QuitAfterFrames it ends the
-- game that many frames after the world is complete.
local sample = require("worldgen.sample")
local Architect = require("worldgen.architect")

local WorldGen = {}
WorldGen.__index = WorldGen

local RegionsX, RegionsY = 13, 4
local Columns = { 0, 624, 1248, 1872, 2495 }
local CampUid = 10
local InputId = 2
local Speed = 24  -- pixels per fixed step
local Moves = {
  { x = -1, y = 0, keys = { "KEY_LEFT", "KEY_A" } },
  { x = 1, y = 0, keys = { "KEY_RIGHT", "KEY_D" } },
  { x = 0, y = -1, keys = { "KEY_UP", "KEY_W" } },
  { x = 0, y = 1, keys = { "KEY_DOWN", "KEY_S" } },
}

function WorldGen.create()
  return setmetatable({ frames = 0, shown = 0 }, WorldGen)
end

-- The first solid row from the top of a column of the ground map, or -1 for an open column.
local function surfaceRow(map, x)
  for y = 0, map.height - 1 do
    if map:isSolid(TileVector.new(x, y)) then return y end
  end
  return -1
end

function WorldGen:addProgressLayer()
  local font = resource.load(ResourceType.Font, "fonts/DejaVuSans.ttf")
  local text = Text.new()
  text.handle = font
  text.size = 24
  text.color = Color.new(240, 230, 250, 255)
  return Renderer.addLayer(20, RenderPassTypes.UI, function(renderer, layer, area)
    local details = self.details
    if details == nil or self.done then return end
    self.shown = self.shown + 1
    text.value = string.format("Generating the world: %d %% (%s)", math.floor(details.progress * 100),
      details.isCompleted and "done" or details.status)
    text.position = PixelVector.new(math.floor(area.x + 24), math.floor(area.y + 24))
    renderer:draw(text)
  end)
end

-- Every entity the generation placed, drawn over the ground.
function WorldGen:addEntityLayer()
  return Renderer.addLayer(8, RenderPassTypes.Main, function(renderer)
    for _, id in ipairs(architect.placed) do
      local entity = EntityManager.get(id)
      if entity and entity.render and entity.transform then renderer:draw(entity.transform, entity.render) end
    end
  end)
end

function WorldGen:bindCamera()
  local input = InputManager.create(InputId)
  for _, move in ipairs(Moves) do
    local action = input:create()
    for i, key in ipairs(move.keys) do action.inputs[i] = KeyInput.new(Keyboard[key], KeyModifier.MOD_NONE) end
    action.whilePressed:listen(function()
      if self.camera then
        self.camera.x = self.camera.x + move.x * Speed
        self.camera.y = self.camera.y + move.y * Speed
        self:aim()
      end
      return true
    end)
  end
end

function WorldGen:aim()
  local size = Renderer.getSize()
  Renderer.setCamera(Rect.new(self.camera.x - size.x / 2, self.camera.y - size.y / 2, size.x, size.y), 1,
    Rect.new(0, 0, RegionsX * 192 * 16, RegionsY * 192 * 16))
end

-- What the world holds: ore cells of the veins, wellsprings, foliage on the ground (counted on every
-- fourth row and column), and the tiles of the stamped camp.
function WorldGen:census()
  local world, data = self.world, self.data
  local ground, backwall = world.map.ground, world.map.backwall
  local ores = { [Prefab.get("material.iron_ore").tile.id] = true, [Prefab.get("material.silver_ore").tile.id] = true }
  local oreCells = 0
  for i = 1, #data.resourceNodes do
    local tiles = data.resourceNodes[i].tiles
    for j = 1, #tiles do
      if ores[backwall:get(tiles[j]).id] then oreCells = oreCells + 1 end
    end
  end
  local wellsprings, entities = 0, 0
  for _, id in ipairs(architect.placed) do
    local entity = EntityManager.get(id)
    if entity then
      entities = entities + 1
      if entity.wellspring then wellsprings = wellsprings + 1 end
    end
  end
  local foliage = 0
  for y = 0, ground.height - 1, 4 do
    for x = 0, ground.width - 1, 4 do
      if ground:get(TileVector.new(x, y)).foliage ~= 0 then foliage = foliage + 1 end
    end
  end
  local stone, camp = Prefab.get("tiles.stone").tile.id, 0
  for y = 0, 7 do
    for x = 0, 15 do
      if ground:get(TileVector.new(self.campAt.x + x, self.campAt.y + y)).id == stone then camp = camp + 1 end
    end
  end
  return string.format("%d ore cells in %d veins, %d wellsprings, %d entities, %d sampled foliage cells, camp at (%d, %d) with %d tiles",
    oreCells, #data.resourceNodes, wellsprings, entities, foliage, self.campAt.x, self.campAt.y, camp)
end

function WorldGen:activate()
  self.seed = settings.hasEntry("WorldSeed") and settings.getInt("WorldSeed") or 1234
  if settings.hasEntry("QuitAfterFrames") then self.quitAfter = settings.getInt("QuitAfterFrames") end
  Architect.install()
  self.layer = self:addProgressLayer()
  self:bindCamera()
  log.info("Worldgen: generating a world of " .. RegionsX .. " x " .. RegionsY .. " regions from seed " .. self.seed)
end

-- The generation starts once the level files have loaded: the camp comes from one of them.
function WorldGen:start()
  self.world, self.data = sample.tables(RegionsX, RegionsY, self.seed)
  self.generator = WorldGenerator.new(self.world, self.data, sample.actions())
end

function WorldGen:update(time)
  self.frames = self.frames + 1
  if self.generator == nil then
    if #pois.getWorlds() > 0 and pois.getPOI(CampUid) ~= nil then self:start() end
    return
  end
  self.details = self.generator:getDetails()
end

function WorldGen:show()
  local world = self.world
  TileMapManager.add(world.map.backwall)
  TileMapManager.add(world.map.ground)
  self.entityLayer = self:addEntityLayer()
  self.camera = { x = (self.campAt.x + 8) * 16, y = (self.campAt.y + 4) * 16 }
  self:aim()
end

function WorldGen:cleanup()
  if self.done then
    if self.quitAfter then
      self.quitAfter = self.quitAfter - 1
      if self.quitAfter <= 0 then isRunning = false end
    end
    return
  end
  local details = self.details
  if details == nil or not (details.isCompleted or details.failed) then return end
  self.done = true
  if details.failed then
    log.error("Worldgen: the generation failed: " .. details.error)
    isRunning = false
    return
  end
  self.generator:finalize()
  local rows = {}
  for _, x in ipairs(Columns) do rows[#rows + 1] = surfaceRow(self.world.map.ground, x) end
  log.info("Worldgen: seed " .. self.seed .. " generated in " .. self.frames .. " frames, progress drawn "
    .. self.shown .. " times, surface rows " .. table.concat(rows, " "))
  self.campAt = self.data.poiOffset
  log.info("Worldgen: populated with " .. self:census())
  self:show()
end

function WorldGen:deactivate()
  InputManager.destroy(InputId)
end

return { scene = WorldGen }

-- Generates a world from a seed with the sample rules (worldgen/sample.lua) while frames go on: a
-- render layer shows the action that runs next and the progress. Once the generator reports the
-- world complete the scene logs how many frames it took and the surface row of a few columns, then
-- ends the game. Start it with `gloamwick Game.StartScene=scenes.worldgen`; the seed comes from the
-- settings entry WorldSeed (an integer in any group of settings.json), 1234 without it.
local sample = require("worldgen.sample")

local WorldGen = {}
WorldGen.__index = WorldGen

local RegionsX, RegionsY = 13, 4
local Columns = { 0, 624, 1248, 1872, 2495 }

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
  return Renderer.addLayer(20, RenderPassTypes.Main, function(renderer, layer, area)
    local details = self.details
    if details == nil then return end
    self.shown = self.shown + 1
    text.value = string.format("Generating the world: %d %% (%s)", math.floor(details.progress * 100),
      details.isCompleted and "done" or details.status)
    text.position = PixelVector.new(math.floor(area.x + 24), math.floor(area.y + 24))
    renderer:draw(text)
  end)
end

function WorldGen:activate()
  self.seed = settings.hasEntry("WorldSeed") and settings.getInt("WorldSeed") or 1234
  self.world, self.data = sample.tables(RegionsX, RegionsY, self.seed)
  self.generator = WorldGenerator.new(self.world, self.data, sample.actions())
  self.layer = self:addProgressLayer()
  log.info("Worldgen: generating a world of " .. RegionsX .. " x " .. RegionsY .. " regions from seed " .. self.seed)
end

function WorldGen:update(time)
  self.frames = self.frames + 1
  self.details = self.generator:getDetails()
end

function WorldGen:cleanup()
  local details = self.details
  if details == nil or not (details.isCompleted or details.failed) then return end
  if details.failed then
    log.error("Worldgen: the generation failed: " .. details.error)
  else
    self.generator:finalize()
    local rows = {}
    for _, x in ipairs(Columns) do rows[#rows + 1] = surfaceRow(self.world.map.ground, x) end
    log.info("Worldgen: seed " .. self.seed .. " generated in " .. self.frames .. " frames, progress drawn "
      .. self.shown .. " times, surface rows " .. table.concat(rows, " "))
  end
  isRunning = false
end

function WorldGen:deactivate() end

return { scene = WorldGen }

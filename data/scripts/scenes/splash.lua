-- The start scene. It builds a small world of lanterns, saves it and loads it back, draws the
-- sample's render layer (render/showcase.lua) over a small tile map (game/world.lua) and the lit
-- scenery of game.scenery (sky, hills, lamps in the dark, embers), and counts frames. The arrow
-- keys (or WASD) carry the first lantern around; wolves from game.creatures run their behaviour
-- trees; game.places reports the points of interest once their level files have loaded; foliage
-- grows in the small world of game.garden as its days pass; game.scrolling scrolls a long list in a
-- scroll area with a bar beside it. A conveyor loop carries ore into a chest and a pipe carries
-- water into a tank (game.transport). A press shows its power and activity through the overlay
-- system and a sprout grows through its stages (game.machines). With the settings entry
-- QuitAfterFrames (an integer in any group of settings.json) it ends the game after that many
-- frames. A dialog (game.screens) opens over the world.
local creatures = require("game.creatures")
local places = require("game.places")
local transport = require("game.transport")
local garden = require("game.garden")
local machines = require("game.machines")
local scenery = require("game.scenery")
local screens = require("game.screens")
local scrolling = require("game.scrolling")
local world = require("game.world")
local patrol = require("game.patrol")

local Splash = {}
Splash.__index = Splash

-- Pixels per fixed step while a move is held.
local Speed = 2
local Moves = {
  { x = -1, y = 0, keys = { "KEY_LEFT", "KEY_A" } },
  { x = 1, y = 0, keys = { "KEY_RIGHT", "KEY_D" } },
  { x = 0, y = -1, keys = { "KEY_UP", "KEY_W" } },
  { x = 0, y = 1, keys = { "KEY_DOWN", "KEY_S" } },
}
local InputId = 1

function Splash.create()
  return setmetatable({ frames = 0, hooked = 0, lantern = { x = 0, y = 0 } }, Splash)
end

-- One action per direction: it moves the lantern every fixed step while held and reports where
-- the lantern stopped.
function Splash:bindMoves()
  local input = InputManager.create(InputId)
  for _, move in ipairs(Moves) do
    local action = input:create()
    for i, key in ipairs(move.keys) do action.inputs[i] = KeyInput.new(Keyboard[key], KeyModifier.MOD_NONE) end
    action.whilePressed:listen(function()
      self.lantern.x = self.lantern.x + move.x * Speed
      self.lantern.y = self.lantern.y + move.y * Speed
      return true
    end)
    action.onChange:listen(function(changed)
      if not changed.isPressed then
        log.info("Splash: lantern moved to (" .. self.lantern.x .. ", " .. self.lantern.y .. ")")
      end
      return true
    end)
  end
end

local function countGlowing(ids)
  local count = 0
  for _, id in ipairs(ids) do
    local entity = EntityManager.get(id)
    if entity and entity.glow.strength == 3 then count = count + 1 end
  end
  return count
end

function Splash:activate()
  if settings.hasEntry("QuitAfterFrames") then self.quitAfter = settings.getInt("QuitAfterFrames") end

  local lanterns = {}
  for i = 1, 3 do lanterns[i] = EntityManager.create("lantern").id end
  local out = WriteStream.new()
  out:writeHandles()
  EntityManager.serialize(out)
  file.save("saves/splash.sav", out)

  local back = file.load("saves/splash.sav")
  back:readHandles()
  EntityManager.deserialize(back)
  log.info(locale.format("splash.lanterns", countGlowing(lanterns)))
  audio.start("event:/UI/UI_WINDOW_OPEN")
  require("game.inventories").run()

  GameEvents.update:listen(function() self.hooked = self.hooked + 1 end)
  self.layer = require("render.showcase").add(10)
  self.tileMap = world.create(4)

  -- A wisp carrying a flame: the attachment system keeps the flame on the wisp as it drifts.
  -- Entities are kept by id: a load of the store (the wolves make one) makes every entity anew.
  local wisp = EntityManager.create("wisp")
  self.wispId = wisp.id
  local flame = EntityManager.create("flame")
  wisp:getAttachment():attach("flame", flame.id, "flame", "flame")
  self:bindMoves()
  self.creatures = creatures.start()
  self.garden = garden.start()
  self.transport = transport.start()
  self.scenery = scenery.start()
  self.machines = machines.start()
  self.dialog = screens.open(function(body) self.scrolling = scrolling.start(body) end)
end

-- A crate falls onto the tile map once the wolves' store reload is behind (a reload makes every
-- entity anew, and a body mid-fall would start over from its prefab's box).
function Splash:updateFixed(time)
  transport.update(self.transport, time)
  if not self.drop and self.creatures and self.creatures.saved then
    self.drop = world.drop(self.tileMap, Vector.new(300, 300), 11)
    -- Prowlers from a den on the floor (row 26: y 416) patrol near the wisp.
    self.patrol = patrol.start(self.tileMap, self.wispId, Vector.new(160, 404))
  end
  if self.drop then world.step(self.drop, time) end
  if self.patrol then patrol.step(self.patrol, time) end
end

function Splash:deactivate()
  InputManager.destroy(InputId)
  scenery.stop(self.scenery)
  scrolling.stop(self.scrolling)
end

function Splash:update(time)
  self.frames = self.frames + 1
  local wisp = EntityManager.get(self.wispId)
  if wisp then wisp:getTransform().position.x = 64 + math.sin(self.frames / 30) * 16 end
  creatures.update(self.creatures)
  if not self.placesReported then self.placesReported = places.report() end
  garden.update(self.garden, time)
  scenery.update(self.scenery, time)
  scrolling.update(self.scrolling)
  machines.update(self.machines, time)
end

-- Runs after the frame's update hook, so both counts cover the same frames.
function Splash:cleanup()
  if self.quitAfter and self.frames >= self.quitAfter then
    log.info("Splash: " .. self.frames .. " frames, update hook called " .. self.hooked .. " times")
    log.info("Splash: garden at day " .. self.garden.clock:getDay() .. ", " .. garden.describe(self.garden))
    log.info("Splash: " .. machines.describe(self.machines))
    audio.start("event:/UI/UI_WINDOW_CLOSE")
    isRunning = false
  end
end

return { scene = Splash }

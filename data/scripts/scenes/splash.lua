-- The start scene. It builds a small world of lanterns, saves it and loads it back, and counts
-- frames. With the settings entry QuitAfterFrames (an integer in any group of settings.json) it
-- ends the game after that many frames. Wolves from game.creatures run their behaviour trees.
local creatures = require("game.creatures")

local Splash = {}
Splash.__index = Splash

function Splash.create()
  return setmetatable({ frames = 0, hooked = 0 }, Splash)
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
  log.info("Splash: " .. countGlowing(lanterns) .. " lanterns saved and loaded")

  GameEvents.update:listen(function() self.hooked = self.hooked + 1 end)
  self.creatures = creatures.start()
end

function Splash:update(time)
  self.frames = self.frames + 1
  creatures.update(self.creatures)
end

-- Runs after the frame's update hook, so both counts cover the same frames.
function Splash:cleanup()
  if self.quitAfter and self.frames >= self.quitAfter then
    log.info("Splash: " .. self.frames .. " frames, update hook called " .. self.hooked .. " times")
    isRunning = false
  end
end

return { scene = Splash }

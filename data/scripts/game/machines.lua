-- A machine and a plant of the sample. The press (prefab machine.press) shows its state through the
-- overlay system: it starts without power and idle, gets power, then starts running, and each
-- change of its overlay is logged. The sprout (prefab garden.sprout) grows through its stages in a
-- plant system, is picked by hand once it flowers and grows back. Both stand in an entity layer
-- of their own, which the overlay system finds through World:get(1):getLayer(3).
local Machines = {}

local PressAt, SproutAt = Vector.new(208, 176), Vector.new(240, 192)
local OverlayLayer = 3

-- The scripts' worlds by realm, unless the game has them already.
local function realmOne(entities)
  if World == nil then World = { realms = {} } end
  if World.get == nil then
    World.realms = World.realms or {}
    function World:get(realm) return self.realms[realm] end
  end
  if World.realms and World.realms[1] == nil then
    World.realms[1] = { layers = { [OverlayLayer] = entities }, getLayer = function(self, n) return self.layers[n] end }
  end
end

local function watchPress(self, press)
  press:getOverlay().onStateChange:listen(function(_, state)
    log.info("Machines: the press shows overlay state " .. state)
    return true
  end)
end

-- Logs each stage the sprout shows.
local function report(self)
  local plant = self.sprout:getPlant()
  if plant.stageIndex ~= self.stage then
    self.stage = plant.stageIndex
    log.info("Machines: the sprout shows " .. plant.stage.atlasKey)
  end
end

local function plantSprout(self, sprout)
  self.sprout = sprout
  self.plants:add(sprout)
  report(self)
  -- A listener of the harvest takes the loot itself (the engine would otherwise ask the architect).
  sprout:getPlant().onHarvest:listen(function(_, _, rule)
    log.info("Machines: picked the sprout's flower for a " .. rule.loot)
    return true
  end)
end

function Machines.start()
  local self = { frames = 0, stage = -1 }
  self.entities = EntityLayer.new(22, Vector.new(1536, 1024), 256)
  EntityLayerManager.add(self.entities)
  realmOne(self.entities)

  local press = EntityManager.create("machine.press", PressAt)
  self.pressId = press.id
  self.entities:add(press)
  watchPress(self, press)
  local overlays = OverlaySystem.get()
  overlays:loaded()
  overlays.displayRecipe = true

  GameEvents.plantHarvested = GameEvents.plantHarvested or {
    invoke = function(_, entity) log.info("Machines: harvested " .. tostring(entity)) end,
  }
  self.plants = PlantSystem.new()
  local sprout = EntityManager.create("garden.sprout", SproutAt)
  self.sproutId = sprout.id
  self.entities:add(sprout)
  plantSprout(self, sprout)
  return self
end

-- A load of the entity store makes every entity anew: the sprout joins the plant system again
-- and the press's overlay is watched again.
local function current(self)
  if not pcall(function() return self.sprout.id end) then
    plantSprout(self, EntityManager.get(self.sproutId))
    watchPress(self, EntityManager.get(self.pressId))
  end
  return self.sprout, EntityManager.get(self.pressId)
end

function Machines.update(self, time)
  self.frames = self.frames + 1
  local sprout, press = current(self)
  if self.frames == 30 then press:getConsumer():addState(ConsumerState.Powered) end
  if self.frames == 60 then press:getConsumer():addState(ConsumerState.Running) end

  self.entities:update(time)
  self.plants:update(time)
  report(self)
  local plant = sprout:getPlant()
  if plant.stageIndex == 2 and not self.picked then
    self.picked = true
    self.plants:harvest(sprout, plant, PlantHarvestTypes.Manual, FluidType.None)
  end
end

function Machines.describe(self)
  local press = EntityManager.get(self.pressId)
  return "press overlay state " .. press:getOverlay().state .. ", sprout at stage " .. self.sprout:getPlant().stageIndex
end

return Machines

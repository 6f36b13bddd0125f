-- Conveyors and pipes of the sample: a loop of conveyors carrying ore into a chest, and a pipe
-- carrying water from a pump into a tank, on a transport grid drawn at layer 12 (items too; the
-- chest's collecting cells at layer 13). The scene steps both logics every fixed step.
local Transport = {}

local Layer, CollectorLayer = 12, 13
-- The loop: x 2 .. 9 on rows 10 and 11, clockwise. Ore enters at the top-left corner.
local Left, Right, Top, Bottom = 2, 9, 10, 11
local function at(x, y) return TileVector.new(x, y) end

local function buildLoop(self, conveyor)
  local grid = self.grid
  for x = Left, Right - 1 do grid:set(at(x, Top), conveyor, TileDirection.Right) end
  grid:set(at(Right, Top), conveyor, TileDirection.Down)
  for x = Right, Left + 1, -1 do grid:set(at(x, Bottom), conveyor, TileDirection.Left) end
  grid:set(at(Left, Bottom), conveyor, TileDirection.Up)

  -- The chest collects from two cells of the bottom row.
  local chest = EntityManager.create("transport.collector_chest")
  chest.collector:addTile(at(5, Bottom), TileDirection.Down)
  chest.collector:addTile(at(6, Bottom), TileDirection.Down)
  chest.collector.visualize = true
  self.chestId = chest.id
  self.items:addCollector(chest.id)
  self.items:setCollectorState(chest.id, false)
end

local function buildPipe(self, pipe)
  local pump = EntityManager.create("transport.pump")
  pump.fluidSource.outputs[1].position = at(2, 14)
  local tank = EntityManager.create("transport.tank")
  tank.fluidSink.inputs[1].position = at(9, 14)
  self.pumpId, self.tankId = pump.id, tank.id
  self.fluids:addSource(pump.id)
  self.fluids:addSink(tank.id)
  for x = 3, 8 do self.grid:set(at(x, 14), pipe, TileDirection.Right) end
  self.fluids:evaulatePipeChanges()
end

function Transport.start()
  local self = { steps = 0 }
  self.grid = TransportSystem.new(TileVector.new(32, 32), 1, 2, Layer, 3)
  self.grid:initialize()
  self.items = ItemTransportLogic.new(self.grid)
  self.items:initialize(CollectorLayer)
  self.fluids = FluidTransportLogic.new(self.grid)
  self.fluids:initialize()
  self.ore = Prefab.getID("material.ore")
  buildLoop(self, Prefab.get("transport.conveyor").transport.id)
  buildPipe(self, Prefab.get("transport.pipe").transport.id)
  return self
end

function Transport.update(self, time)
  self.steps = self.steps + 1
  -- A new ore every 40 steps while the entry cell is free; the pump refills itself.
  if self.steps % 40 == 1 and self.items:canPlaceItem(at(Left, Top)) then self.items:placeItem(at(Left, Top), self.ore) end
  local pump = EntityManager.get(self.pumpId)
  if pump then pump.fluidSource:setQuantity(0, 100) end
  self.items:updateFixed(time)
  self.fluids:updateFixed(time)
  self.grid:cleanup()

  local chest = EntityManager.get(self.chestId)
  if not self.collected and chest and chest.inventory:quantity(self.ore) > 0 then
    self.collected = true
    log.info("Transport: the chest collected its first ore")
  end
  local tank = EntityManager.get(self.tankId)
  if not self.filled and tank and tank.fluidSink.inputs[1].quantity > 0 then
    self.filled = true
    log.info("Transport: the tank holds " .. tank.fluidSink.inputs[1].quantity .. " water")
  end
end

return Transport

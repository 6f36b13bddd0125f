local ____lualib = require("lualib_bundle")
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["5"] = 24,["6"] = 25,["7"] = 26,["8"] = 28,["9"] = 29,["10"] = 30,["11"] = 31,["12"] = 33,["13"] = 34,["14"] = 33,["15"] = 37,["16"] = 38,["18"] = 39,["19"] = 39,["20"] = 39,["21"] = 39,["22"] = 39,["23"] = 39,["24"] = 39,["25"] = 39,["28"] = 40,["29"] = 40,["30"] = 40,["31"] = 40,["32"] = 40,["34"] = 41,["35"] = 41,["36"] = 41,["37"] = 41,["38"] = 41,["39"] = 41,["40"] = 41,["41"] = 41,["44"] = 42,["45"] = 42,["46"] = 42,["47"] = 42,["48"] = 42,["49"] = 45,["50"] = 46,["51"] = 46,["52"] = 46,["53"] = 46,["54"] = 47,["55"] = 47,["56"] = 47,["57"] = 47,["58"] = 48,["59"] = 49,["60"] = 50,["61"] = 51,["62"] = 37,["63"] = 55,["64"] = 56,["65"] = 55,["66"] = 59,["67"] = 60,["68"] = 61,["69"] = 62,["70"] = 63,["71"] = 64,["72"] = 65,["73"] = 66,["74"] = 67,["76"] = 68,["77"] = 68,["78"] = 68,["79"] = 68,["80"] = 68,["81"] = 68,["82"] = 68,["83"] = 68,["86"] = 69,["87"] = 59,["89"] = 73,["90"] = 74,["91"] = 74,["92"] = 74,["93"] = 74,["94"] = 74,["95"] = 74,["96"] = 74,["97"] = 75,["98"] = 76,["99"] = 77,["100"] = 78,["101"] = 79,["102"] = 80,["103"] = 73,["106"] = 87,["107"] = 88,["108"] = 88,["110"] = 89,["111"] = 90,["112"] = 90,["114"] = 91,["115"] = 92,["116"] = 93,["117"] = 87,["118"] = 96,["119"] = 97,["120"] = 98,["121"] = 99,["122"] = 100,["123"] = 100,["124"] = 100,["125"] = 100,["126"] = 101,["127"] = 101,["128"] = 101,["129"] = 101,["130"] = 102,["131"] = 96,["132"] = 105,["133"] = 106,["134"] = 107,["135"] = 107,["136"] = 107,["137"] = 107,["138"] = 107,["139"] = 107,["140"] = 107,["141"] = 107,["142"] = 109,["143"] = 110,["144"] = 111,["145"] = 112,["147"] = 114,["148"] = 115,["149"] = 116,["150"] = 117,["152"] = 105});
local ____exports = {}
local Layer = 12
local CollectorLayer = 13
local OreEvery = 40
local Left = 2
local Right = 9
local Top = 10
local Bottom = 11
local function at(x, y)
    return TileVector.new(x, y)
end
local function buildLoop(transport, conveyor)
    local grid = transport.grid
    do
        local x = Left
        while x <= Right - 1 do
            grid:set(
                at(x, Top),
                conveyor,
                TileDirection.Right
            )
            x = x + 1
        end
    end
    grid:set(
        at(Right, Top),
        conveyor,
        TileDirection.Down
    )
    do
        local x = Right
        while x >= Left + 1 do
            grid:set(
                at(x, Bottom),
                conveyor,
                TileDirection.Left
            )
            x = x - 1
        end
    end
    grid:set(
        at(Left, Bottom),
        conveyor,
        TileDirection.Up
    )
    local chest = EntityManager.create("transport.collector_chest")
    chest.collector:addTile(
        at(5, Bottom),
        TileDirection.Down
    )
    chest.collector:addTile(
        at(6, Bottom),
        TileDirection.Down
    )
    chest.collector.visualize = true
    transport.chestId = chest.id
    transport.items:addCollector(chest.id)
    transport.items:setCollectorState(chest.id, false)
end
local function tankInput(tank)
    return tank.fluidSink.inputs[1]
end
local function buildPipe(transport, pipe)
    local pump = EntityManager.create("structure.pump")
    pump.fluidSource.outputs[1].position = at(2, 14)
    local tank = EntityManager.create("transport.tank")
    tankInput(tank).position = at(9, 14)
    transport.pumpId = pump.id
    transport.tankId = tank.id
    transport.fluids:addSource(pump.id)
    transport.fluids:addSink(tank.id)
    do
        local x = 3
        while x <= 8 do
            transport.grid:set(
                at(x, 14),
                pipe,
                TileDirection.Right
            )
            x = x + 1
        end
    end
    transport.fluids:evaulatePipeChanges()
end
--- An empty grid of `size` cells, drawn at layer 12 (collecting cells at 13), with its logics.
function ____exports.createLines(size)
    local grid = TransportSystem.new(
        size,
        1,
        2,
        Layer,
        3
    )
    grid:initialize()
    local items = ItemTransportLogic.new(grid)
    items:initialize(CollectorLayer)
    local fluids = FluidTransportLogic.new(grid)
    fluids:initialize()
    return {grid = grid, items = items, fluids = fluids}
end
--- The `steps`-th fixed step of the lines: a new ore enters at `entry` every 40 steps while that
-- cell is free, the pump refills itself, and items and fluids move.
function ____exports.stepLines(lines, steps, entry, ore, pumpId, time)
    if steps % OreEvery == 1 and lines.items:canPlaceItem(entry) then
        lines.items:placeItem(entry, ore)
    end
    local pump = EntityManager.get(pumpId)
    if pump then
        pump.fluidSource:setQuantity(0, 100)
    end
    lines.items:updateFixed(time)
    lines.fluids:updateFixed(time)
    lines.grid:cleanup()
end
function ____exports.start()
    local transport = ____exports.createLines(TileVector.new(32, 32))
    transport.steps = 0
    transport.ore = Prefab.getID("material.ore")
    buildLoop(
        transport,
        Prefab.get("transport.conveyor").transport.id
    )
    buildPipe(
        transport,
        Prefab.get("transport.pipe").transport.id
    )
    return transport
end
function ____exports.update(transport, time)
    transport.steps = transport.steps + 1
    ____exports.stepLines(
        transport,
        transport.steps,
        at(Left, Top),
        transport.ore,
        transport.pumpId,
        time
    )
    local chest = EntityManager.get(transport.chestId)
    if not transport.collected and chest and chest.inventory:quantity(transport.ore) > 0 then
        transport.collected = true
        log.info("Transport: the chest collected its first ore")
    end
    local tank = EntityManager.get(transport.tankId)
    if not transport.filled and tank and tankInput(tank).quantity > 0 then
        transport.filled = true
        log.info(("Transport: the tank holds " .. tostring(tankInput(tank).quantity)) .. " water")
    end
end
return ____exports

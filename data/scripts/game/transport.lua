local ____lualib = require("lualib_bundle")
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["5"] = 20,["6"] = 21,["7"] = 23,["8"] = 24,["9"] = 25,["10"] = 26,["11"] = 28,["12"] = 29,["13"] = 28,["14"] = 32,["15"] = 33,["17"] = 34,["18"] = 34,["19"] = 34,["20"] = 34,["21"] = 34,["22"] = 34,["23"] = 34,["24"] = 34,["27"] = 35,["28"] = 35,["29"] = 35,["30"] = 35,["31"] = 35,["33"] = 36,["34"] = 36,["35"] = 36,["36"] = 36,["37"] = 36,["38"] = 36,["39"] = 36,["40"] = 36,["43"] = 37,["44"] = 37,["45"] = 37,["46"] = 37,["47"] = 37,["48"] = 40,["49"] = 41,["50"] = 41,["51"] = 41,["52"] = 41,["53"] = 42,["54"] = 42,["55"] = 42,["56"] = 42,["57"] = 43,["58"] = 44,["59"] = 45,["60"] = 46,["61"] = 32,["62"] = 50,["63"] = 51,["64"] = 50,["65"] = 54,["66"] = 55,["67"] = 56,["68"] = 57,["69"] = 58,["70"] = 59,["71"] = 60,["72"] = 61,["73"] = 62,["75"] = 63,["76"] = 63,["77"] = 63,["78"] = 63,["79"] = 63,["80"] = 63,["81"] = 63,["82"] = 63,["85"] = 64,["86"] = 54,["87"] = 67,["88"] = 68,["89"] = 69,["90"] = 69,["91"] = 69,["92"] = 69,["93"] = 69,["94"] = 69,["95"] = 69,["96"] = 70,["97"] = 71,["98"] = 72,["99"] = 73,["100"] = 74,["101"] = 75,["102"] = 76,["103"] = 76,["104"] = 76,["105"] = 76,["106"] = 77,["107"] = 77,["108"] = 77,["109"] = 77,["110"] = 78,["111"] = 67,["112"] = 81,["113"] = 82,["114"] = 84,["115"] = 84,["116"] = 84,["117"] = 84,["118"] = 84,["120"] = 85,["121"] = 86,["122"] = 86,["124"] = 87,["125"] = 88,["126"] = 89,["127"] = 91,["128"] = 92,["129"] = 93,["130"] = 94,["132"] = 96,["133"] = 97,["134"] = 98,["135"] = 99,["137"] = 81});
local ____exports = {}
local Layer = 12
local CollectorLayer = 13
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
    local pump = EntityManager.create("transport.pump")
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
function ____exports.start()
    local transport = {steps = 0}
    transport.grid = TransportSystem.new(
        TileVector.new(32, 32),
        1,
        2,
        Layer,
        3
    )
    transport.grid:initialize()
    transport.items = ItemTransportLogic.new(transport.grid)
    transport.items:initialize(CollectorLayer)
    transport.fluids = FluidTransportLogic.new(transport.grid)
    transport.fluids:initialize()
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
    if transport.steps % 40 == 1 and transport.items:canPlaceItem(at(Left, Top)) then
        transport.items:placeItem(
            at(Left, Top),
            transport.ore
        )
    end
    local pump = EntityManager.get(transport.pumpId)
    if pump then
        pump.fluidSource:setQuantity(0, 100)
    end
    transport.items:updateFixed(time)
    transport.fluids:updateFixed(time)
    transport.grid:cleanup()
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

local ____lualib = require("lualib_bundle")
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["5"] = 4,["6"] = 5,["7"] = 6,["8"] = 7,["9"] = 8,["10"] = 9,["11"] = 23,["12"] = 24,["13"] = 23,["14"] = 28,["15"] = 29,["16"] = 29,["17"] = 29,["18"] = 29,["19"] = 29,["20"] = 29,["21"] = 29,["22"] = 30,["23"] = 31,["24"] = 32,["25"] = 33,["26"] = 34,["27"] = 35,["28"] = 35,["29"] = 35,["30"] = 35,["31"] = 35,["32"] = 35,["33"] = 35,["34"] = 35,["35"] = 35,["36"] = 35,["37"] = 35,["38"] = 28,["39"] = 39,["40"] = 40,["41"] = 41,["42"] = 42,["43"] = 43,["44"] = 39,["45"] = 47,["46"] = 48,["47"] = 49,["49"] = 50,["50"] = 50,["51"] = 50,["52"] = 50,["53"] = 50,["54"] = 50,["55"] = 50,["56"] = 50,["60"] = 51,["61"] = 51,["62"] = 51,["63"] = 51,["64"] = 51,["65"] = 51,["66"] = 51,["67"] = 51,["70"] = 53,["71"] = 54,["72"] = 54,["73"] = 54,["74"] = 54,["75"] = 55,["76"] = 55,["77"] = 55,["78"] = 55,["79"] = 56,["80"] = 57,["81"] = 58,["82"] = 59,["83"] = 60,["84"] = 61,["85"] = 62,["86"] = 47,["87"] = 65,["88"] = 66,["89"] = 67,["90"] = 68,["91"] = 69,["92"] = 70,["93"] = 70,["97"] = 73,["98"] = 74,["99"] = 75,["101"] = 77,["102"] = 78,["105"] = 79,["106"] = 80,["107"] = 80,["108"] = 80,["109"] = 80,["110"] = 81,["111"] = 82,["112"] = 82,["113"] = 82,["114"] = 82,["115"] = 82,["116"] = 83,["117"] = 84,["118"] = 84,["120"] = 65,["121"] = 87,["122"] = 88,["123"] = 89,["124"] = 90,["125"] = 91,["126"] = 91,["127"] = 91,["128"] = 91,["130"] = 93,["131"] = 94,["132"] = 94,["134"] = 95,["135"] = 96,["136"] = 97,["137"] = 98,["138"] = 99,["139"] = 99,["141"] = 87,["142"] = 103,["143"] = 104,["144"] = 105,["145"] = 106,["146"] = 103,["147"] = 110,["148"] = 111,["149"] = 113,["151"] = 115,["152"] = 116,["153"] = 110,["154"] = 120,["155"] = 121,["157"] = 122,["158"] = 122,["159"] = 122,["160"] = 122,["163"] = 123,["164"] = 120});
local ____exports = {}
local Layer = 12
local CollectorLayer = 13
local Length = 8
local OreEvery = 40
local WashSteps = 30
local WaterPerWash = 10
local function cell(factory, dx, dy)
    return TileVector.new(factory.origin.x + dx, factory.origin.y + dy)
end
function ____exports.create(size, origin)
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
    return {
        origin = origin,
        grid = grid,
        items = items,
        fluids = fluids,
        washerId = 0,
        pumpId = 0,
        steps = 0,
        washing = 0,
        washed = 0
    }
end
local function connect(factory)
    factory.items:addCollector(factory.washerId)
    factory.items:setCollectorState(factory.washerId, false)
    factory.fluids:addSource(factory.pumpId)
    factory.fluids:addSink(factory.washerId)
end
function ____exports.build(factory)
    local conveyor = Prefab.get("transport.conveyor").transport.id
    local pipe = Prefab.get("transport.pipe").transport.id
    do
        local x = 0
        while x < Length do
            factory.grid:set(
                cell(factory, x, 0),
                conveyor,
                TileDirection.Right
            )
            x = x + 1
        end
    end
    do
        local x = 1
        while x < Length - 1 do
            factory.grid:set(
                cell(factory, x, 2),
                pipe,
                TileDirection.Right
            )
            x = x + 1
        end
    end
    local at = cell(factory, Length, 0)
    local washer = EntityManager.create(
        "play.washer",
        Vector.new(at.x * 16, at.y * 16)
    )
    washer.collector:addTile(
        cell(factory, Length - 1, 0),
        TileDirection.Right
    )
    washer.fluidSink.inputs[1].position = cell(factory, Length - 1, 2)
    local pump = EntityManager.create("transport.pump")
    pump.fluidSource.outputs[1].position = cell(factory, 0, 2)
    factory.washerId = washer.id
    factory.pumpId = pump.id
    connect(factory)
    factory.fluids:evaulatePipeChanges()
end
local function wash(factory, washer)
    local ore = Prefab.getID("material.ore")
    local water = washer.fluidSink.inputs[1]
    local consumer = washer:getConsumer()
    if washer.inventory:quantity(ore) == 0 or water.quantity < WaterPerWash then
        if consumer.isRunning then
            consumer:removeState(ConsumerState.Running)
        end
        return
    end
    if not consumer.isRunning then
        consumer:addState(ConsumerState.Powered)
        consumer:addState(ConsumerState.Running)
    end
    factory.washing = factory.washing + 1
    if factory.washing < WashSteps then
        return
    end
    factory.washing = 0
    washer.inventory:remove(
        Item.create("material.ore", 1),
        true
    )
    washer.fluidSink:setQuantity(0, water.quantity - WaterPerWash)
    washer.inventory:add(
        Item.create("material.iron_ore", 1),
        InventoryFeatures.Deposit,
        true
    )
    factory.washed = factory.washed + 1
    if factory.washed == 1 then
        log.info(locale.format("play.washed", 1))
    end
end
function ____exports.update(factory, time)
    factory.steps = factory.steps + 1
    local entry = cell(factory, 0, 0)
    if factory.steps % OreEvery == 1 and factory.items:canPlaceItem(entry) then
        factory.items:placeItem(
            entry,
            Prefab.getID("material.ore")
        )
    end
    local pump = EntityManager.get(factory.pumpId)
    if pump then
        pump.fluidSource:setQuantity(0, 100)
    end
    factory.items:updateFixed(time)
    factory.fluids:updateFixed(time)
    factory.grid:cleanup()
    local washer = EntityManager.get(factory.washerId)
    if washer then
        wash(factory, washer)
    end
end
function ____exports.save(factory, out)
    factory.grid:serialize(out)
    factory.items:serialize(out)
    factory.fluids:serialize(out)
end
function ____exports.load(factory, input)
    if factory.grid:deserialize(input) ~= true or factory.items:deserialize(input) ~= true or factory.fluids:deserialize(input) ~= true then
        return false
    end
    connect(factory)
    return true
end
function ____exports.cells(factory)
    local items = {}
    do
        local x = 0
        while x < Length do
            items[#items + 1] = factory.items:getItem(cell(factory, x, 0))
            x = x + 1
        end
    end
    return items
end
return ____exports

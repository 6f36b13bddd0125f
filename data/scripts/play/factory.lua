local ____lualib = require("lualib_bundle")
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["5"] = 4,["6"] = 4,["7"] = 4,["8"] = 6,["9"] = 7,["10"] = 8,["11"] = 19,["12"] = 20,["13"] = 19,["14"] = 24,["15"] = 25,["16"] = 26,["17"] = 27,["18"] = 28,["19"] = 29,["20"] = 30,["21"] = 31,["22"] = 32,["23"] = 24,["24"] = 36,["25"] = 37,["26"] = 38,["27"] = 39,["28"] = 40,["29"] = 36,["30"] = 44,["31"] = 45,["32"] = 46,["34"] = 47,["35"] = 47,["36"] = 47,["37"] = 47,["38"] = 47,["39"] = 47,["40"] = 47,["41"] = 47,["45"] = 48,["46"] = 48,["47"] = 48,["48"] = 48,["49"] = 48,["50"] = 48,["51"] = 48,["52"] = 48,["55"] = 50,["56"] = 51,["57"] = 51,["58"] = 51,["59"] = 51,["60"] = 52,["61"] = 52,["62"] = 52,["63"] = 52,["64"] = 53,["65"] = 54,["66"] = 55,["67"] = 56,["68"] = 57,["69"] = 58,["70"] = 59,["71"] = 44,["72"] = 62,["73"] = 63,["74"] = 64,["75"] = 65,["76"] = 66,["77"] = 67,["78"] = 67,["82"] = 70,["83"] = 71,["84"] = 72,["86"] = 74,["87"] = 75,["90"] = 76,["91"] = 77,["92"] = 77,["93"] = 77,["94"] = 77,["95"] = 78,["96"] = 79,["97"] = 79,["98"] = 79,["99"] = 79,["100"] = 79,["101"] = 80,["102"] = 81,["103"] = 81,["105"] = 62,["106"] = 84,["107"] = 85,["108"] = 86,["109"] = 86,["110"] = 86,["111"] = 86,["112"] = 86,["113"] = 86,["114"] = 86,["115"] = 86,["116"] = 87,["117"] = 88,["118"] = 88,["120"] = 84,["121"] = 92,["122"] = 93,["123"] = 94,["124"] = 95,["125"] = 92,["126"] = 99,["127"] = 100,["128"] = 102,["130"] = 104,["131"] = 105,["132"] = 99,["133"] = 109,["134"] = 110,["136"] = 111,["137"] = 111,["138"] = 111,["139"] = 111,["142"] = 112,["143"] = 109});
local ____exports = {}
local ____transport = require("game.transport")
local createLines = ____transport.createLines
local stepLines = ____transport.stepLines
local Length = 8
local WashSteps = 30
local WaterPerWash = 10
local function cell(factory, dx, dy)
    return TileVector.new(factory.origin.x + dx, factory.origin.y + dy)
end
function ____exports.create(size, origin)
    local factory = createLines(size)
    factory.origin = origin
    factory.washerId = 0
    factory.pumpId = 0
    factory.steps = 0
    factory.washing = 0
    factory.washed = 0
    return factory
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
    local pump = EntityManager.create("structure.pump")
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
    stepLines(
        factory,
        factory.steps,
        cell(factory, 0, 0),
        Prefab.getID("material.ore"),
        factory.pumpId,
        time
    )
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

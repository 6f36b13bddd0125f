local ____lualib = require("lualib_bundle")
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["5"] = 4,["6"] = 4,["7"] = 4,["8"] = 6,["9"] = 9,["10"] = 10,["12"] = 12,["13"] = 13,["14"] = 14,["15"] = 25,["16"] = 26,["17"] = 25,["18"] = 30,["19"] = 31,["20"] = 32,["21"] = 33,["22"] = 34,["23"] = 35,["24"] = 36,["25"] = 37,["26"] = 38,["27"] = 30,["28"] = 42,["29"] = 43,["30"] = 44,["31"] = 45,["32"] = 46,["33"] = 42,["34"] = 50,["35"] = 51,["36"] = 52,["38"] = 53,["39"] = 53,["40"] = 53,["41"] = 53,["42"] = 53,["43"] = 53,["44"] = 53,["45"] = 53,["49"] = 54,["50"] = 54,["51"] = 54,["52"] = 54,["53"] = 54,["54"] = 54,["55"] = 54,["56"] = 54,["59"] = 56,["60"] = 57,["61"] = 57,["62"] = 57,["63"] = 57,["64"] = 58,["65"] = 58,["66"] = 58,["67"] = 58,["68"] = 59,["69"] = 60,["70"] = 61,["71"] = 62,["72"] = 63,["73"] = 64,["74"] = 65,["75"] = 50,["76"] = 68,["77"] = 69,["78"] = 70,["79"] = 71,["80"] = 72,["81"] = 73,["82"] = 73,["86"] = 76,["87"] = 77,["88"] = 78,["90"] = 80,["91"] = 81,["94"] = 82,["95"] = 83,["96"] = 83,["97"] = 83,["98"] = 83,["99"] = 84,["100"] = 85,["101"] = 85,["102"] = 85,["103"] = 85,["104"] = 85,["105"] = 86,["106"] = 87,["107"] = 87,["109"] = 68,["110"] = 90,["111"] = 91,["112"] = 92,["113"] = 92,["114"] = 92,["115"] = 92,["116"] = 92,["117"] = 92,["118"] = 92,["119"] = 92,["120"] = 93,["121"] = 94,["122"] = 94,["124"] = 90,["125"] = 98,["126"] = 99,["127"] = 100,["128"] = 101,["129"] = 98,["130"] = 105,["131"] = 106,["132"] = 108,["134"] = 110,["135"] = 111,["136"] = 105,["137"] = 115,["138"] = 116,["140"] = 117,["141"] = 117,["142"] = 117,["143"] = 117,["146"] = 118,["147"] = 115});
local ____exports = {}
local ____transport = require("game.transport")
local createLines = ____transport.createLines
local stepLines = ____transport.stepLines
local Length = 8
local PipeRow = 0
local ConveyorRow = 1
--- The cells the factory takes from its origin: the lines and the washer.
____exports.Size = {x = Length + 1, y = 2}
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
                cell(factory, x, ConveyorRow),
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
                cell(factory, x, PipeRow),
                pipe,
                TileDirection.Right
            )
            x = x + 1
        end
    end
    local at = cell(factory, Length, ConveyorRow)
    local washer = EntityManager.create(
        "play.washer",
        Vector.new(at.x * 16, at.y * 16)
    )
    washer.collector:addTile(
        cell(factory, Length - 1, ConveyorRow),
        TileDirection.Right
    )
    washer.fluidSink.inputs[1].position = cell(factory, Length - 1, PipeRow)
    local pump = EntityManager.create("structure.pump")
    pump.fluidSource.outputs[1].position = cell(factory, 0, PipeRow)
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
        cell(factory, 0, ConveyorRow),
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
            items[#items + 1] = factory.items:getItem(cell(factory, x, ConveyorRow))
            x = x + 1
        end
    end
    return items
end
return ____exports

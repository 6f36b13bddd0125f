local ____lualib = require("lualib_bundle")
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["5"] = 21,["6"] = 22,["7"] = 23,["8"] = 28,["9"] = 29,["10"] = 29,["12"] = 30,["13"] = 31,["14"] = 32,["15"] = 33,["16"] = 34,["17"] = 33,["19"] = 37,["20"] = 38,["21"] = 38,["22"] = 40,["23"] = 41,["24"] = 38,["25"] = 38,["27"] = 28,["28"] = 47,["29"] = 48,["30"] = 49,["31"] = 50,["32"] = 48,["33"] = 47,["34"] = 55,["35"] = 56,["36"] = 57,["37"] = 58,["38"] = 59,["40"] = 55,["41"] = 63,["42"] = 64,["43"] = 65,["44"] = 66,["45"] = 68,["46"] = 69,["47"] = 70,["48"] = 68,["49"] = 63,["50"] = 74,["51"] = 75,["52"] = 76,["53"] = 76,["54"] = 76,["55"] = 76,["56"] = 76,["57"] = 77,["58"] = 78,["59"] = 80,["60"] = 81,["61"] = 82,["62"] = 83,["63"] = 84,["64"] = 85,["65"] = 86,["66"] = 88,["67"] = 88,["68"] = 88,["69"] = 88,["70"] = 90,["71"] = 88,["73"] = 88,["74"] = 93,["75"] = 94,["76"] = 95,["77"] = 96,["78"] = 97,["79"] = 98,["80"] = 74,["81"] = 102,["84"] = 107,["87"] = 104,["88"] = 105,["94"] = 103,["97"] = 102,["98"] = 113,["99"] = 114,["100"] = 115,["101"] = 115,["102"] = 115,["103"] = 115,["104"] = 116,["106"] = 118,["107"] = 113,["108"] = 121,["109"] = 122,["110"] = 123,["111"] = 124,["112"] = 124,["114"] = 125,["115"] = 125,["117"] = 127,["118"] = 128,["119"] = 129,["120"] = 130,["121"] = 131,["122"] = 132,["123"] = 133,["125"] = 121,["126"] = 137,["127"] = 138,["128"] = 139,["129"] = 137});
local ____exports = {}
local PressAt = Vector.new(208, 176)
local SproutAt = Vector.new(240, 192)
local OverlayLayer = 3
local function realmOne(entities)
    if _G.World == nil then
        _G.World = {realms = {}}
    end
    local world = _G.World
    if world.get == nil then
        world.realms = world.realms or ({})
        world.get = function(self, realm)
            return self.realms[realm]
        end
    end
    if world.realms and world.realms[1] == nil then
        world.realms[1] = {
            layers = {[OverlayLayer] = entities},
            getLayer = function(self, n)
                return self.layers[n]
            end
        }
    end
end
local function watchPress(press)
    press:getOverlay().onStateChange:listen(function(_, overlayState)
        log.info("Machines: the press shows overlay state " .. tostring(overlayState))
        return true
    end)
end
local function report(machines)
    local plant = machines.sprout:getPlant()
    if plant.stageIndex ~= machines.stage then
        machines.stage = plant.stageIndex
        log.info("Machines: the sprout shows " .. tostring(plant.stage.atlasKey))
    end
end
local function plantSprout(machines, sprout)
    machines.sprout = sprout
    machines.plants:add(sprout)
    report(machines)
    sprout:getPlant().onHarvest:listen(function(_, _plant, rule)
        log.info("Machines: picked the sprout's flower for a " .. tostring(rule.loot))
        return true
    end)
end
function ____exports.start()
    local machines = {frames = 0, stage = -1}
    machines.entities = EntityLayer.new(
        22,
        Vector.new(1536, 1024),
        256
    )
    EntityLayerManager.add(machines.entities)
    realmOne(machines.entities)
    local press = EntityManager.create("machine.press", PressAt)
    machines.pressId = press.id
    machines.entities:add(press)
    watchPress(press)
    local overlays = OverlaySystem.get()
    overlays:loaded()
    overlays.displayRecipe = true
    local ____GameEvents_1 = GameEvents
    local ____GameEvents_plantHarvested_0 = GameEvents.plantHarvested
    if ____GameEvents_plantHarvested_0 == nil then
        ____GameEvents_plantHarvested_0 = {invoke = function(self, entity)
            log.info("Machines: harvested " .. tostring(entity))
        end}
    end
    ____GameEvents_1.plantHarvested = ____GameEvents_plantHarvested_0
    machines.plants = PlantSystem.new()
    local sprout = EntityManager.create("garden.sprout", SproutAt)
    machines.sproutId = sprout.id
    machines.entities:add(sprout)
    plantSprout(machines, sprout)
    return machines
end
local function isLive(entity)
    do
        local function ____catch()
            return true, false
        end
        local ____try, ____hasReturned, ____returnValue = pcall(function()
            local ____ = entity.id
            return true, true
        end)
        if not ____try then
            ____hasReturned, ____returnValue = ____catch()
        end
        if ____hasReturned then
            return ____returnValue
        end
    end
end
local function current(machines)
    if not isLive(machines.sprout) then
        plantSprout(
            machines,
            EntityManager.get(machines.sproutId)
        )
        watchPress(EntityManager.get(machines.pressId))
    end
    return machines.sprout, EntityManager.get(machines.pressId)
end
function ____exports.update(machines, time)
    machines.frames = machines.frames + 1
    local sprout, press = current(machines)
    if machines.frames == 30 then
        press:getConsumer():addState(ConsumerState.Powered)
    end
    if machines.frames == 60 then
        press:getConsumer():addState(ConsumerState.Running)
    end
    machines.entities:update(time)
    machines.plants:update(time)
    report(machines)
    local plant = sprout:getPlant()
    if plant.stageIndex == 2 and not machines.picked then
        machines.picked = true
        machines.plants:harvest(sprout, plant, PlantHarvestTypes.Manual, FluidType.None)
    end
end
function ____exports.describe(machines)
    local press = EntityManager.get(machines.pressId)
    return (("press overlay state " .. tostring(press:getOverlay().state)) .. ", sprout at stage ") .. tostring(machines.sprout:getPlant().stageIndex)
end
return ____exports

local ____lualib = require("lualib_bundle")
local __TS__ArrayForEach = ____lualib.__TS__ArrayForEach
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["6"] = 20,["7"] = 21,["8"] = 22,["9"] = 22,["10"] = 22,["11"] = 22,["12"] = 25,["13"] = 27,["14"] = 28,["15"] = 29,["16"] = 30,["17"] = 31,["18"] = 32,["19"] = 33,["20"] = 34,["21"] = 35,["22"] = 36,["23"] = 37,["24"] = 38,["25"] = 39,["26"] = 40,["27"] = 41,["28"] = 42,["29"] = 27,["30"] = 46,["31"] = 47,["32"] = 47,["33"] = 49,["34"] = 50,["36"] = 51,["37"] = 51,["38"] = 52,["39"] = 52,["40"] = 52,["41"] = 52,["42"] = 52,["43"] = 52,["44"] = 51,["47"] = 54,["48"] = 47,["49"] = 47,["50"] = 46,["51"] = 59,["52"] = 60,["53"] = 60,["54"] = 60,["55"] = 60,["56"] = 61,["57"] = 62,["58"] = 63,["59"] = 63,["60"] = 63,["61"] = 63,["62"] = 63,["63"] = 63,["64"] = 64,["65"] = 64,["66"] = 64,["67"] = 64,["68"] = 64,["69"] = 64,["70"] = 65,["71"] = 66,["72"] = 68,["73"] = 69,["74"] = 70,["75"] = 70,["76"] = 70,["77"] = 71,["78"] = 71,["79"] = 71,["80"] = 71,["81"] = 71,["82"] = 70,["83"] = 70,["84"] = 72,["85"] = 73,["86"] = 74,["87"] = 74,["88"] = 74,["89"] = 74,["90"] = 74,["91"] = 74,["92"] = 74,["93"] = 77,["94"] = 78,["95"] = 79,["96"] = 80,["97"] = 81,["98"] = 82,["99"] = 84,["100"] = 84,["101"] = 84,["102"] = 84,["103"] = 84,["104"] = 85,["105"] = 86,["106"] = 87,["107"] = 87,["108"] = 87,["109"] = 87,["110"] = 88,["111"] = 59,["112"] = 92,["113"] = 93,["114"] = 93,["115"] = 93,["116"] = 94,["117"] = 95,["118"] = 96,["119"] = 97,["120"] = 98,["122"] = 93,["123"] = 93,["124"] = 92,["125"] = 103,["126"] = 104,["127"] = 105,["128"] = 106,["129"] = 107,["130"] = 108,["131"] = 103,["132"] = 111,["133"] = 112,["134"] = 111});
local ____exports = {}
local Width = 96
local Height = 64
local LampPositions = {
    Vector.new(360, 420),
    Vector.new(900, 520)
}
local ClockPace = 800 / 166
local function defineEmbers()
    local emitter = ParticleManager.create("embers")
    local channel = emitter.channels[1]
    channel.life = IntRange.new(60000, 60000)
    channel.frequency = IntRange.new(40, 90)
    channel.amount = IntRange.new(1, 3)
    channel.atlas = atlases.get("flame")
    channel.lifespan = IntRange.new(700, 1400)
    channel.distribution = Rect.new(-6, -4, 12, 4)
    channel.speed = FloatRange.new(0.6, 1.4)
    channel.direction = FloatRange.new(70, 110)
    channel.scale = FloatRange.new(0.6, 1)
    channel.scaleDelta = -0.01
    channel.colorStart = Color.new(255, 220, 120, 255)
    channel.colorMid = Color.new(255, 140, 40, 220)
    channel.colorEnd = Color.new(120, 40, 20, 0)
end
local function hillSource()
    return {
        data = {scroll = Vector.new(0.25, 0)},
        getSlices = function()
            local slices = {}
            do
                local i = 0
                while i <= 8 do
                    slices[#slices + 1] = BackdropSlice.new(
                        atlases.get("backdrop_hills"),
                        Vector.new(i * 208, 250),
                        256,
                        256
                    )
                    i = i + 1
                end
            end
            return slices
        end
    }
end
function ____exports.start()
    local world = {
        clock = WorldTime.new(),
        lamps = {}
    }
    world.clock:setHour(17)
    world.clock:setPace(ClockPace)
    world.foreground = TileMap.new(
        TileVector.new(Width, Height),
        1,
        2,
        3
    )
    world.background = TileMap.new(
        TileVector.new(Width, Height),
        1,
        2,
        3
    )
    world.foreground:initialize()
    world.background:initialize()
    world.sky = Skybox.new()
    world.sky:initialize(world.clock, 2)
    world.sky:set(
        atlases.get("sky_colors"),
        0,
        {
            SkyboxColor.new(0, -400),
            SkyboxColor.new(1, 100),
            SkyboxColor.new(2, 250),
            SkyboxColor.new(3, 320)
        }
    )
    world.backdrop = Backdrop.new(5)
    world.backdrop:initialize(world.clock)
    world.backdrop:transition(
        TileRect.new(0, 0, Width, Height),
        0,
        atlases.get("backdrop_tint"),
        hillSource(),
        0
    )
    world.lighting = LightingLayer.new(500, world.foreground, world.background)
    world.lighting.ambient = 60
    world.lighting.ambientCuttoff = 2
    world.lighting:initialize()
    world.lighting:initializeExplored()
    world.lighting.origin = TileVector.new(1, 1)
    world.entities = EntityLayer.new(
        20,
        Vector.new(Width * 16, Height * 16),
        256
    )
    EntityLayerManager.add(world.entities)
    defineEmbers()
    world.embers = EntityManager.create(
        "embers",
        Vector.new(LampPositions[1].x + 4, LampPositions[1].y)
    )
    return world
end
local function keepLamps(world)
    __TS__ArrayForEach(
        LampPositions,
        function(____, position, i)
            if not (world.lamps[i + 1] and EntityManager.get(world.lamps[i + 1])) then
                local lamp = EntityManager.create("lamp", position)
                world.lamps[i + 1] = lamp.id
                world.entities:add(lamp)
                world.lighting:add(lamp)
            end
        end
    )
end
function ____exports.update(world, time)
    world.clock:update(time)
    keepLamps(world)
    world.entities:update(time)
    world.lighting:update(time)
    world.backdrop:update(time)
end
function ____exports.stop(_world)
    EntityLayerManager.clear()
end
return ____exports

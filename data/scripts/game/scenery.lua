local ____lualib = require("lualib_bundle")
local __TS__ArrayForEach = ____lualib.__TS__ArrayForEach
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["6"] = 34,["7"] = 35,["8"] = 36,["9"] = 37,["10"] = 38,["11"] = 38,["12"] = 38,["13"] = 38,["14"] = 40,["15"] = 41,["16"] = 42,["17"] = 45,["18"] = 47,["19"] = 48,["20"] = 49,["21"] = 50,["22"] = 51,["23"] = 52,["24"] = 53,["25"] = 54,["26"] = 55,["27"] = 56,["28"] = 57,["29"] = 58,["30"] = 59,["31"] = 60,["32"] = 61,["33"] = 62,["34"] = 47,["35"] = 67,["36"] = 68,["37"] = 69,["38"] = 69,["39"] = 71,["40"] = 72,["42"] = 73,["43"] = 73,["44"] = 74,["45"] = 74,["46"] = 74,["47"] = 74,["48"] = 74,["49"] = 74,["50"] = 73,["53"] = 76,["54"] = 69,["55"] = 69,["56"] = 67,["57"] = 82,["58"] = 83,["59"] = 83,["60"] = 83,["61"] = 83,["62"] = 83,["63"] = 83,["64"] = 84,["65"] = 84,["66"] = 84,["67"] = 84,["68"] = 84,["69"] = 84,["70"] = 85,["71"] = 86,["72"] = 87,["73"] = 87,["74"] = 87,["75"] = 87,["76"] = 87,["77"] = 87,["78"] = 87,["79"] = 82,["80"] = 90,["81"] = 90,["82"] = 90,["84"] = 91,["85"] = 91,["86"] = 91,["87"] = 91,["88"] = 91,["89"] = 92,["90"] = 93,["91"] = 94,["92"] = 95,["93"] = 99,["94"] = 100,["95"] = 101,["96"] = 102,["97"] = 102,["98"] = 102,["99"] = 102,["100"] = 102,["101"] = 102,["102"] = 102,["103"] = 102,["104"] = 102,["105"] = 102,["106"] = 102,["107"] = 104,["108"] = 105,["109"] = 106,["110"] = 106,["111"] = 106,["112"] = 106,["113"] = 106,["114"] = 106,["115"] = 106,["116"] = 111,["117"] = 112,["118"] = 113,["119"] = 114,["120"] = 115,["121"] = 116,["122"] = 118,["123"] = 118,["124"] = 118,["125"] = 118,["126"] = 118,["127"] = 119,["128"] = 120,["129"] = 121,["130"] = 122,["131"] = 122,["132"] = 122,["133"] = 122,["134"] = 123,["135"] = 90,["136"] = 127,["137"] = 128,["138"] = 129,["139"] = 130,["140"] = 130,["142"] = 127,["143"] = 134,["144"] = 135,["145"] = 136,["146"] = 136,["148"] = 134,["149"] = 140,["150"] = 141,["151"] = 141,["152"] = 141,["153"] = 142,["154"] = 143,["155"] = 144,["156"] = 145,["157"] = 146,["159"] = 141,["160"] = 141,["161"] = 140,["162"] = 151,["163"] = 152,["164"] = 153,["165"] = 154,["166"] = 155,["167"] = 156,["168"] = 151,["169"] = 161,["170"] = 162,["171"] = 163,["172"] = 164,["173"] = 165,["174"] = 166,["175"] = 167,["176"] = 168,["177"] = 161});
local ____exports = {}
local TilePixels = 16
local Width = 96
local Height = 64
local Surface = 18
local LampPositions = {
    Vector.new(360, 420),
    Vector.new(900, 520)
}
local SkyDepth = 2
local SkyBelow = 10
local HillHeight = 64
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
local function hillSource(place)
    local top = place.surface * TilePixels - HillHeight
    return {
        data = {scroll = Vector.new(0.25, 0)},
        getSlices = function()
            local slices = {}
            do
                local i = 0
                while i * 208 <= place.size.x * TilePixels do
                    slices[#slices + 1] = BackdropSlice.new(
                        atlases.get("backdrop_hills"),
                        Vector.new(i * 208, top),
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
local function smallPlace()
    local foreground = TileMap.new(
        TileVector.new(Width, Height),
        1,
        2,
        3
    )
    local background = TileMap.new(
        TileVector.new(Width, Height),
        1,
        2,
        3
    )
    foreground:initialize()
    background:initialize()
    return {
        foreground = foreground,
        background = background,
        size = {x = Width, y = Height},
        surface = Surface,
        lamps = LampPositions
    }
end
function ____exports.start(place)
    if place == nil then
        place = smallPlace()
    end
    local world = {
        clock = WorldTime.new(),
        lamps = {},
        place = place
    }
    world.clock:setHour(17)
    world.clock:setPace(ClockPace)
    world.foreground = place.foreground
    world.background = place.background
    local surface = (place.surface + SkyDepth) * TilePixels
    world.sky = Skybox.new()
    world.sky:initialize(world.clock, 2)
    world.sky:set(
        atlases.get("sky_colors"),
        0,
        {
            SkyboxColor.new(0, surface - 720),
            SkyboxColor.new(1, surface - 220),
            SkyboxColor.new(2, surface - 70),
            SkyboxColor.new(3, surface),
            SkyboxColor.new(3, surface + SkyBelow * TilePixels)
        }
    )
    world.backdrop = Backdrop.new(5)
    world.backdrop:initialize(world.clock)
    world.backdrop:transition(
        TileRect.new(0, 0, place.size.x, place.size.y),
        0,
        atlases.get("backdrop_tint"),
        hillSource(place),
        0
    )
    world.lighting = LightingLayer.new(500, world.foreground, world.background)
    world.lighting.ambient = 60
    world.lighting.ambientCuttoff = place.surface + SkyDepth
    world.lighting:initialize()
    world.lighting:initializeExplored()
    world.lighting.origin = TileVector.new(1, 1)
    world.entities = EntityLayer.new(
        20,
        Vector.new(place.size.x * TilePixels, place.size.y * TilePixels),
        256
    )
    EntityLayerManager.add(world.entities)
    defineEmbers()
    local first = place.lamps[1]
    world.embers = EntityManager.create(
        "embers",
        Vector.new(first.x + 4, first.y)
    )
    return world
end
function ____exports.lookFrom(world, at)
    local x = math.floor(at.x / TilePixels)
    local y = math.floor(at.y / TilePixels)
    if x >= 0 and y >= 0 and x < world.place.size.x and y < world.place.size.y then
        world.lighting.origin = TileVector.new(x, y)
    end
end
function ____exports.addLight(world, id)
    local entity = EntityManager.get(id)
    if entity then
        world.lighting:add(entity)
    end
end
local function keepLamps(world)
    __TS__ArrayForEach(
        world.place.lamps,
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
function ____exports.stop(world)
    EntityLayerManager.clear()
    world.lighting:disable()
    world.sky = nil
    world.backdrop = nil
    world.lighting = nil
    world.entities = nil
    collectgarbage()
end
return ____exports

local ____lualib = require("lualib_bundle")
local __TS__ArrayForEach = ____lualib.__TS__ArrayForEach
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["6"] = 34,["7"] = 35,["8"] = 36,["9"] = 37,["10"] = 38,["11"] = 38,["12"] = 38,["13"] = 38,["14"] = 40,["15"] = 43,["16"] = 45,["17"] = 46,["18"] = 47,["19"] = 48,["20"] = 49,["21"] = 50,["22"] = 51,["23"] = 52,["24"] = 53,["25"] = 54,["26"] = 55,["27"] = 56,["28"] = 57,["29"] = 58,["30"] = 59,["31"] = 60,["32"] = 45,["33"] = 65,["34"] = 66,["35"] = 67,["36"] = 67,["37"] = 69,["38"] = 70,["40"] = 71,["41"] = 71,["42"] = 72,["43"] = 72,["44"] = 72,["45"] = 72,["46"] = 72,["47"] = 72,["48"] = 71,["51"] = 74,["52"] = 67,["53"] = 67,["54"] = 65,["55"] = 80,["56"] = 81,["57"] = 81,["58"] = 81,["59"] = 81,["60"] = 81,["61"] = 81,["62"] = 82,["63"] = 82,["64"] = 82,["65"] = 82,["66"] = 82,["67"] = 82,["68"] = 83,["69"] = 84,["70"] = 85,["71"] = 85,["72"] = 85,["73"] = 85,["74"] = 85,["75"] = 85,["76"] = 85,["77"] = 80,["78"] = 88,["79"] = 88,["80"] = 88,["82"] = 89,["83"] = 89,["84"] = 89,["85"] = 89,["86"] = 89,["87"] = 90,["88"] = 91,["89"] = 92,["90"] = 93,["91"] = 96,["92"] = 97,["93"] = 98,["94"] = 99,["95"] = 99,["96"] = 99,["97"] = 99,["98"] = 99,["99"] = 99,["100"] = 99,["101"] = 99,["102"] = 99,["103"] = 99,["104"] = 101,["105"] = 102,["106"] = 103,["107"] = 103,["108"] = 103,["109"] = 103,["110"] = 103,["111"] = 103,["112"] = 103,["113"] = 108,["114"] = 109,["115"] = 110,["116"] = 111,["117"] = 112,["118"] = 113,["119"] = 115,["120"] = 115,["121"] = 115,["122"] = 115,["123"] = 115,["124"] = 116,["125"] = 117,["126"] = 118,["127"] = 119,["128"] = 119,["129"] = 119,["130"] = 119,["131"] = 120,["132"] = 88,["133"] = 124,["134"] = 125,["135"] = 126,["136"] = 127,["137"] = 127,["139"] = 124,["140"] = 131,["141"] = 132,["142"] = 133,["143"] = 133,["145"] = 131,["146"] = 137,["147"] = 138,["148"] = 138,["149"] = 138,["150"] = 139,["151"] = 140,["152"] = 141,["153"] = 142,["154"] = 143,["156"] = 138,["157"] = 138,["158"] = 137,["159"] = 148,["160"] = 149,["161"] = 150,["162"] = 151,["163"] = 152,["164"] = 153,["165"] = 148,["166"] = 158,["167"] = 159,["168"] = 160,["169"] = 161,["170"] = 162,["171"] = 163,["172"] = 164,["173"] = 165,["174"] = 158});
local ____exports = {}
local TilePixels = 16
local Width = 96
local Height = 64
local Surface = 20
local LampPositions = {
    Vector.new(360, 420),
    Vector.new(900, 520)
}
local SkyDepth = 2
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
    local top = place.surface * TilePixels - 200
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
    local surface = place.surface * TilePixels
    world.sky = Skybox.new()
    world.sky:initialize(world.clock, 2)
    world.sky:set(
        atlases.get("sky_colors"),
        0,
        {
            SkyboxColor.new(0, surface - 720),
            SkyboxColor.new(1, surface - 220),
            SkyboxColor.new(2, surface - 70),
            SkyboxColor.new(3, surface)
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

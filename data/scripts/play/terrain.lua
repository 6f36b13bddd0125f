local ____lualib = require("lualib_bundle")
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["5"] = 3,["6"] = 4,["7"] = 5,["8"] = 5,["9"] = 10,["10"] = 11,["11"] = 12,["12"] = 13,["13"] = 28,["14"] = 29,["15"] = 30,["16"] = 30,["17"] = 30,["18"] = 30,["19"] = 30,["20"] = 30,["21"] = 30,["22"] = 28,["23"] = 33,["24"] = 34,["25"] = 33,["26"] = 38,["27"] = 39,["28"] = 38,["29"] = 43,["30"] = 44,["31"] = 45,["32"] = 43,["33"] = 48,["34"] = 49,["35"] = 50,["36"] = 51,["37"] = 51,["38"] = 51,["39"] = 51,["40"] = 51,["41"] = 48,["42"] = 56,["43"] = 57,["44"] = 58,["45"] = 59,["46"] = 60,["48"] = 62,["49"] = 62,["51"] = 63,["52"] = 64,["53"] = 65,["54"] = 66,["55"] = 67,["56"] = 68,["57"] = 56,["58"] = 71,["59"] = 72,["60"] = 72,["61"] = 72,["63"] = 72,["65"] = 72,["66"] = 71,["67"] = 75,["68"] = 76,["69"] = 77,["70"] = 75,["71"] = 80,["72"] = 81,["73"] = 80,["74"] = 84,["75"] = 85,["76"] = 86,["77"] = 87,["78"] = 84,["79"] = 91,["80"] = 92,["81"] = 91});
local ____exports = {}
local sample = require("worldgen.sample")
local architects = require("worldgen.architect")
local ____realms = require("game.realms")
local World = ____realms.default
local RegionsX = 13
local RegionsY = 4
local CampUid = 10
____exports.TileSize = 16
function ____exports.create(seed)
    local world, data = sample.tables(RegionsX, RegionsY, seed)
    return {
        seed = seed,
        world = world,
        data = data,
        placed = {},
        campAt = {x = 0, y = 0}
    }
end
function ____exports.ground(terrain)
    return terrain.world.map.ground
end
function ____exports.pixelSize(terrain)
    return Vector.new(terrain.world.size.x * ____exports.TileSize, terrain.world.size.y * ____exports.TileSize)
end
function ____exports.canGenerate()
    local worlds = pois.getWorlds()
    return #worlds > 0 and pois.getPOI(CampUid) ~= nil
end
function ____exports.generate(terrain)
    terrain.realmMove = World.move
    architects.install()
    terrain.generator = WorldGenerator.new(
        terrain.world,
        terrain.data,
        sample.actions()
    )
end
function ____exports.advance(terrain)
    local details = terrain.generator:getDetails()
    if details.failed then
        terrain.generator = nil
        return details.error
    end
    if not details.isCompleted then
        return "generating"
    end
    terrain.generator:finalize()
    terrain.generator = nil
    World.move = terrain.realmMove
    terrain.placed = {unpack(architect.placed)}
    terrain.campAt = {x = terrain.data.poiOffset.x, y = terrain.data.poiOffset.y}
    return "done"
end
function ____exports.progress(terrain)
    local ____terrain_generator_0
    if terrain.generator then
        ____terrain_generator_0 = terrain.generator:getDetails().progress
    else
        ____terrain_generator_0 = 1
    end
    return ____terrain_generator_0
end
function ____exports.show(terrain)
    TileMapManager.add(terrain.world.map.backwall)
    TileMapManager.add(terrain.world.map.ground)
end
function ____exports.update(terrain, time)
    terrain.world.foliage:update(time)
end
function ____exports.save(terrain, out)
    terrain.world.map.ground:serialize(out)
    terrain.world.map.backwall:serialize(out)
    terrain.world.foliage:serialize(out)
end
function ____exports.load(terrain, input)
    return terrain.world.map.ground:deserialize(input) == true and terrain.world.map.backwall:deserialize(input) == true and terrain.world.foliage:deserialize(input) == true
end
return ____exports

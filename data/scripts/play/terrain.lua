local ____lualib = require("lualib_bundle")
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["5"] = 3,["6"] = 4,["7"] = 6,["8"] = 6,["9"] = 9,["10"] = 10,["11"] = 11,["12"] = 12,["13"] = 26,["14"] = 29,["15"] = 30,["16"] = 31,["17"] = 31,["18"] = 31,["19"] = 31,["20"] = 31,["21"] = 31,["22"] = 31,["23"] = 29,["24"] = 34,["25"] = 35,["26"] = 34,["27"] = 39,["28"] = 40,["29"] = 39,["30"] = 44,["31"] = 45,["32"] = 46,["33"] = 44,["34"] = 49,["35"] = 50,["36"] = 51,["37"] = 52,["38"] = 52,["39"] = 52,["40"] = 52,["41"] = 52,["42"] = 49,["43"] = 57,["44"] = 58,["45"] = 59,["46"] = 60,["47"] = 61,["49"] = 63,["50"] = 63,["52"] = 64,["53"] = 65,["54"] = 66,["55"] = 67,["56"] = 68,["57"] = 69,["58"] = 57,["59"] = 72,["60"] = 73,["61"] = 73,["62"] = 73,["64"] = 73,["66"] = 73,["67"] = 72,["68"] = 76,["69"] = 77,["70"] = 78,["71"] = 76,["72"] = 81,["73"] = 82,["74"] = 81,["75"] = 85,["76"] = 86,["77"] = 87,["78"] = 88,["79"] = 85,["80"] = 92,["81"] = 93,["82"] = 92});
local ____exports = {}
local sample = require("worldgen.sample")
local architect = require("worldgen.architect")
local ____lists = require("play.lists")
local luaList = ____lists.luaList
local RegionsX = 13
local RegionsY = 4
local CampUid = 10
____exports.TileSize = 16
local globals = _G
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
    terrain.realmMove = globals.World.move
    architect.install()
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
    globals.World.move = terrain.realmMove
    terrain.placed = luaList(globals.architect.placed)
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

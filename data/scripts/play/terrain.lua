local ____lualib = require("lualib_bundle")
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["5"] = 3,["6"] = 4,["7"] = 5,["8"] = 5,["9"] = 7,["10"] = 7,["11"] = 10,["12"] = 11,["13"] = 12,["14"] = 13,["15"] = 27,["16"] = 30,["17"] = 31,["18"] = 32,["19"] = 32,["20"] = 32,["21"] = 32,["22"] = 32,["23"] = 32,["24"] = 32,["25"] = 30,["26"] = 35,["27"] = 36,["28"] = 35,["29"] = 40,["30"] = 41,["31"] = 40,["32"] = 45,["33"] = 46,["34"] = 47,["35"] = 45,["36"] = 50,["37"] = 51,["38"] = 52,["39"] = 53,["40"] = 53,["41"] = 53,["42"] = 53,["43"] = 53,["44"] = 50,["45"] = 58,["46"] = 59,["47"] = 60,["48"] = 61,["49"] = 62,["51"] = 64,["52"] = 64,["54"] = 65,["55"] = 66,["56"] = 67,["57"] = 68,["58"] = 69,["59"] = 70,["60"] = 58,["61"] = 73,["62"] = 74,["63"] = 74,["64"] = 74,["66"] = 74,["68"] = 74,["69"] = 73,["70"] = 77,["71"] = 78,["72"] = 79,["73"] = 77,["74"] = 82,["75"] = 83,["76"] = 82,["77"] = 86,["78"] = 87,["79"] = 88,["80"] = 89,["81"] = 86,["82"] = 93,["83"] = 94,["84"] = 93});
local ____exports = {}
local sample = require("worldgen.sample")
local architect = require("worldgen.architect")
local ____realms = require("game.realms")
local World = ____realms.default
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
    terrain.realmMove = World.move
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
    World.move = terrain.realmMove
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

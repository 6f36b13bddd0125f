local ____lualib = require("lualib_bundle")
local __TS__SparseArrayNew = ____lualib.__TS__SparseArrayNew
local __TS__SparseArrayPush = ____lualib.__TS__SparseArrayPush
local __TS__SparseArraySpread = ____lualib.__TS__SparseArraySpread
local __TS__ArrayPush = ____lualib.__TS__ArrayPush
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["9"] = 3,["10"] = 4,["11"] = 7,["12"] = 8,["13"] = 9,["14"] = 10,["15"] = 14,["16"] = 14,["17"] = 15,["18"] = 15,["19"] = 88,["20"] = 89,["23"] = 89,["24"] = 89,["26"] = 89,["27"] = 90,["28"] = 90,["30"] = 91,["31"] = 92,["32"] = 93,["33"] = 94,["34"] = 94,["35"] = 94,["39"] = 96,["40"] = 88,["41"] = 17,["42"] = 18,["43"] = 31,["44"] = 32,["45"] = 33,["46"] = 33,["47"] = 33,["48"] = 36,["49"] = 36,["50"] = 36,["51"] = 36,["52"] = 33,["53"] = 33,["54"] = 33,["55"] = 31,["56"] = 42,["57"] = 43,["58"] = 42,["59"] = 46,["60"] = 47,["61"] = 46,["62"] = 52,["63"] = 53,["64"] = 54,["65"] = 55,["66"] = 55,["67"] = 55,["68"] = 55,["69"] = 55,["70"] = 55,["71"] = 56,["72"] = 56,["73"] = 56,["74"] = 56,["75"] = 56,["76"] = 57,["77"] = 58,["78"] = 59,["79"] = 60,["80"] = 52,["81"] = 63,["82"] = 64,["83"] = 65,["84"] = 65,["85"] = 65,["86"] = 65,["87"] = 65,["88"] = 63,["89"] = 68,["90"] = 69,["91"] = 70,["92"] = 71,["93"] = 71,["96"] = 68,["97"] = 76,["98"] = 77,["99"] = 78,["100"] = 79,["101"] = 80,["102"] = 81,["103"] = 81,["104"] = 81,["105"] = 81,["106"] = 82,["107"] = 83,["108"] = 84,["109"] = 76,["110"] = 99,["111"] = 100,["114"] = 101,["115"] = 102,["116"] = 99,["117"] = 105,["118"] = 106,["121"] = 107,["122"] = 108,["123"] = 109,["124"] = 110,["125"] = 105,["126"] = 113,["127"] = 114,["128"] = 114,["130"] = 115,["131"] = 116,["132"] = 113,["133"] = 121,["134"] = 122,["135"] = 123,["136"] = 123,["138"] = 121,["139"] = 126,["140"] = 127,["141"] = 128,["143"] = 129,["144"] = 129,["145"] = 129,["146"] = 129,["149"] = 130,["150"] = 126,["151"] = 134,["152"] = 135,["153"] = 136,["154"] = 137,["155"] = 134,["156"] = 143,["157"] = 144,["158"] = 145,["159"] = 146,["160"] = 147,["161"] = 148,["162"] = 149,["163"] = 150,["164"] = 151,["165"] = 152,["166"] = 153,["167"] = 154,["168"] = 155,["169"] = 156,["170"] = 157,["171"] = 158,["172"] = 159,["173"] = 160,["174"] = 161,["175"] = 162,["176"] = 162,["177"] = 162,["178"] = 162,["179"] = 163,["180"] = 164,["181"] = 165,["182"] = 166,["183"] = 167,["184"] = 143,["185"] = 172,["186"] = 173,["187"] = 173,["189"] = 174,["190"] = 174,["192"] = 175,["193"] = 176,["194"] = 176,["196"] = 177,["197"] = 178,["198"] = 179,["199"] = 180,["200"] = 181,["201"] = 182,["202"] = 183,["203"] = 184,["204"] = 185,["205"] = 186,["206"] = 187,["207"] = 188,["208"] = 189,["209"] = 190,["210"] = 191,["211"] = 192,["212"] = 193,["213"] = 193,["215"] = 194,["216"] = 195,["217"] = 195,["219"] = 196,["220"] = 196,["222"] = 197,["223"] = 198,["224"] = 198,["226"] = 199,["227"] = 200,["228"] = 200,["230"] = 201,["231"] = 201,["233"] = 202,["234"] = 205,["235"] = 206,["236"] = 207,["237"] = 208,["238"] = 209,["239"] = 210,["240"] = 211,["241"] = 212,["242"] = 212,["246"] = 215,["247"] = 216,["248"] = 217,["249"] = 172});
local ____exports = {}
local patrol = require("game.patrol")
local scenery = require("game.scenery")
local factories = require("play.factory")
local plants = require("play.plants")
local players = require("play.player")
local terrains = require("play.terrain")
local ____terrain = require("play.terrain")
local TileSize = ____terrain.TileSize
local ____lists = require("play.lists")
local luaList = ____lists.luaList
function ____exports.entityIds(game)
    local ____array_0 = __TS__SparseArrayNew(unpack(game.terrain.placed))
    __TS__SparseArrayPush(
        ____array_0,
        game.player.id,
        unpack(game.garden.ids)
    )
    local ids = {__TS__SparseArraySpread(____array_0)}
    if game.factory then
        __TS__ArrayPush(ids, game.factory.washerId, game.factory.pumpId)
    end
    if game.patrol then
        ids[#ids + 1] = game.patrol.denId
        local den = EntityManager.get(game.patrol.denId)
        if den then
            for ____, id in ipairs(luaList(den:getSpawner().monsters)) do
                ids[#ids + 1] = id
            end
        end
    end
    return ids
end
local SaveMagic = "gloamwick game"
local SaveVersion = 1
function ____exports.create(seed)
    local terrain = terrains.create(seed)
    return {
        terrain = terrain,
        ready = false,
        player = {
            id = 0,
            bounds = Rect.new(0, 0, 0, 0),
            travelled = 0
        },
        garden = plants.create()
    }
end
function ____exports.clock(game)
    return game.scenery.clock
end
local function pixel(x, y)
    return Vector.new(x * TileSize, y * TileSize)
end
local function show(game)
    local terrain = game.terrain
    terrains.show(terrain)
    game.player.bounds = Rect.new(
        0,
        0,
        terrains.pixelSize(terrain).x,
        terrains.pixelSize(terrain).y
    )
    game.layer = EntityLayer.new(
        21,
        terrains.pixelSize(terrain),
        256
    )
    EntityLayerManager.add(game.layer)
    game.scenery = scenery.start()
    local camp = terrain.campAt
    game.factory = game.factory or factories.create(terrain.world.size, {x = camp.x + 20, y = camp.y})
end
local function realmAt(game)
    local camp = game.terrain.campAt
    game.patrol = patrol.start(
        terrains.ground(game.terrain),
        game.player.id,
        pixel(camp.x - 6, camp.y + 6)
    )
end
local function listEntities(game)
    for ____, id in ipairs(____exports.entityIds(game)) do
        local entity = EntityManager.get(id)
        if entity and entity.render and entity.transform then
            game.layer:add(entity)
        end
    end
end
function ____exports.build(game)
    local camp = game.terrain.campAt
    game.player.id = players.spawn(pixel(camp.x + 8, camp.y - 2))
    show(game)
    factories.build(game.factory)
    plants.plant(
        game.garden,
        pixel(camp.x + 2, camp.y + 6)
    )
    realmAt(game)
    listEntities(game)
    game.ready = true
end
function ____exports.updateFixed(game, time)
    if not game.ready then
        return
    end
    factories.update(game.factory, time)
    patrol.step(game.patrol, time)
end
function ____exports.update(game, time)
    if not game.ready then
        return
    end
    terrains.update(game.terrain, time)
    plants.update(game.garden, time)
    scenery.update(game.scenery, time)
    game.layer:update(time)
end
function ____exports.stop(game)
    if game.scenery then
        scenery.stop(game.scenery)
    end
    TileMapManager.clear()
    game.ready = false
end
local function writeIds(out, ids)
    out:uint32(#ids)
    for ____, id in ipairs(ids) do
        out:writeEntity(id)
    end
end
local function readIds(input)
    local ids = {}
    local count = input:uint32()
    do
        local i = 0
        while i < count and not input:failed() do
            ids[#ids + 1] = input:readEntity()
            i = i + 1
        end
    end
    return ids
end
local function decor(game)
    local ids = {unpack(game.scenery.lamps)}
    ids[#ids + 1] = game.scenery.embers.id
    return ids
end
function ____exports.save(game)
    local out = WriteStream.new()
    out:writeHandles()
    out:string(SaveMagic)
    out:uint16(SaveVersion)
    local terrain = game.terrain
    local factory = game.factory
    out:int32(terrain.seed)
    out:tileVector(TileVector.new(terrain.campAt.x, terrain.campAt.y))
    out:uint32(factory.steps)
    out:uint32(factory.washing)
    out:uint32(factory.washed)
    out:uint32(game.player.travelled)
    out:writeEntity(game.player.id)
    out:writeEntity(factory.washerId)
    out:writeEntity(factory.pumpId)
    out:writeEntity(game.patrol.denId)
    writeIds(out, terrain.placed)
    writeIds(out, game.garden.ids)
    writeIds(
        out,
        decor(game)
    )
    EntityManager.serialize(out)
    terrains.save(terrain, out)
    factories.save(factory, out)
    ____exports.clock(game):serialize(out)
    return out
end
function ____exports.load(input)
    if input:readHandles() ~= true then
        return nil, "its handle tables are damaged"
    end
    if input:string() ~= SaveMagic then
        return nil, "it is not a saved game"
    end
    local version = input:uint16()
    if version ~= SaveVersion then
        return nil, (("it has version " .. tostring(version)) .. ", this game reads ") .. tostring(SaveVersion)
    end
    local game = ____exports.create(input:int32())
    local camp = input:tileVector()
    game.terrain.campAt = {x = camp.x, y = camp.y}
    local factory = factories.create(game.terrain.world.size, {x = camp.x + 20, y = camp.y})
    game.factory = factory
    factory.steps = input:uint32()
    factory.washing = input:uint32()
    factory.washed = input:uint32()
    game.player.travelled = input:uint32()
    game.player.id = input:readEntity()
    factory.washerId = input:readEntity()
    factory.pumpId = input:readEntity()
    local denId = input:readEntity()
    game.terrain.placed = readIds(input)
    local sprouts = readIds(input)
    local oldDecor = readIds(input)
    if input:failed() then
        return nil, "its header is damaged"
    end
    EntityManager.deserialize(input)
    if input:failed() then
        return nil, "its entity store is damaged"
    end
    if not terrains.load(game.terrain, input) then
        return nil, "its maps are damaged"
    end
    show(game)
    if not factories.load(factory, input) then
        return nil, "its transport grid is damaged"
    end
    ____exports.clock(game):deserialize(input)
    if input:failed() then
        return nil, "its world clock is damaged"
    end
    for ____, id in ipairs(oldDecor) do
        EntityManager.destroy(id)
    end
    plants.adopt(game.garden, sprouts)
    realmAt(game)
    EntityManager.destroy(game.patrol.denId)
    game.patrol.denId = denId
    local den = EntityManager.get(denId)
    if den then
        for ____, id in ipairs(luaList(den:getSpawner().monsters)) do
            local prowler = EntityManager.get(id)
            if prowler then
                game.patrol.realm.physics:add(prowler)
            end
        end
    end
    listEntities(game)
    game.ready = true
    return game, nil
end
return ____exports

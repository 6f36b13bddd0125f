local ____lualib = require("lualib_bundle")
local __TS__SparseArrayNew = ____lualib.__TS__SparseArrayNew
local __TS__SparseArrayPush = ____lualib.__TS__SparseArrayPush
local __TS__SparseArraySpread = ____lualib.__TS__SparseArraySpread
local __TS__ArrayPush = ____lualib.__TS__ArrayPush
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["9"] = 3,["10"] = 4,["11"] = 5,["12"] = 6,["13"] = 7,["14"] = 8,["15"] = 12,["16"] = 12,["17"] = 13,["18"] = 13,["19"] = 86,["20"] = 87,["23"] = 87,["24"] = 87,["26"] = 87,["27"] = 88,["28"] = 88,["30"] = 89,["31"] = 90,["32"] = 91,["33"] = 92,["34"] = 92,["35"] = 92,["39"] = 94,["40"] = 86,["41"] = 15,["42"] = 16,["43"] = 29,["44"] = 30,["45"] = 31,["46"] = 31,["47"] = 31,["48"] = 34,["49"] = 34,["50"] = 34,["51"] = 34,["52"] = 31,["53"] = 31,["54"] = 31,["55"] = 29,["56"] = 40,["57"] = 41,["58"] = 40,["59"] = 44,["60"] = 45,["61"] = 44,["62"] = 50,["63"] = 51,["64"] = 52,["65"] = 53,["66"] = 53,["67"] = 53,["68"] = 53,["69"] = 53,["70"] = 53,["71"] = 54,["72"] = 54,["73"] = 54,["74"] = 54,["75"] = 54,["76"] = 55,["77"] = 56,["78"] = 57,["79"] = 58,["80"] = 50,["81"] = 61,["82"] = 62,["83"] = 63,["84"] = 63,["85"] = 63,["86"] = 63,["87"] = 63,["88"] = 61,["89"] = 66,["90"] = 67,["91"] = 68,["92"] = 69,["93"] = 69,["96"] = 66,["97"] = 74,["98"] = 75,["99"] = 76,["100"] = 77,["101"] = 78,["102"] = 79,["103"] = 79,["104"] = 79,["105"] = 79,["106"] = 80,["107"] = 81,["108"] = 82,["109"] = 74,["110"] = 97,["111"] = 98,["114"] = 99,["115"] = 100,["116"] = 97,["117"] = 103,["118"] = 104,["121"] = 105,["122"] = 106,["123"] = 107,["124"] = 108,["125"] = 103,["126"] = 111,["127"] = 112,["128"] = 112,["130"] = 113,["131"] = 111,["132"] = 118,["133"] = 119,["134"] = 120,["135"] = 120,["137"] = 118,["138"] = 123,["139"] = 124,["140"] = 125,["142"] = 126,["143"] = 126,["144"] = 126,["145"] = 126,["148"] = 127,["149"] = 123,["150"] = 131,["151"] = 132,["152"] = 133,["153"] = 134,["154"] = 131,["155"] = 140,["156"] = 141,["157"] = 142,["158"] = 143,["159"] = 144,["160"] = 145,["161"] = 146,["162"] = 147,["163"] = 148,["164"] = 149,["165"] = 150,["166"] = 151,["167"] = 152,["168"] = 153,["169"] = 154,["170"] = 155,["171"] = 156,["172"] = 157,["173"] = 158,["174"] = 159,["175"] = 159,["176"] = 159,["177"] = 159,["178"] = 160,["179"] = 161,["180"] = 162,["181"] = 163,["182"] = 164,["183"] = 140,["184"] = 169,["185"] = 170,["186"] = 170,["188"] = 171,["189"] = 171,["191"] = 172,["192"] = 173,["193"] = 173,["195"] = 174,["196"] = 175,["197"] = 176,["198"] = 177,["199"] = 178,["200"] = 179,["201"] = 180,["202"] = 181,["203"] = 182,["204"] = 183,["205"] = 184,["206"] = 185,["207"] = 186,["208"] = 187,["209"] = 188,["210"] = 189,["211"] = 190,["212"] = 190,["214"] = 191,["215"] = 192,["216"] = 192,["218"] = 193,["219"] = 193,["221"] = 194,["222"] = 195,["223"] = 195,["225"] = 196,["226"] = 197,["227"] = 197,["229"] = 198,["230"] = 198,["232"] = 199,["233"] = 202,["234"] = 203,["235"] = 204,["236"] = 205,["237"] = 206,["238"] = 207,["239"] = 208,["240"] = 209,["241"] = 209,["245"] = 212,["246"] = 213,["247"] = 214,["248"] = 169});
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

local ____lualib = require("lualib_bundle")
local __TS__ArrayMap = ____lualib.__TS__ArrayMap
local __TS__SparseArrayNew = ____lualib.__TS__SparseArrayNew
local __TS__SparseArrayPush = ____lualib.__TS__SparseArrayPush
local __TS__SparseArraySpread = ____lualib.__TS__SparseArraySpread
local __TS__ArrayPush = ____lualib.__TS__ArrayPush
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["10"] = 3,["11"] = 4,["12"] = 7,["13"] = 8,["14"] = 9,["15"] = 10,["16"] = 14,["17"] = 14,["18"] = 15,["19"] = 15,["20"] = 105,["21"] = 106,["24"] = 106,["25"] = 106,["27"] = 106,["28"] = 107,["29"] = 107,["31"] = 108,["32"] = 109,["33"] = 110,["34"] = 111,["35"] = 111,["36"] = 111,["40"] = 113,["41"] = 105,["42"] = 17,["43"] = 18,["44"] = 20,["45"] = 33,["46"] = 34,["47"] = 35,["48"] = 35,["49"] = 35,["50"] = 38,["51"] = 38,["52"] = 38,["53"] = 38,["54"] = 35,["55"] = 35,["56"] = 35,["57"] = 33,["58"] = 44,["59"] = 45,["60"] = 44,["61"] = 48,["62"] = 49,["63"] = 48,["64"] = 54,["65"] = 55,["66"] = 56,["67"] = 57,["68"] = 57,["69"] = 57,["70"] = 57,["71"] = 57,["72"] = 62,["73"] = 62,["74"] = 62,["75"] = 62,["76"] = 62,["77"] = 62,["78"] = 62,["79"] = 62,["80"] = 62,["81"] = 57,["82"] = 57,["83"] = 54,["84"] = 68,["85"] = 69,["86"] = 70,["87"] = 71,["88"] = 71,["89"] = 71,["90"] = 71,["91"] = 71,["92"] = 71,["93"] = 72,["94"] = 72,["95"] = 72,["96"] = 72,["97"] = 72,["98"] = 73,["99"] = 74,["100"] = 75,["101"] = 76,["102"] = 77,["103"] = 68,["104"] = 80,["105"] = 81,["106"] = 82,["107"] = 82,["108"] = 82,["109"] = 82,["110"] = 82,["111"] = 80,["112"] = 85,["113"] = 86,["114"] = 87,["115"] = 88,["116"] = 88,["119"] = 85,["120"] = 93,["121"] = 94,["122"] = 95,["123"] = 96,["124"] = 97,["125"] = 98,["126"] = 98,["127"] = 98,["128"] = 98,["129"] = 99,["130"] = 100,["131"] = 101,["132"] = 93,["133"] = 116,["134"] = 117,["137"] = 118,["138"] = 119,["139"] = 116,["140"] = 122,["141"] = 123,["144"] = 124,["145"] = 125,["146"] = 126,["147"] = 127,["148"] = 127,["149"] = 127,["150"] = 127,["151"] = 127,["153"] = 128,["154"] = 129,["155"] = 122,["156"] = 132,["157"] = 133,["158"] = 133,["160"] = 134,["161"] = 135,["162"] = 132,["163"] = 140,["164"] = 141,["165"] = 142,["166"] = 142,["168"] = 140,["169"] = 145,["170"] = 146,["171"] = 147,["173"] = 148,["174"] = 148,["175"] = 148,["176"] = 148,["179"] = 149,["180"] = 145,["181"] = 153,["182"] = 154,["183"] = 155,["184"] = 156,["185"] = 153,["186"] = 162,["187"] = 163,["188"] = 164,["189"] = 165,["190"] = 166,["191"] = 167,["192"] = 168,["193"] = 169,["194"] = 170,["195"] = 171,["196"] = 172,["197"] = 173,["198"] = 174,["199"] = 175,["200"] = 176,["201"] = 177,["202"] = 178,["203"] = 179,["204"] = 180,["205"] = 181,["206"] = 181,["207"] = 181,["208"] = 181,["209"] = 182,["210"] = 183,["211"] = 184,["212"] = 185,["213"] = 186,["214"] = 162,["215"] = 191,["216"] = 192,["217"] = 192,["219"] = 193,["220"] = 193,["222"] = 194,["223"] = 195,["224"] = 195,["226"] = 196,["227"] = 197,["228"] = 198,["229"] = 199,["230"] = 200,["231"] = 201,["232"] = 202,["233"] = 203,["234"] = 204,["235"] = 205,["236"] = 206,["237"] = 207,["238"] = 208,["239"] = 209,["240"] = 210,["241"] = 211,["242"] = 212,["243"] = 212,["245"] = 213,["246"] = 214,["247"] = 214,["249"] = 215,["250"] = 215,["252"] = 216,["253"] = 217,["254"] = 217,["256"] = 218,["257"] = 219,["258"] = 219,["260"] = 220,["261"] = 220,["263"] = 221,["264"] = 224,["265"] = 225,["266"] = 226,["267"] = 227,["268"] = 228,["269"] = 229,["270"] = 230,["271"] = 231,["272"] = 231,["276"] = 234,["277"] = 235,["278"] = 236,["279"] = 191});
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
local LampTiles = {{4, -1}, {26, -1}}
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
local function place(game)
    local terrain = game.terrain
    local camp = terrain.campAt
    return {
        foreground = terrain.world.map.ground,
        background = terrain.world.map.backwall,
        size = {x = terrain.world.size.x, y = terrain.world.size.y},
        surface = camp.y,
        lamps = __TS__ArrayMap(
            LampTiles,
            function(____, ____bindingPattern0)
                local dy
                local dx
                dx = ____bindingPattern0[1]
                dy = ____bindingPattern0[2]
                return pixel(camp.x + dx, camp.y + dy)
            end
        )
    }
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
    local camp = terrain.campAt
    game.scenery = scenery.start(place(game))
    scenery.addLight(game.scenery, game.player.id)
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
    local wisp = EntityManager.get(game.player.id)
    if wisp then
        scenery.lookFrom(
            game.scenery,
            wisp:getTransform().position
        )
    end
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

local ____lualib = require("lualib_bundle")
local __TS__ArrayMap = ____lualib.__TS__ArrayMap
local __TS__SparseArrayNew = ____lualib.__TS__SparseArrayNew
local __TS__SparseArrayPush = ____lualib.__TS__SparseArrayPush
local __TS__SparseArraySpread = ____lualib.__TS__SparseArraySpread
local __TS__ArrayPush = ____lualib.__TS__ArrayPush
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["10"] = 3,["11"] = 4,["12"] = 7,["13"] = 8,["14"] = 9,["15"] = 10,["16"] = 14,["17"] = 14,["18"] = 15,["19"] = 15,["20"] = 113,["21"] = 114,["24"] = 114,["25"] = 114,["27"] = 114,["28"] = 115,["29"] = 115,["31"] = 116,["32"] = 117,["33"] = 118,["34"] = 119,["35"] = 119,["36"] = 119,["40"] = 121,["41"] = 113,["42"] = 17,["43"] = 18,["44"] = 21,["45"] = 34,["46"] = 35,["47"] = 36,["48"] = 36,["49"] = 36,["50"] = 39,["51"] = 39,["52"] = 39,["53"] = 39,["54"] = 36,["55"] = 36,["56"] = 36,["57"] = 34,["58"] = 45,["59"] = 46,["60"] = 45,["61"] = 49,["62"] = 50,["63"] = 49,["64"] = 54,["66"] = 55,["67"] = 55,["68"] = 55,["69"] = 55,["71"] = 55,["74"] = 56,["75"] = 54,["76"] = 61,["77"] = 62,["78"] = 63,["79"] = 64,["80"] = 65,["81"] = 65,["82"] = 65,["83"] = 65,["84"] = 65,["85"] = 70,["86"] = 70,["87"] = 70,["88"] = 70,["89"] = 70,["90"] = 70,["91"] = 70,["92"] = 70,["93"] = 70,["94"] = 70,["95"] = 70,["96"] = 70,["97"] = 65,["98"] = 65,["99"] = 61,["100"] = 76,["101"] = 77,["102"] = 78,["103"] = 79,["104"] = 79,["105"] = 79,["106"] = 79,["107"] = 79,["108"] = 79,["109"] = 80,["110"] = 80,["111"] = 80,["112"] = 80,["113"] = 80,["114"] = 81,["115"] = 82,["116"] = 83,["117"] = 84,["118"] = 85,["119"] = 76,["120"] = 88,["121"] = 89,["122"] = 90,["123"] = 90,["124"] = 90,["125"] = 90,["126"] = 90,["127"] = 88,["128"] = 93,["129"] = 94,["130"] = 95,["131"] = 96,["132"] = 96,["135"] = 93,["136"] = 101,["137"] = 102,["138"] = 103,["139"] = 104,["140"] = 105,["141"] = 106,["142"] = 106,["143"] = 106,["144"] = 106,["145"] = 107,["146"] = 108,["147"] = 109,["148"] = 101,["149"] = 124,["150"] = 125,["153"] = 126,["154"] = 127,["155"] = 124,["156"] = 130,["157"] = 131,["160"] = 132,["161"] = 133,["162"] = 134,["163"] = 135,["164"] = 135,["165"] = 135,["166"] = 135,["167"] = 135,["169"] = 136,["170"] = 137,["171"] = 130,["172"] = 140,["173"] = 141,["174"] = 141,["176"] = 142,["177"] = 143,["178"] = 140,["179"] = 148,["180"] = 149,["181"] = 150,["182"] = 150,["184"] = 148,["185"] = 153,["186"] = 154,["187"] = 155,["189"] = 156,["190"] = 156,["191"] = 156,["192"] = 156,["195"] = 157,["196"] = 153,["197"] = 161,["198"] = 162,["199"] = 163,["200"] = 164,["201"] = 161,["202"] = 170,["203"] = 171,["204"] = 172,["205"] = 173,["206"] = 174,["207"] = 175,["208"] = 176,["209"] = 177,["210"] = 178,["211"] = 179,["212"] = 180,["213"] = 181,["214"] = 182,["215"] = 183,["216"] = 184,["217"] = 185,["218"] = 186,["219"] = 187,["220"] = 188,["221"] = 189,["222"] = 189,["223"] = 189,["224"] = 189,["225"] = 190,["226"] = 191,["227"] = 192,["228"] = 193,["229"] = 194,["230"] = 170,["231"] = 199,["232"] = 200,["233"] = 200,["235"] = 201,["236"] = 201,["238"] = 202,["239"] = 203,["240"] = 203,["242"] = 204,["243"] = 205,["244"] = 206,["245"] = 207,["246"] = 208,["247"] = 209,["248"] = 210,["249"] = 211,["250"] = 212,["251"] = 213,["252"] = 214,["253"] = 215,["254"] = 216,["255"] = 217,["256"] = 218,["257"] = 219,["258"] = 220,["259"] = 220,["261"] = 221,["262"] = 222,["263"] = 222,["265"] = 223,["266"] = 223,["268"] = 224,["269"] = 225,["270"] = 225,["272"] = 226,["273"] = 227,["274"] = 227,["276"] = 228,["277"] = 228,["279"] = 229,["280"] = 232,["281"] = 233,["282"] = 234,["283"] = 235,["284"] = 236,["285"] = 237,["286"] = 238,["287"] = 239,["288"] = 239,["292"] = 242,["293"] = 243,["294"] = 244,["295"] = 199});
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
local LampSpots = {{7, 4}, {29, 0}}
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
local function groundBelow(ground, x, y)
    do
        local row = y
        while row < y + 40 do
            if not ground:isEmpty(TileVector.new(x, row)) and ground:isValid(TileVector.new(x, row)) then
                return row
            end
            row = row + 1
        end
    end
    return y
end
local function place(game)
    local terrain = game.terrain
    local ground = terrains.ground(terrain)
    local camp = terrain.campAt
    return {
        foreground = ground,
        background = terrain.world.map.backwall,
        size = {x = terrain.world.size.x, y = terrain.world.size.y},
        surface = groundBelow(ground, camp.x + 1, camp.y),
        lamps = __TS__ArrayMap(
            LampSpots,
            function(____, ____bindingPattern0)
                local dy
                local dx
                dx = ____bindingPattern0[1]
                dy = ____bindingPattern0[2]
                return Vector.new(
                    (camp.x + dx) * TileSize + 4,
                    groundBelow(ground, camp.x + dx, camp.y + dy) * TileSize - 8
                )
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

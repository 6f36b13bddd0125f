local ____lualib = require("lualib_bundle")
local __TS__ArrayMap = ____lualib.__TS__ArrayMap
local __TS__SparseArrayNew = ____lualib.__TS__SparseArrayNew
local __TS__SparseArrayPush = ____lualib.__TS__SparseArrayPush
local __TS__SparseArraySpread = ____lualib.__TS__SparseArraySpread
local __TS__ArrayPush = ____lualib.__TS__ArrayPush
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["10"] = 3,["11"] = 4,["12"] = 7,["13"] = 8,["14"] = 9,["15"] = 10,["16"] = 14,["17"] = 14,["18"] = 15,["19"] = 15,["20"] = 153,["21"] = 154,["24"] = 154,["25"] = 154,["27"] = 154,["28"] = 155,["29"] = 155,["31"] = 156,["32"] = 157,["33"] = 158,["34"] = 159,["35"] = 159,["36"] = 159,["40"] = 161,["41"] = 153,["42"] = 17,["43"] = 18,["44"] = 21,["45"] = 23,["46"] = 24,["47"] = 26,["48"] = 39,["49"] = 40,["50"] = 41,["51"] = 41,["52"] = 41,["53"] = 44,["54"] = 44,["55"] = 44,["56"] = 44,["57"] = 41,["58"] = 41,["59"] = 41,["60"] = 39,["61"] = 50,["62"] = 51,["63"] = 50,["64"] = 54,["65"] = 55,["66"] = 54,["67"] = 58,["68"] = 59,["69"] = 60,["70"] = 58,["71"] = 65,["72"] = 66,["73"] = 67,["74"] = 68,["75"] = 68,["77"] = 69,["80"] = 71,["81"] = 71,["82"] = 71,["83"] = 71,["85"] = 71,["88"] = 72,["89"] = 65,["90"] = 76,["91"] = 77,["92"] = 78,["94"] = 79,["95"] = 79,["96"] = 79,["97"] = 79,["100"] = 80,["101"] = 76,["102"] = 85,["103"] = 86,["104"] = 87,["106"] = 88,["107"] = 88,["109"] = 89,["110"] = 89,["111"] = 90,["112"] = 90,["113"] = 90,["114"] = 90,["115"] = 90,["116"] = 90,["118"] = 89,["122"] = 92,["123"] = 92,["124"] = 92,["125"] = 92,["126"] = 92,["127"] = 92,["128"] = 92,["129"] = 92,["132"] = 88,["135"] = 85,["136"] = 98,["137"] = 99,["138"] = 100,["139"] = 101,["140"] = 102,["141"] = 102,["142"] = 102,["143"] = 102,["144"] = 102,["145"] = 107,["146"] = 107,["147"] = 107,["148"] = 107,["149"] = 107,["150"] = 107,["151"] = 107,["152"] = 107,["153"] = 107,["154"] = 107,["155"] = 107,["156"] = 107,["157"] = 102,["158"] = 102,["159"] = 98,["160"] = 113,["161"] = 114,["162"] = 115,["163"] = 116,["164"] = 116,["165"] = 116,["166"] = 116,["167"] = 116,["168"] = 116,["169"] = 117,["170"] = 117,["171"] = 117,["172"] = 117,["173"] = 117,["174"] = 118,["175"] = 119,["176"] = 120,["177"] = 121,["178"] = 121,["179"] = 121,["180"] = 121,["181"] = 113,["182"] = 125,["183"] = 126,["184"] = 127,["185"] = 128,["186"] = 129,["187"] = 129,["188"] = 129,["189"] = 129,["190"] = 129,["191"] = 129,["192"] = 129,["193"] = 129,["194"] = 125,["195"] = 132,["196"] = 133,["197"] = 134,["198"] = 135,["199"] = 135,["202"] = 132,["203"] = 140,["204"] = 141,["205"] = 142,["206"] = 143,["207"] = 144,["208"] = 144,["209"] = 144,["210"] = 144,["211"] = 145,["212"] = 146,["213"] = 146,["214"] = 146,["215"] = 146,["216"] = 147,["217"] = 148,["218"] = 149,["219"] = 140,["220"] = 164,["221"] = 165,["224"] = 166,["225"] = 167,["226"] = 164,["227"] = 170,["228"] = 171,["231"] = 172,["232"] = 173,["233"] = 174,["234"] = 175,["235"] = 175,["236"] = 175,["237"] = 175,["238"] = 175,["240"] = 176,["241"] = 177,["242"] = 170,["243"] = 180,["244"] = 181,["245"] = 181,["247"] = 182,["248"] = 183,["249"] = 180,["250"] = 188,["251"] = 189,["252"] = 190,["253"] = 190,["255"] = 188,["256"] = 193,["257"] = 194,["258"] = 195,["260"] = 196,["261"] = 196,["262"] = 196,["263"] = 196,["266"] = 197,["267"] = 193,["268"] = 201,["269"] = 202,["270"] = 203,["271"] = 204,["272"] = 201,["273"] = 210,["274"] = 211,["275"] = 212,["276"] = 213,["277"] = 214,["278"] = 215,["279"] = 216,["280"] = 217,["281"] = 218,["282"] = 219,["283"] = 220,["284"] = 221,["285"] = 222,["286"] = 223,["287"] = 224,["288"] = 225,["289"] = 226,["290"] = 227,["291"] = 228,["292"] = 229,["293"] = 230,["294"] = 230,["295"] = 230,["296"] = 230,["297"] = 231,["298"] = 232,["299"] = 233,["300"] = 234,["301"] = 235,["302"] = 210,["303"] = 240,["304"] = 241,["305"] = 241,["307"] = 242,["308"] = 242,["310"] = 243,["311"] = 244,["312"] = 244,["314"] = 245,["315"] = 246,["316"] = 247,["317"] = 248,["318"] = 249,["319"] = 250,["320"] = 251,["321"] = 252,["322"] = 253,["323"] = 254,["324"] = 255,["325"] = 256,["326"] = 257,["327"] = 258,["328"] = 259,["329"] = 260,["330"] = 261,["331"] = 262,["332"] = 262,["334"] = 263,["335"] = 264,["336"] = 264,["338"] = 265,["339"] = 265,["341"] = 266,["342"] = 267,["343"] = 267,["345"] = 268,["346"] = 269,["347"] = 269,["349"] = 270,["350"] = 270,["352"] = 271,["353"] = 274,["354"] = 275,["355"] = 276,["356"] = 277,["357"] = 278,["358"] = 279,["359"] = 280,["360"] = 281,["361"] = 281,["365"] = 284,["366"] = 285,["367"] = 286,["368"] = 240});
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
local SaveVersion = 2
local LampSpots = {{7, 4}, {29, 0}}
local FactoryColumn = 20
local DenColumn = -6
local Reach = 40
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
local function isGround(ground, x, y)
    local cell = TileVector.new(x, y)
    return ground:isValid(cell) and not ground:isEmpty(cell)
end
local function groundBelow(ground, x, y)
    if isGround(ground, x, y) then
        local top = y
        while top > y - Reach and isGround(ground, x, top - 1) do
            top = top - 1
        end
        return top
    end
    do
        local row = y + 1
        while row < y + Reach do
            if isGround(ground, x, row) then
                return row
            end
            row = row + 1
        end
    end
    return y
end
local function factoryAt(terrain)
    local x = terrain.campAt.x + FactoryColumn
    local floor = terrain.data.surface[x + 1]
    do
        local column = x + 1
        while column < x + factories.Size.x do
            floor = math.max(floor, terrain.data.surface[column + 1])
            column = column + 1
        end
    end
    return {x = x, y = floor - factories.Size.y}
end
local function makeFooting(ground, origin)
    local stone = Prefab.get("tiles.stone").tile.id
    local floor = origin.y + factories.Size.y
    do
        local column = origin.x
        while column < origin.x + factories.Size.x do
            do
                local row = floor - 1
                while row >= origin.y or isGround(ground, column, row) do
                    if isGround(ground, column, row) then
                        ground:set(
                            TileVector.new(column, row),
                            0,
                            0
                        )
                    end
                    row = row - 1
                end
            end
            do
                local row = floor
                while row < floor + Reach and not isGround(ground, column, row) do
                    ground:set(
                        TileVector.new(column, row),
                        stone,
                        1
                    )
                    row = row + 1
                end
            end
            column = column + 1
        end
    end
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
    game.scenery = scenery.start(place(game))
    scenery.addLight(game.scenery, game.player.id)
    game.factory = game.factory or factories.create(
        terrain.world.size,
        factoryAt(terrain)
    )
end
local function realmAt(game)
    local camp = game.terrain.campAt
    local ground = terrains.ground(game.terrain)
    local x = camp.x + DenColumn
    game.patrol = patrol.start(
        ground,
        game.player.id,
        pixel(
            x,
            groundBelow(ground, x, camp.y) - 1
        )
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
    makeFooting(
        terrains.ground(game.terrain),
        game.factory.origin
    )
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
    out:tileVector(TileVector.new(factory.origin.x, factory.origin.y))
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
    local origin = input:tileVector()
    local factory = factories.create(game.terrain.world.size, {x = origin.x, y = origin.y})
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

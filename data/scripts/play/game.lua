local ____lualib = require("lualib_bundle")
local __TS__ArrayMap = ____lualib.__TS__ArrayMap
local __TS__SparseArrayNew = ____lualib.__TS__SparseArrayNew
local __TS__SparseArrayPush = ____lualib.__TS__SparseArrayPush
local __TS__SparseArraySpread = ____lualib.__TS__SparseArraySpread
local __TS__ArrayPush = ____lualib.__TS__ArrayPush
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["10"] = 3,["11"] = 4,["12"] = 7,["13"] = 7,["14"] = 8,["15"] = 9,["16"] = 10,["17"] = 11,["18"] = 15,["19"] = 15,["20"] = 16,["21"] = 16,["22"] = 153,["23"] = 154,["26"] = 154,["27"] = 154,["29"] = 154,["30"] = 155,["31"] = 155,["33"] = 156,["34"] = 157,["35"] = 158,["36"] = 159,["37"] = 159,["38"] = 159,["42"] = 161,["43"] = 153,["44"] = 18,["45"] = 19,["46"] = 22,["47"] = 24,["48"] = 25,["49"] = 27,["50"] = 40,["51"] = 41,["52"] = 42,["53"] = 42,["54"] = 42,["55"] = 45,["56"] = 45,["57"] = 45,["58"] = 45,["59"] = 42,["60"] = 42,["61"] = 42,["62"] = 40,["63"] = 51,["64"] = 52,["65"] = 51,["66"] = 55,["67"] = 56,["68"] = 55,["69"] = 59,["70"] = 60,["71"] = 61,["72"] = 59,["73"] = 66,["74"] = 67,["75"] = 68,["76"] = 69,["77"] = 69,["79"] = 70,["82"] = 72,["83"] = 72,["84"] = 72,["85"] = 72,["87"] = 72,["90"] = 73,["91"] = 66,["92"] = 77,["93"] = 78,["94"] = 79,["96"] = 80,["97"] = 80,["98"] = 80,["99"] = 80,["102"] = 81,["103"] = 77,["104"] = 86,["105"] = 87,["107"] = 88,["108"] = 88,["110"] = 89,["111"] = 89,["112"] = 90,["113"] = 90,["114"] = 90,["115"] = 90,["116"] = 90,["117"] = 90,["119"] = 89,["122"] = 88,["125"] = 93,["126"] = 86,["127"] = 98,["128"] = 99,["129"] = 100,["130"] = 101,["131"] = 102,["132"] = 102,["133"] = 102,["134"] = 102,["135"] = 102,["136"] = 107,["137"] = 107,["138"] = 107,["139"] = 107,["140"] = 107,["141"] = 107,["142"] = 107,["143"] = 107,["144"] = 107,["145"] = 107,["146"] = 107,["147"] = 107,["148"] = 102,["149"] = 102,["150"] = 98,["151"] = 113,["152"] = 114,["153"] = 115,["154"] = 116,["155"] = 116,["156"] = 116,["157"] = 116,["158"] = 116,["159"] = 116,["160"] = 117,["161"] = 117,["162"] = 117,["163"] = 117,["164"] = 117,["165"] = 118,["166"] = 119,["167"] = 120,["168"] = 121,["169"] = 121,["170"] = 121,["171"] = 121,["172"] = 113,["173"] = 125,["174"] = 126,["175"] = 127,["176"] = 128,["177"] = 129,["178"] = 129,["179"] = 129,["180"] = 129,["181"] = 129,["182"] = 129,["183"] = 129,["184"] = 129,["185"] = 125,["186"] = 132,["187"] = 133,["188"] = 134,["189"] = 135,["190"] = 135,["193"] = 132,["194"] = 140,["195"] = 141,["196"] = 142,["197"] = 143,["198"] = 144,["199"] = 144,["200"] = 144,["201"] = 144,["202"] = 145,["203"] = 146,["204"] = 146,["205"] = 146,["206"] = 146,["207"] = 147,["208"] = 148,["209"] = 149,["210"] = 140,["211"] = 164,["212"] = 165,["215"] = 166,["216"] = 167,["217"] = 164,["218"] = 170,["219"] = 171,["222"] = 172,["223"] = 173,["224"] = 174,["225"] = 175,["226"] = 175,["227"] = 175,["228"] = 175,["229"] = 175,["231"] = 176,["232"] = 177,["233"] = 170,["234"] = 180,["235"] = 181,["236"] = 181,["238"] = 182,["239"] = 183,["240"] = 180,["241"] = 188,["242"] = 189,["243"] = 190,["244"] = 190,["246"] = 188,["247"] = 193,["248"] = 194,["249"] = 195,["251"] = 196,["252"] = 196,["253"] = 196,["254"] = 196,["257"] = 197,["258"] = 193,["259"] = 201,["260"] = 202,["261"] = 203,["262"] = 204,["263"] = 201,["264"] = 210,["265"] = 211,["266"] = 212,["267"] = 213,["268"] = 214,["269"] = 215,["270"] = 216,["271"] = 217,["272"] = 218,["273"] = 219,["274"] = 220,["275"] = 221,["276"] = 222,["277"] = 223,["278"] = 224,["279"] = 225,["280"] = 226,["281"] = 227,["282"] = 228,["283"] = 229,["284"] = 230,["285"] = 230,["286"] = 230,["287"] = 230,["288"] = 231,["289"] = 232,["290"] = 233,["291"] = 234,["292"] = 235,["293"] = 210,["294"] = 240,["295"] = 241,["296"] = 241,["298"] = 242,["299"] = 242,["301"] = 243,["302"] = 244,["303"] = 244,["305"] = 245,["306"] = 246,["307"] = 247,["308"] = 248,["309"] = 249,["310"] = 250,["311"] = 251,["312"] = 252,["313"] = 253,["314"] = 254,["315"] = 255,["316"] = 256,["317"] = 257,["318"] = 258,["319"] = 259,["320"] = 260,["321"] = 261,["322"] = 262,["323"] = 262,["325"] = 263,["326"] = 264,["327"] = 264,["329"] = 265,["330"] = 265,["332"] = 266,["333"] = 267,["334"] = 267,["336"] = 268,["337"] = 269,["338"] = 269,["340"] = 270,["341"] = 270,["343"] = 271,["344"] = 274,["345"] = 275,["346"] = 276,["347"] = 277,["348"] = 278,["349"] = 279,["350"] = 280,["351"] = 281,["352"] = 281,["356"] = 284,["357"] = 285,["358"] = 286,["359"] = 240});
local ____exports = {}
local patrol = require("game.patrol")
local scenery = require("game.scenery")
local ____sample = require("worldgen.sample")
local footing = ____sample.footing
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
    local bottom = origin.y + factories.Size.y - 1
    do
        local column = origin.x
        while column < origin.x + factories.Size.x do
            do
                local row = bottom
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
            column = column + 1
        end
    end
    footing(ground, origin.x, factories.Size.x, bottom)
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

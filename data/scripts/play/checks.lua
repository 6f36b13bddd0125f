local ____lualib = require("lualib_bundle")
local __TS__Class = ____lualib.__TS__Class
local __TS__New = ____lualib.__TS__New
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["7"] = 3,["8"] = 3,["9"] = 3,["10"] = 4,["11"] = 4,["12"] = 5,["13"] = 5,["14"] = 8,["15"] = 12,["16"] = 12,["18"] = 13,["19"] = 14,["20"] = 12,["21"] = 15,["22"] = 16,["23"] = 17,["24"] = 15,["25"] = 19,["26"] = 20,["27"] = 19,["28"] = 24,["29"] = 25,["31"] = 26,["32"] = 26,["34"] = 27,["35"] = 27,["36"] = 27,["37"] = 27,["38"] = 27,["39"] = 27,["40"] = 27,["43"] = 26,["46"] = 29,["47"] = 24,["48"] = 32,["49"] = 33,["50"] = 34,["51"] = 35,["52"] = 33,["53"] = 37,["54"] = 38,["55"] = 32,["56"] = 41,["57"] = 42,["58"] = 43,["59"] = 42,["60"] = 45,["61"] = 41,["62"] = 48,["63"] = 49,["64"] = 50,["65"] = 51,["67"] = 52,["68"] = 53,["69"] = 54,["70"] = 55,["72"] = 57,["73"] = 58,["74"] = 59,["75"] = 60,["77"] = 62,["78"] = 62,["79"] = 62,["80"] = 62,["81"] = 62,["82"] = 62,["83"] = 62,["84"] = 62,["85"] = 62,["90"] = 64,["91"] = 48,["92"] = 67,["93"] = 68,["94"] = 69,["95"] = 69,["97"] = 70,["98"] = 71,["100"] = 72,["101"] = 72,["102"] = 73,["103"] = 74,["104"] = 72,["107"] = 76,["108"] = 77,["109"] = 78,["110"] = 67,["111"] = 81,["112"] = 82,["113"] = 83,["114"] = 84,["115"] = 85,["116"] = 86,["117"] = 87,["118"] = 87,["121"] = 89,["122"] = 81,["123"] = 92,["124"] = 93,["125"] = 94,["126"] = 95,["127"] = 96,["128"] = 96,["129"] = 96,["131"] = 96,["133"] = 96,["134"] = 97,["135"] = 97,["136"] = 97,["138"] = 97,["140"] = 97,["141"] = 98,["142"] = 92,["143"] = 101,["144"] = 102,["145"] = 102,["146"] = 102,["147"] = 102,["148"] = 101,["149"] = 105,["150"] = 106,["151"] = 107,["152"] = 105,["153"] = 110,["154"] = 111,["155"] = 112,["156"] = 110,["157"] = 116,["158"] = 117,["159"] = 118,["160"] = 118,["161"] = 118,["162"] = 117,["163"] = 119,["164"] = 119,["165"] = 119,["166"] = 117,["167"] = 120,["168"] = 120,["169"] = 120,["170"] = 117,["171"] = 121,["172"] = 121,["173"] = 121,["174"] = 117,["175"] = 122,["176"] = 122,["177"] = 122,["178"] = 117,["179"] = 123,["180"] = 123,["181"] = 123,["182"] = 117,["183"] = 124,["184"] = 124,["185"] = 124,["186"] = 117,["187"] = 125,["188"] = 125,["189"] = 125,["190"] = 117,["191"] = 117,["192"] = 116,["193"] = 129,["194"] = 130,["195"] = 131,["196"] = 132,["197"] = 132,["198"] = 132,["199"] = 133,["200"] = 134,["202"] = 136,["203"] = 129,["204"] = 139,["205"] = 140,["206"] = 140,["208"] = 141,["209"] = 142,["210"] = 143,["212"] = 144,["213"] = 144,["214"] = 144,["215"] = 144,["216"] = 144,["217"] = 144,["218"] = 144,["221"] = 145,["222"] = 145,["223"] = 145,["225"] = 145,["227"] = 145,["228"] = 139});
local ____exports = {}
local ____game = require("play.game")
local clock = ____game.clock
local entityIds = ____game.entityIds
local ____factory = require("play.factory")
local cells = ____factory.cells
local ____plants = require("play.plants")
local stages = ____plants.stages
local Stride = 4
local Hash = __TS__Class()
Hash.name = "Hash"
function Hash.prototype.____constructor(self)
    self.value = 7
    self.count = 0
end
function Hash.prototype.add(self, n)
    self.value = (self.value * 31 + math.floor(n) % 1000003) % 2147483647
    self.count = self.count + 1
end
function Hash.prototype.text(self, what)
    return (((tostring(self.count) .. " ") .. what) .. ", hash ") .. tostring(self.value)
end
local function sampleMap(map, take)
    local hash = __TS__New(Hash)
    do
        local y = 0
        while y < map.height do
            do
                local x = 0
                while x < map.width do
                    take(
                        map:getAtIndex(y * map.width + x),
                        hash
                    )
                    x = x + Stride
                end
            end
            y = y + Stride
        end
    end
    return hash
end
local function tiles(game)
    local function take(tile, hash)
        hash:add(tile.id)
        hash:add(tile.quantity)
    end
    local map = game.terrain.world.map
    return (sampleMap(map.ground, take):text("ground cells") .. "; ") .. sampleMap(map.backwall, take):text("backwall cells")
end
local function foliage(game)
    local function take(tile, hash)
        hash:add(tile.foliage)
    end
    return sampleMap(game.terrain.world.map.ground, take):text("ground cells")
end
local function entities(game)
    local hash = __TS__New(Hash)
    local missing = 0
    for ____, id in ipairs(entityIds(game)) do
        do
            local entity = EntityManager.get(id)
            if not entity then
                missing = missing + 1
                goto __continue15
            end
            local transform = entity.transform
            if transform then
                hash:add(transform.position.x * 100)
                hash:add(transform.position.y * 100)
            end
            for ____, kind in ipairs({
                "render",
                "physics",
                "spawner",
                "plant",
                "inventory",
                "behavior"
            }) do
                hash:add(entity[kind] and 1 or 0)
            end
        end
        ::__continue15::
    end
    return ((hash:text("values of the entities kept") .. ", ") .. tostring(missing)) .. " gone"
end
local function inventories(game)
    local washer = EntityManager.get(game.factory.washerId)
    if not washer then
        return "no washer"
    end
    local storage = washer.inventory:get("storage")
    local hash = __TS__New(Hash)
    do
        local slot = 1
        while slot <= storage.size do
            hash:add(storage.items[slot].entityID)
            hash:add(storage.items[slot].quantity)
            slot = slot + 1
        end
    end
    local ore = washer.inventory:quantity(Prefab.getID("material.ore"))
    local iron = washer.inventory:quantity(Prefab.getID("material.iron_ore"))
    return (((("washer holds " .. tostring(ore)) .. " ore and ") .. tostring(iron)) .. " iron ore; ") .. hash:text("slot values")
end
local function items(game)
    local carried = cells(game.factory)
    local hash = __TS__New(Hash)
    local count = 0
    for ____, item in ipairs(carried) do
        hash:add(item)
        if item ~= 0 then
            count = count + 1
        end
    end
    return (tostring(count) .. " items on the line; ") .. hash:text("cells")
end
local function fluids(game)
    local factory = game.factory
    local washer = EntityManager.get(factory.washerId)
    local pump = EntityManager.get(factory.pumpId)
    local ____washer_0
    if washer then
        ____washer_0 = washer.fluidSink.inputs[1].quantity
    else
        ____washer_0 = -1
    end
    local water = ____washer_0
    local ____pump_1
    if pump then
        ____pump_1 = pump.fluidSource.quantity
    else
        ____pump_1 = -1
    end
    local pumped = ____pump_1
    return (("washer holds " .. tostring(water)) .. " water, the pump ") .. tostring(pumped)
end
local function plants(game)
    return (("sprouts at stages " .. table.concat(
        stages(game.garden),
        " "
    )) .. "; foliage: ") .. foliage(game)
end
local function time(game)
    local c = clock(game)
    return (((("day " .. tostring(c:getDay())) .. ", ") .. tostring(c:getHour())) .. ":") .. tostring(c:getMinute())
end
local function state(game)
    local f = game.factory
    return (((((((("seed " .. tostring(game.terrain.seed)) .. ", ") .. tostring(f.steps)) .. " factory steps, ") .. tostring(f.washed)) .. " washed, ") .. tostring(f.washing)) .. " into a wash, ") .. "player travelled " .. tostring(game.player.travelled)
end
function ____exports.take(game)
    return {
        {
            "world",
            tiles(game)
        },
        {
            "entities",
            entities(game)
        },
        {
            "inventories",
            inventories(game)
        },
        {
            "transport items",
            items(game)
        },
        {
            "fluids",
            fluids(game)
        },
        {
            "plants",
            plants(game)
        },
        {
            "clock",
            time(game)
        },
        {
            "game state",
            state(game)
        }
    }
end
function ____exports.save(path, checks)
    local out = WriteStream.new()
    out:uint16(#checks)
    for ____, ____value in ipairs(checks) do
        local what = ____value[1]
        local value = ____value[2]
        out:string(what)
        out:string(value)
    end
    return file.save(path, out) ~= false
end
function ____exports.load(path)
    if not file.exists(path) then
        return nil
    end
    local input = file.load(path)
    local checks = {}
    local count = input:uint16()
    do
        local i = 0
        while i < count do
            checks[#checks + 1] = {
                input:string(),
                input:string()
            }
            i = i + 1
        end
    end
    local ____input_failed_result_2
    if input:failed() then
        ____input_failed_result_2 = nil
    else
        ____input_failed_result_2 = checks
    end
    return ____input_failed_result_2
end
return ____exports

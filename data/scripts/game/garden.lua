local ____lualib = require("lualib_bundle")
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["5"] = 17,["6"] = 18,["7"] = 19,["8"] = 20,["9"] = 21,["10"] = 22,["11"] = 24,["12"] = 26,["13"] = 27,["14"] = 26,["15"] = 30,["17"] = 31,["18"] = 31,["20"] = 32,["21"] = 32,["22"] = 32,["23"] = 32,["24"] = 32,["25"] = 32,["26"] = 32,["27"] = 32,["28"] = 32,["31"] = 31,["34"] = 30,["35"] = 37,["36"] = 38,["37"] = 39,["38"] = 40,["40"] = 41,["41"] = 41,["43"] = 42,["44"] = 42,["45"] = 43,["46"] = 44,["47"] = 45,["48"] = 46,["49"] = 46,["51"] = 47,["52"] = 48,["54"] = 42,["57"] = 41,["60"] = 52,["61"] = 37,["62"] = 55,["63"] = 56,["64"] = 57,["65"] = 55,["66"] = 60,["67"] = 61,["68"] = 62,["69"] = 63,["70"] = 63,["71"] = 63,["72"] = 63,["73"] = 63,["74"] = 62,["75"] = 62,["76"] = 62,["77"] = 62,["78"] = 62,["79"] = 62,["80"] = 69,["81"] = 70,["82"] = 70,["83"] = 70,["84"] = 70,["85"] = 70,["86"] = 70,["87"] = 70,["88"] = 70,["89"] = 71,["90"] = 71,["91"] = 71,["92"] = 71,["93"] = 71,["94"] = 71,["95"] = 71,["96"] = 71,["97"] = 72,["98"] = 72,["99"] = 72,["100"] = 72,["101"] = 72,["102"] = 72,["103"] = 72,["104"] = 72,["105"] = 73,["106"] = 75,["107"] = 76,["108"] = 78,["109"] = 78,["110"] = 78,["111"] = 78,["112"] = 79,["113"] = 79,["114"] = 79,["115"] = 79,["116"] = 79,["117"] = 80,["118"] = 80,["119"] = 80,["120"] = 80,["121"] = 82,["122"] = 83,["123"] = 84,["124"] = 83,["125"] = 86,["126"] = 60,["127"] = 89,["128"] = 90,["129"] = 91,["130"] = 89});
local ____exports = {}
local Width = 64
local Height = 32
local Terrace = 20
local Trench = 43
local Plateau = 24
local Ledge = 6
local Pace = 3000
local function at(x, y)
    return TileVector.new(x, y)
end
local function fill(map, tile, x0, x1, y0, y1)
    do
        local y = y0
        while y <= y1 do
            do
                local x = x0
                while x <= x1 do
                    map:setFast(
                        at(x, y),
                        tile,
                        0,
                        1
                    )
                    x = x + 1
                end
            end
            y = y + 1
        end
    end
end
function ____exports.census(garden)
    local moss = 0
    local terrace = 0
    local vine = 0
    do
        local y = 0
        while y < Height do
            do
                local x = 0
                while x < Width do
                    local foliage = garden.ground:get(at(x, y)).foliage
                    if foliage == garden.mossTile then
                        moss = moss + 1
                        if x < Trench then
                            terrace = terrace + 1
                        end
                    elseif foliage == garden.vineTile then
                        vine = vine + 1
                    end
                    x = x + 1
                end
            end
            y = y + 1
        end
    end
    return moss, terrace, vine
end
function ____exports.describe(garden)
    local moss, terrace, vine = ____exports.census(garden)
    return ((((("moss on " .. tostring(moss)) .. " cells (") .. tostring(terrace)) .. " spread to the terrace), vine on ") .. tostring(vine)) .. " cells"
end
function ____exports.start()
    local soil = Prefab.get("garden.soil").tile.id
    local garden = {
        ground = TileMap.new(
            TileVector.new(Width, Height),
            1,
            2,
            3
        ),
        foliage = nil,
        mossTile = FoliageData.get(Prefab.get("garden.moss").foliage.id).tileID,
        vineTile = FoliageData.get(Prefab.get("garden.vine").foliage.id).tileID,
        clock = WorldTime.new()
    }
    garden.ground:initialize()
    fill(
        garden.ground,
        soil,
        0,
        Trench - 1,
        Terrace,
        Height - 1
    )
    fill(
        garden.ground,
        soil,
        Trench + 1,
        Width - 1,
        Plateau,
        Height - 1
    )
    fill(
        garden.ground,
        soil,
        10,
        20,
        Ledge,
        Ledge + 1
    )
    TileMapManager.add(garden.ground)
    garden.foliage = FoliageHandler.new(garden.ground, nil)
    garden.foliage:setGenerator(Generator.new(2024))
    garden.ground:setFoliage(
        at(56, Plateau),
        garden.mossTile
    )
    garden.ground:set(
        at(15, Ledge + 2),
        garden.vineTile,
        1
    )
    garden.ground:setFoliage(
        at(15, Ledge + 2),
        garden.vineTile
    )
    garden.clock:setPace(Pace)
    garden.clock.onDayChange:listen(function(_, day)
        log.info((("Garden: day " .. tostring(day)) .. " dawns; ") .. ____exports.describe(garden))
    end)
    return garden
end
function ____exports.update(garden, time)
    garden.clock:update(time)
    garden.foliage:update(time)
end
return ____exports

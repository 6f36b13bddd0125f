local ____lualib = require("lualib_bundle")
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["5"] = 10,["6"] = 11,["8"] = 12,["9"] = 12,["10"] = 12,["11"] = 12,["14"] = 13,["15"] = 10,["16"] = 17,["17"] = 18,["18"] = 18,["20"] = 19,["21"] = 20,["22"] = 21,["23"] = 23,["24"] = 23,["25"] = 23,["26"] = 23,["27"] = 23,["28"] = 21,["29"] = 26,["30"] = 17});
local ____exports = {}
local function names(levels)
    local out = {}
    do
        local i = 0
        while i < #levels do
            out[#out + 1] = levels[i + 1].identifier
            i = i + 1
        end
    end
    return table.concat(out, ", ")
end
function ____exports.report()
    if #pois.getWorlds() == 0 then
        return false
    end
    local camp = pois.getPOI(10)
    local nearest = camp.relationships[1]
    log.info(((((("Places: " .. tostring(#pois.getWorld(0).levels)) .. " levels; NPC places: ") .. names(pois.queryPOIs(POIQuery.new(PointOfInterestType.Npc)))) .. "; underground: " .. names(pois.queryPOIs(POIQuery.new(
        0,
        64,
        0,
        "",
        false
    )))) .. "; on the surface: " .. names(pois.queryPOIs(POIQuery.new(true)))) .. (((((("; " .. tostring(camp.identifier)) .. " lies ") .. tostring(nearest.distance.min)) .. " to ") .. tostring(nearest.distance.max)) .. " from a ") .. nearest.name)
    return true
end
return ____exports

local ____lualib = require("lualib_bundle")
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["5"] = 2,["6"] = 9,["7"] = 10,["8"] = 10,["9"] = 10,["10"] = 10,["11"] = 9,["12"] = 14,["14"] = 15,["15"] = 15,["16"] = 16,["17"] = 16,["18"] = 16,["19"] = 16,["20"] = 17,["21"] = 17,["22"] = 18,["23"] = 15,["26"] = 14,["27"] = 23,["28"] = 24,["30"] = 25,["31"] = 26,["32"] = 26,["34"] = 27,["35"] = 27,["36"] = 28,["40"] = 23,["41"] = 32,["42"] = 33,["43"] = 32,["44"] = 37,["45"] = 38,["46"] = 39,["47"] = 40,["48"] = 41,["49"] = 41,["50"] = 41,["52"] = 41,["54"] = 41,["56"] = 43,["57"] = 37});
local ____exports = {}
local Count = 3
function ____exports.create()
    return {
        system = PlantSystem.new(),
        ids = {}
    }
end
function ____exports.plant(garden, at)
    do
        local i = 0
        while i < Count do
            local sprout = EntityManager.create(
                "garden.sprout",
                Vector.new(at.x + i * 16, at.y)
            )
            local ____garden_ids_0 = garden.ids
            ____garden_ids_0[#____garden_ids_0 + 1] = sprout.id
            garden.system:add(sprout)
            i = i + 1
        end
    end
end
function ____exports.adopt(garden, ids)
    for ____, id in ipairs(ids) do
        do
            local sprout = EntityManager.get(id)
            if not sprout then
                goto __continue7
            end
            local ____garden_ids_1 = garden.ids
            ____garden_ids_1[#____garden_ids_1 + 1] = id
            garden.system:add(sprout)
        end
        ::__continue7::
    end
end
function ____exports.update(garden, time)
    garden.system:update(time)
end
function ____exports.stages(garden)
    local out = {}
    for ____, id in ipairs(garden.ids) do
        local sprout = EntityManager.get(id)
        local ____sprout_2
        if sprout then
            ____sprout_2 = sprout:getPlant().stageIndex
        else
            ____sprout_2 = -1
        end
        out[#out + 1] = ____sprout_2
    end
    return out
end
return ____exports

local ____lualib = require("lualib_bundle")
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["5"] = 6,["6"] = 7,["7"] = 8,["8"] = 8,["10"] = 9,["11"] = 10,["12"] = 10,["13"] = 10,["14"] = 10,["15"] = 11,["16"] = 11,["17"] = 12,["18"] = 6,["19"] = 15,["20"] = 16,["21"] = 16,["22"] = 16,["23"] = 19,["24"] = 20,["25"] = 20,["26"] = 20,["27"] = 20,["28"] = 20,["29"] = 20,["30"] = 16,["31"] = 22,["32"] = 23,["33"] = 16,["34"] = 16,["35"] = 28,["36"] = 28,["37"] = 28,["39"] = 28,["40"] = 29,["41"] = 30,["42"] = 30,["43"] = 29,["44"] = 15});
local ____exports = {}
local function place(self, prototype, x, y)
    local key = y * 65536 + x
    if architect.taken[key] then
        return nil
    end
    architect.taken[key] = true
    local entity = EntityManager.create(
        prototype,
        Vector.new(x * 16, y * 16)
    )
    local ____architect_placed_0 = architect.placed
    ____architect_placed_0[#____architect_placed_0 + 1] = entity.id
    return entity
end
function ____exports.install()
    architect = {
        placed = {},
        taken = {},
        calculateCreatePlacement = function(self, worldId, prototype, position, count)
            return place(
                nil,
                prototype,
                math.floor(position.x / 16),
                math.floor(position.y / 16)
            )
        end,
        forcePlacement = function(self, world, prototype, cell, count)
            return place(nil, prototype, cell.x, cell.y)
        end
    }
    local ____G_1, ____World_2 = _G, "World"
    if ____G_1[____World_2] == nil then
        ____G_1[____World_2] = {}
    end
    local world = _G.World
    world.move = function(self, entity, worldId)
        local ____architect_placed_4 = architect.placed
        ____architect_placed_4[#____architect_placed_4 + 1] = entity.id
    end
end
return ____exports

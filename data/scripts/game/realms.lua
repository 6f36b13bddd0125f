local ____lualib = require("lualib_bundle")
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["5"] = 22,["6"] = 22,["7"] = 22,["9"] = 22,["10"] = 24,["11"] = 25,["12"] = 24,["13"] = 29,["14"] = 30,["15"] = 31,["16"] = 31,["18"] = 29,["19"] = 34,["20"] = 35,["21"] = 34,["22"] = 38});
local ____exports = {}
local ____G_0, ____World_1 = _G, "World"
if ____G_0[____World_1] == nil then
    ____G_0[____World_1] = {realms = {}}
end
local World = _G.World
World.get = function(self, realm)
    return self.realms[realm]
end
World.move = function(self, entity, realm)
    local world = self.realms[realm]
    if world and world.physics and entity:getPhysics() then
        world.physics:add(entity)
    end
end
World.set = function(self, realm, world)
    self.realms[realm] = world
end
____exports.default = World
return ____exports

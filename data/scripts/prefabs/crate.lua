local ____lualib = require("lualib_bundle")
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["5"] = 2,["6"] = 3,["7"] = 4,["8"] = 5,["9"] = 6,["10"] = 6,["11"] = 6,["12"] = 6,["13"] = 6,["14"] = 6,["15"] = 6,["16"] = 6,["17"] = 6,["18"] = 6});
local ____exports = {}
local crate = Prefab.getCurrent()
crate:addTransform()
crate:addRender("gem_0", {layer = 2})
crate:getRender().bounds = Rect.new(0, 0, 12, 12)
crate:addPhysics({
    body = Rect.new(0, 0, 12, 12),
    type = 2,
    layer = PhysicsLayers.ITEM,
    filter = PhysicsLayers.GROUND,
    restitution = 0.4,
    allowSleep = true,
    awake = true,
    enabled = true
})
return ____exports

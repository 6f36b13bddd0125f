local ____lualib = require("lualib_bundle")
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["5"] = 3,["6"] = 4,["7"] = 5,["8"] = 6,["9"] = 6,["10"] = 6,["11"] = 6,["12"] = 6});
local ____exports = {}
local lamp = Prefab.getCurrent()
lamp:addTransform()
lamp:addRender("flame", {layer = 1})
lamp:addLight({
    intensity = 140,
    color = Color.new(255, 190, 110, 255),
    needsExploration = false
})
return ____exports

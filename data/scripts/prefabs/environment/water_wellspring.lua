local ____lualib = require("lualib_bundle")
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["5"] = 2,["6"] = 3,["7"] = 4,["8"] = 5});
local ____exports = {}
local wellspring = Prefab.getCurrent()
wellspring:addTransform()
wellspring:addRender("gem_1", {layer = 2})
wellspring:addWellspring({type = FluidType.Water})
return ____exports

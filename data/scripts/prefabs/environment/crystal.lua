local ____lualib = require("lualib_bundle")
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["5"] = 2,["6"] = 3,["7"] = 4});
local ____exports = {}
local crystal = Prefab.getCurrent()
crystal:addTransform()
crystal:addRender("gem_0", {layer = 2})
return ____exports

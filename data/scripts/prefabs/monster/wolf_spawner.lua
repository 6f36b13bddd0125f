local ____lualib = require("lualib_bundle")
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["5"] = 2,["6"] = 3,["7"] = 4});
local ____exports = {}
local den = Prefab.getCurrent()
den:addTransform()
den:addRender("flame", {layer = 2})
return ____exports

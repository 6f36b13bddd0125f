local ____lualib = require("lualib_bundle")
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["5"] = 3,["6"] = 4,["7"] = 5,["8"] = 6});
local ____exports = {}
local flame = Prefab.getCurrent()
flame:addTransform()
flame:addRender("flame", {layer = 2})
flame:addAnimation({})
return ____exports

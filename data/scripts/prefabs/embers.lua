local ____lualib = require("lualib_bundle")
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["5"] = 3,["6"] = 4,["7"] = 5,["8"] = 6});
local ____exports = {}
local embers = Prefab.getCurrent()
embers:addTransform()
embers:addRender("flame", {layer = 1})
embers:addParticle("embers")
return ____exports

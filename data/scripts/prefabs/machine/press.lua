local ____lualib = require("lualib_bundle")
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["5"] = 3,["6"] = 4,["7"] = 5,["8"] = 6,["9"] = 7,["10"] = 8});
local ____exports = {}
local press = Prefab.getCurrent()
press:addTransform()
press:addRender("press", {layer = 2})
press:addConsumer({idlePower = 2, activePower = 12})
press:addFabricator({recipe = "plank", site = CraftSite.Assembler})
press:addOverlay()
return ____exports

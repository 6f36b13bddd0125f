local ____lualib = require("lualib_bundle")
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["5"] = 2,["6"] = 3,["7"] = 4});
local ____exports = {}
local pipe = Prefab.getCurrent()
pipe:addRender("pipe")
pipe:addTransport({type = TransportTileType.Pipe, speed = 10})
return ____exports

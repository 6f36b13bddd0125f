local ____lualib = require("lualib_bundle")
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["5"] = 2});
local ____exports = {}
Prefab.getCurrent():addFluidSink({inputs = {FluidIO.new(FluidType.Water, TileDirection.Left, 200)}})
return ____exports

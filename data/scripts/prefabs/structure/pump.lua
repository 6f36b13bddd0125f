local ____lualib = require("lualib_bundle")
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["5"] = 3});
local ____exports = {}
Prefab.getCurrent():addFluidSource({outputs = {FluidIO.new(FluidType.Water, TileDirection.Right, 100)}})
return ____exports

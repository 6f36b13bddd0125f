local ____lualib = require("lualib_bundle")
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["5"] = 3,["6"] = 4,["7"] = 5,["8"] = 5,["9"] = 5,["10"] = 5,["11"] = 5,["12"] = 5,["13"] = 5});
local ____exports = {}
local soil = Prefab.getCurrent()
soil:addRender("tile_stone")
soil:addTile({
    tags = {"soil"},
    autotiling = AutotilingType.NEVER,
    frameSize = PixelVector.new(16, 16),
    isSlopeable = false,
    opacity = 40
})
return ____exports

local ____lualib = require("lualib_bundle")
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["5"] = 3,["6"] = 4,["7"] = 5,["8"] = 6,["9"] = 6,["10"] = 6,["11"] = 6,["12"] = 6,["13"] = 6,["14"] = 6});
local ____exports = {}
local stone = Prefab.getCurrent()
stone:addItem({stack = 20, categories = {"material"}})
stone:addRender("tile_stone")
stone:addTile({
    autotiling = AutotilingType.NEVER,
    frameSize = PixelVector.new(16, 16),
    isSlopeable = false,
    opacity = 40,
    friction = 0.8
})
return ____exports

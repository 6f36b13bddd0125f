local ____lualib = require("lualib_bundle")
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["5"] = 3,["6"] = 4,["7"] = 5,["8"] = 5,["9"] = 5,["10"] = 5,["11"] = 5,["12"] = 6,["13"] = 6,["14"] = 6,["15"] = 6,["16"] = 6,["17"] = 6,["18"] = 6,["19"] = 6});
local ____exports = {}
local moss = Prefab.getCurrent()
moss:addRender("tile_moss")
moss:addTile({
    autotiling = AutotilingType.NEVER,
    frameSize = PixelVector.new(16, 16),
    isSlopeable = false
})
moss:addFoliage({
    type = FoliageType.Overlay,
    priority = FoliagePriority.Low,
    timeRange = IntRange.new(60000, 240000),
    growthAltitude = IntRange.new(0, 4096),
    growChance = 40,
    compatibilities = {Prefab.getID("tile.soil")}
})
return ____exports

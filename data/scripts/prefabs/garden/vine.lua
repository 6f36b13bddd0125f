local ____lualib = require("lualib_bundle")
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["5"] = 2,["6"] = 4,["7"] = 5,["8"] = 5,["9"] = 5,["10"] = 5,["11"] = 5,["12"] = 6,["13"] = 6,["14"] = 6,["15"] = 6,["16"] = 6,["17"] = 6,["18"] = 6,["19"] = 6,["20"] = 6});
local ____exports = {}
local foliage = Prefab.getCurrent()
foliage:addRender("tile_moss")
foliage:addTile({
    autotiling = AutotilingType.NEVER,
    frameSize = PixelVector.new(16, 16),
    isSlopeable = false
})
foliage:addFoliage({
    growthType = GrowthType.Vine,
    timeRange = IntRange.new(32, 96),
    growthAltitude = IntRange.new(0, 64),
    growChance = 80,
    growthDirection = Direction.Bottom,
    supportDirection = Direction.Top,
    compatibilities = {Prefab.getID("garden.soil")}
})
return ____exports

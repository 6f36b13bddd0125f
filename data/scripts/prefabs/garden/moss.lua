local ____lualib = require("lualib_bundle")
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["5"] = 3,["6"] = 5,["7"] = 6,["8"] = 6,["9"] = 6,["10"] = 6,["11"] = 6,["12"] = 7,["13"] = 7,["14"] = 7,["15"] = 7,["16"] = 7,["17"] = 7,["18"] = 7,["19"] = 7,["20"] = 7,["21"] = 7,["22"] = 7});
local ____exports = {}
local foliage = Prefab.getCurrent()
foliage:addRender("tile_moss")
foliage:addTile({
    autotiling = AutotilingType.NEVER,
    frameSize = PixelVector.new(16, 16),
    isSlopeable = false
})
foliage:addFoliage({
    type = FoliageType.Overlay,
    priority = FoliagePriority.Low,
    timeRange = IntRange.new(16, 64),
    growthAltitude = IntRange.new(0, 64),
    growChance = 60,
    compatibilities = {Prefab.getID("garden.soil")},
    spreadChance = 40,
    spreadRange = TileVector.new(12, 6),
    spreadTimeRange = IntRange.new(50, 150)
})
return ____exports

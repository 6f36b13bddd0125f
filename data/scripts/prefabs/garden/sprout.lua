local ____lualib = require("lualib_bundle")
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["5"] = 3,["6"] = 4,["7"] = 5,["8"] = 6,["9"] = 7,["10"] = 8,["11"] = 8,["12"] = 8,["13"] = 8,["14"] = 8,["15"] = 8,["16"] = 7,["17"] = 9,["18"] = 9,["19"] = 9,["20"] = 9,["21"] = 9,["22"] = 9,["23"] = 7,["24"] = 7,["25"] = 6,["26"] = 6,["27"] = 6,["28"] = 6});
local ____exports = {}
local sprout = Prefab.getCurrent()
sprout:addTransform()
sprout:addRender("sprout_seed", {layer = 2})
sprout:addPlant({
    stages = {
        PlantStageTimer.new(
            "sprout_seed",
            IntRange.new(300, 500),
            1,
            0,
            {}
        ),
        PlantStageTimer.new(
            "sprout_shoot",
            IntRange.new(300, 500),
            2,
            0,
            {}
        ),
        PlantStage.new("sprout_bloom", -1, 0, {{type = PlantHarvestTypes.Manual, loot = "seed", stage = 1}})
    },
    area = Vector.new(1, 1),
    dropPosition = Vector.new(0, -8)
})
return ____exports

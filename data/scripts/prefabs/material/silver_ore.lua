local ____lualib = require("lualib_bundle")
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["5"] = 2,["6"] = 3,["7"] = 4,["8"] = 5,["9"] = 5,["10"] = 5,["11"] = 5,["12"] = 5,["13"] = 5});
local ____exports = {}
local ore = Prefab.getCurrent()
ore:addItem({stack = 50, categories = {"material"}})
ore:addRender("ore")
ore:addTile({
    autotiling = AutotilingType.NEVER,
    frameSize = PixelVector.new(16, 16),
    isSlopeable = false,
    opacity = 40
})
return ____exports

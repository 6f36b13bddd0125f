local ____lualib = require("lualib_bundle")
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["5"] = 3,["6"] = 4,["7"] = 5,["8"] = 6,["9"] = 7,["10"] = 9,["11"] = 9,["12"] = 9,["13"] = 9,["14"] = 9});
local ____exports = {}
local wisp = Prefab.getCurrent()
wisp:addTransform({position = Vector.new(64, 64)})
wisp:addRender("wisp", {layer = 1})
wisp:addAnimation({start = "float", loop = true})
wisp:addAttachment()
wisp:addLight({
    intensity = 180,
    color = Color.new(170, 210, 255, 255),
    needsExploration = false
})
return ____exports

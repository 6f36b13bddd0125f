local ____lualib = require("lualib_bundle")
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["5"] = 2,["6"] = 4,["7"] = 5,["8"] = 6,["9"] = 7,["10"] = 8,["11"] = 9,["12"] = 9,["13"] = 9,["14"] = 9,["15"] = 9,["16"] = 9,["17"] = 9,["18"] = 9,["19"] = 9,["20"] = 18,["21"] = 19,["22"] = 20});
local ____exports = {}
local patrol = require("game.patrol")
local prowler = Prefab.getCurrent()
prowler:addTransform()
prowler:addRender("gem_1", {layer = 2})
prowler:getRender().bounds = Rect.new(0, 0, 12, 12)
prowler:addAnimation({})
prowler:addPhysics({
    body = Rect.new(0, 0, 12, 12),
    type = 2,
    layer = PhysicsLayers.MONSTER,
    filter = PhysicsLayers.GROUND,
    restitution = 0,
    awake = true,
    enabled = true
})
prowler:addStats({stats = {HP = Stat.new(8, 0, 8)}})
prowler:addBehavior({tree = patrol.prowlerTree()})
prowler:addLocation({realm = patrol.Realm})
return ____exports

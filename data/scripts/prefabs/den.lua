local ____lualib = require("lualib_bundle")
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["5"] = 2,["6"] = 4,["7"] = 5,["8"] = 6,["9"] = 7,["10"] = 8});
local ____exports = {}
local patrol = require("game.patrol")
local den = Prefab.getCurrent()
den:addTransform()
den:addRender("gem_2", {layer = 2})
den:addSpawner({total = 3, frequency = 1000, monster = "prowler", sfx = ""})
den:addLocation({realm = patrol.Realm})
return ____exports

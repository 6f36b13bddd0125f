local ____lualib = require("lualib_bundle")
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["5"] = 2,["6"] = 4,["7"] = 5,["8"] = 6,["9"] = 7,["10"] = 7,["11"] = 7,["12"] = 7,["13"] = 8});
local ____exports = {}
local creatures = require("game.creatures")
local wolf = Prefab.getCurrent()
wolf:addStats({stats = {HP = Stat.new(20, 0, 20)}})
wolf:addEnmity()
wolf:addCombat({
    team = CombatTeam.Monster,
    healthbarOffset = Vector.new(8, 16)
})
wolf:addBehavior({tree = creatures.wolfTree()})
return ____exports

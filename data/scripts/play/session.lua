local ____lualib = require("lualib_bundle")
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["6"] = 6,["7"] = 7,["8"] = 6,["10"] = 11,["11"] = 12,["12"] = 11,["14"] = 16,["15"] = 17,["16"] = 16});
local ____exports = {}
--- Switches to the game scene, which generates a new world from `seed`.
function ____exports.newGame(seed)
    log.info("Session: new world " .. tostring(seed))
end
--- Switches to the game scene, which loads the saved game.
function ____exports.loadGame()
    log.info("Session: load")
end
--- Whether there is a saved game to load.
function ____exports.hasSavedGame()
    return false
end
return ____exports

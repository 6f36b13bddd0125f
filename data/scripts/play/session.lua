local ____lualib = require("lualib_bundle")
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["5"] = 3,["6"] = 4,["7"] = 5,["8"] = 13,["9"] = 14,["10"] = 15,["11"] = 13,["12"] = 18,["13"] = 19,["14"] = 20,["15"] = 18,["16"] = 23,["17"] = 24,["18"] = 23});
local ____exports = {}
____exports.PlayScene = "scenes.play"
____exports.SaveFile = "saves/game.sav"
____exports.StartMenuScene = "scenes.splash"
function ____exports.newGame(seed)
    local start = {seed = seed}
    SceneManager.load(____exports.PlayScene, start)
end
function ____exports.loadGame()
    local start = {load = true}
    SceneManager.load(____exports.PlayScene, start)
end
function ____exports.hasSavedGame()
    return file.exists(____exports.SaveFile) == true
end
return ____exports

local ____lualib = require("lualib_bundle")
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["5"] = 3,["6"] = 4,["7"] = 5,["8"] = 6,["9"] = 7,["10"] = 8,["11"] = 9,["12"] = 10,["13"] = 12});
local ____exports = {}
local english = Localization.new("English", "en")
english:add("splash.lanterns", "Splash: {} lanterns saved and loaded", "splash")
english:add("menu.title", "Gloamwick", "menu")
english:add("menu.welcome", "Welcome to Gloamwick", "menu")
english:add("menu.seed", "World seed", "menu")
english:add("menu.newWorld", "New world", "menu")
english:add("menu.loadGame", "Load game", "menu")
english:add("menu.quit", "Quit", "menu")
____exports.locale = english
return ____exports

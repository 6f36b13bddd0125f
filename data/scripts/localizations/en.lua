local ____lualib = require("lualib_bundle")
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["5"] = 3,["6"] = 4,["7"] = 5,["8"] = 6,["9"] = 7,["10"] = 8,["11"] = 9,["12"] = 10,["13"] = 11,["14"] = 12,["15"] = 13,["16"] = 14,["17"] = 15,["18"] = 16,["19"] = 17,["20"] = 18,["21"] = 19,["22"] = 20,["23"] = 21,["24"] = 22,["25"] = 23,["26"] = 24,["27"] = 25,["28"] = 27});
local ____exports = {}
local english = Localization.new("English", "en")
english:add("splash.lanterns", "Splash: {} lanterns saved and loaded", "splash")
english:add("menu.title", "Gloamwick", "menu")
english:add("menu.welcome", "Welcome to Gloamwick", "menu")
english:add("menu.seed", "World seed", "menu")
english:add("menu.newWorld", "New world", "menu")
english:add("menu.loadGame", "Load game", "menu")
english:add("menu.quit", "Quit", "menu")
english:add("play.generating", "Play: generating a new world from seed {}", "play")
english:add("play.progress", "Generating the world: {} %", "play")
english:add("play.generationFailed", "Play: the world generation failed: {}", "play")
english:add("play.built", "Play: the world of seed {} is ready, the camp at ({}, {})", "play")
english:add("play.moved", "Play: the player moved to ({}, {})", "play")
english:add("play.washed", "Play: the washer washed its first ore", "play")
english:add("play.menu", "Gloamwick", "play")
english:add("play.save", "Save game", "play")
english:add("play.load", "Load game", "play")
english:add("play.quit", "Quit to the start menu", "play")
english:add("play.saved", "Play: the game is saved", "play")
english:add("play.saveFailed", "Play: the game could not be saved", "play")
english:add("play.loaded", "Play: the game of seed {} is loaded", "play")
english:add("play.loadFailed", "Play: the saved game cannot be loaded: {}", "play")
english:add("play.ended", "Play: the game ends after {} frames", "play")
____exports.locale = english
return ____exports

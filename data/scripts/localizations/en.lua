local ____lualib = require("lualib_bundle")
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["5"] = 3,["6"] = 4,["7"] = 5,["8"] = 6,["9"] = 7,["10"] = 9});
local ____exports = {}
local english = Localization.new("English", "en")
english:add("splash.lanterns", "Splash: {} lanterns saved and loaded", "splash")
english:add("screens.welcome", "Welcome to Gloamwick", "screens")
english:add("screens.name", "Your name", "screens")
english:add("screens.ok", "OK", "screens")
____exports.locale = english
return ____exports

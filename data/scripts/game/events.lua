local ____lualib = require("lualib_bundle")
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["5"] = 3,["6"] = 3,["7"] = 3,["8"] = 3,["9"] = 3,["10"] = 3,["11"] = 7,["12"] = 9,["13"] = 3,["14"] = 3,["16"] = 3,["17"] = 14});
local ____exports = {}
local ____GameEvents_0 = GameEvents
if ____GameEvents_0 == nil then
    ____GameEvents_0 = {
        updateStart = EventUpdate.new(),
        update = EventUpdate.new(),
        updateFixed = EventUpdate.new(),
        resolutionResize = {invoke = function(self, size)
            log.info((("Window size " .. tostring(size.x)) .. "x") .. tostring(size.y))
        end}
    }
end
GameEvents = ____GameEvents_0
____exports.default = GameEvents
return ____exports

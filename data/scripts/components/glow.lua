local ____lualib = require("lualib_bundle")
local __TS__Class = ____lualib.__TS__Class
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["6"] = 2,["7"] = 4,["8"] = 4,["9"] = 11,["10"] = 12,["11"] = 11,["12"] = 15,["13"] = 16,["14"] = 15,["15"] = 19,["16"] = 20,["17"] = 19,["18"] = 5,["19"] = 6,["20"] = 7,["21"] = 24});
local ____exports = {}
require("game.events")
local Glow = __TS__Class()
Glow.name = "Glow"
function Glow.prototype.____constructor(self, data)
    self.strength = data and data.strength or 1
end
function Glow.prototype.serialize(self, stream)
    stream:int32(self.strength)
end
function Glow.prototype.deserialize(self, stream)
    self.strength = stream:int32()
end
Glow.type = "glow"
Glow.cid = hash.hash_str32("glow")
Glow.serialization = 254
____exports.component = Glow
return ____exports

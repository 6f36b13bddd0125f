local ____lualib = require("lualib_bundle")
local __TS__Class = ____lualib.__TS__Class
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["6"] = 3,["7"] = 3,["8"] = 10,["9"] = 11,["10"] = 10,["11"] = 14,["12"] = 15,["13"] = 14,["14"] = 18,["15"] = 19,["16"] = 18,["17"] = 4,["18"] = 5,["19"] = 6,["20"] = 23});
local ____exports = {}
local Location = __TS__Class()
Location.name = "Location"
function Location.prototype.____constructor(self, data)
    self.realm = data and data.realm or 0
end
function Location.prototype.serialize(self, stream)
    stream:int32(self.realm)
end
function Location.prototype.deserialize(self, stream)
    self.realm = stream:int32()
end
Location.type = "location"
Location.cid = 200649126
Location.serialization = 254
____exports.component = Location
return ____exports

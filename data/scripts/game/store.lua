local ____lualib = require("lualib_bundle")
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["7"] = 6,["8"] = 7,["9"] = 8,["10"] = 9,["11"] = 10,["12"] = 11,["13"] = 12,["14"] = 13,["15"] = 6});
local ____exports = {}
---
-- @noSelfInFile
function ____exports.saveAndReload(path)
    local out = WriteStream.new()
    out:writeHandles()
    EntityManager.serialize(out)
    file.save(path, out)
    local back = file.load(path)
    back:readHandles()
    EntityManager.deserialize(back)
end
return ____exports

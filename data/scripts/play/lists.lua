local ____lualib = require("lualib_bundle")
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["5"] = 2,["6"] = 3,["7"] = 4,["9"] = 5,["10"] = 5,["11"] = 5,["12"] = 5,["15"] = 6,["16"] = 2});
local ____exports = {}
function ____exports.luaList(list)
    local ____table = list
    local out = {}
    do
        local i = 1
        while i <= #____table do
            out[#out + 1] = ____table[i]
            i = i + 1
        end
    end
    return out
end
return ____exports

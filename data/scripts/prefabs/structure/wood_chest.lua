local ____lualib = require("lualib_bundle")
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["5"] = 2});
local ____exports = {}
Prefab.getCurrent():addInventory({inventories = {{name = "storage", size = 8, features = InventoryFeatures.Deposit + InventoryFeatures.Withdraw}}})
return ____exports

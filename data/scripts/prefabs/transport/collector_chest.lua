local ____lualib = require("lualib_bundle")
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["5"] = 2,["6"] = 3,["7"] = 4,["8"] = 13});
local ____exports = {}
local chest = Prefab.getCurrent()
chest:addRender("ore")
chest:addInventory({inventories = {{name = "storage", size = 8, features = InventoryFeatures.Collect + InventoryFeatures.Deposit + InventoryFeatures.Withdraw}}})
chest:addCollector({range = 1})
return ____exports

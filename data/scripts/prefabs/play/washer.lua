local ____lualib = require("lualib_bundle")
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["4"] = 3,["5"] = 4,["6"] = 5,["7"] = 6,["8"] = 15,["9"] = 16,["10"] = 17});
washer = Prefab.getCurrent()
washer:addTransform()
washer:addRender("press", {layer = 2})
washer:addInventory({inventories = {{name = "storage", size = 4, features = InventoryFeatures.Collect + InventoryFeatures.Deposit + InventoryFeatures.Withdraw}}})
washer:addCollector({range = 1})
washer:addFluidSink({inputs = {FluidIO.new(FluidType.Water, TileDirection.Left, 200)}})
washer:addConsumer({idlePower = 2, activePower = 12})

local ____lualib = require("lualib_bundle")
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["5"] = 5,["6"] = 7,["7"] = 8,["8"] = 7,["9"] = 12,["10"] = 13,["12"] = 14,["13"] = 14,["14"] = 15,["15"] = 15,["17"] = 14,["20"] = 17,["21"] = 12,["22"] = 20,["23"] = 21,["24"] = 22,["25"] = 23,["26"] = 25,["27"] = 25,["28"] = 25,["29"] = 25,["30"] = 25,["31"] = 26,["32"] = 26,["33"] = 26,["34"] = 26,["35"] = 26,["36"] = 27,["37"] = 29,["38"] = 29,["39"] = 29,["40"] = 29,["41"] = 29,["42"] = 29,["43"] = 31,["44"] = 31,["45"] = 31,["46"] = 31,["47"] = 31,["48"] = 31,["49"] = 34,["50"] = 37,["51"] = 39,["52"] = 20});
local ____exports = {}
local store = require("game.store")
local function holds(id, kind)
    return EntityManager.get(id).inventory:quantity(Prefab.getID(kind))
end
local function slotOf(inventory, kind)
    local items = inventory.items
    do
        local slot = 0
        while slot < inventory.size do
            if items[slot + 1].entityID == Prefab.getID(kind) then
                return slot
            end
            slot = slot + 1
        end
    end
    return nil
end
function ____exports.run()
    local from = EntityManager.create("structure.wood_chest")
    local to = EntityManager.create("structure.wood_chest")
    local fromId, toId = from.id, to.id
    from.inventory:add(
        Item.create("material.wood", 120),
        InventoryFeatures.Deposit,
        true
    )
    from.inventory:add(
        Item.create("material.stone", 15),
        InventoryFeatures.Deposit,
        true
    )
    local storage = from.inventory:get("storage")
    storage:transfer(
        slotOf(storage, "material.wood"),
        to.inventory,
        InventoryTransferScope.Stack,
        InventoryTransferAmount.Half
    )
    storage:transfer(
        slotOf(storage, "material.stone"),
        to.inventory,
        InventoryTransferScope.Inventory,
        InventoryTransferAmount.Full
    )
    store.saveAndReload("saves/inventories.sav")
    log.info((((("Inventories: first chest " .. tostring(holds(fromId, "material.wood"))) .. " wood ") .. tostring(holds(fromId, "material.stone"))) .. " stone, ") .. ((("second chest " .. tostring(holds(toId, "material.wood"))) .. " wood ") .. tostring(holds(toId, "material.stone"))) .. " stone")
    return tostring(EntityManager.get(fromId).inventory) .. tostring(EntityManager.get(toId).inventory)
end
return ____exports

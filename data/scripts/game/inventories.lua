local ____lualib = require("lualib_bundle")
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["7"] = 5,["8"] = 6,["9"] = 5,["10"] = 10,["11"] = 11,["13"] = 12,["14"] = 12,["15"] = 13,["16"] = 13,["18"] = 12,["21"] = 15,["22"] = 10,["23"] = 18,["24"] = 19,["25"] = 20,["26"] = 21,["27"] = 23,["28"] = 23,["29"] = 23,["30"] = 23,["31"] = 23,["32"] = 24,["33"] = 24,["34"] = 24,["35"] = 24,["36"] = 24,["37"] = 25,["38"] = 27,["39"] = 27,["40"] = 27,["41"] = 27,["42"] = 27,["43"] = 27,["44"] = 29,["45"] = 29,["46"] = 29,["47"] = 29,["48"] = 29,["49"] = 29,["50"] = 32,["51"] = 33,["52"] = 34,["53"] = 35,["54"] = 36,["55"] = 37,["56"] = 38,["57"] = 41,["58"] = 43,["59"] = 18});
local ____exports = {}
---
-- @noSelfInFile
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
    local out = WriteStream.new()
    out:writeHandles()
    EntityManager.serialize(out)
    file.save("saves/inventories.sav", out)
    local back = file.load("saves/inventories.sav")
    back:readHandles()
    EntityManager.deserialize(back)
    log.info((((("Inventories: first chest " .. tostring(holds(fromId, "material.wood"))) .. " wood ") .. tostring(holds(fromId, "material.stone"))) .. " stone, ") .. ((("second chest " .. tostring(holds(toId, "material.wood"))) .. " wood ") .. tostring(holds(toId, "material.stone"))) .. " stone")
    return tostring(EntityManager.get(fromId).inventory) .. tostring(EntityManager.get(toId).inventory)
end
return ____exports

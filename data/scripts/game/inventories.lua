-- Two chests: fills one, moves items into the other, saves both with the entity store and loads
-- them back. Logs what the chests hold after the load.
local Inventories = {}

local function holds(id, kind)
  return EntityManager.get(id).inventory:quantity(Prefab.getID(kind))
end

-- The first slot holding the kind (slots count from 0), or nil.
local function slotOf(inventory, kind)
  for slot = 0, inventory.size - 1 do
    if inventory.items[slot + 1].entityID == Prefab.getID(kind) then return slot end
  end
end

function Inventories.run()
  local from = EntityManager.create("structure.wood_chest")
  local to = EntityManager.create("structure.wood_chest")
  local fromId, toId = from.id, to.id

  from.inventory:add(Item.create("material.wood", 120), InventoryFeatures.Deposit, true)
  from.inventory:add(Item.create("material.stone", 15), InventoryFeatures.Deposit, true)
  local storage = from.inventory:get("storage")
  -- Half of a wood stack, then all the stone.
  storage:transfer(slotOf(storage, "material.wood"), to.inventory, InventoryTransferScope.Stack,
    InventoryTransferAmount.Half)
  storage:transfer(slotOf(storage, "material.stone"), to.inventory, InventoryTransferScope.Inventory,
    InventoryTransferAmount.Full)

  local out = WriteStream.new()
  out:writeHandles()
  EntityManager.serialize(out)
  file.save("saves/inventories.sav", out)
  local back = file.load("saves/inventories.sav")
  back:readHandles()
  EntityManager.deserialize(back)

  -- The load made the entities anew: they are reached through their ids again.
  log.info(string.format("Inventories: first chest %d wood %d stone, second chest %d wood %d stone",
    holds(fromId, "material.wood"), holds(fromId, "material.stone"),
    holds(toId, "material.wood"), holds(toId, "material.stone")))
  return tostring(EntityManager.get(fromId).inventory) .. tostring(EntityManager.get(toId).inventory)
end

return Inventories

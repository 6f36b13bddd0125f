/** @noSelfInFile */
// Two chests: fills one, moves items into the other, saves both with the entity store and loads
// them back. Logs what the chests hold after the load.

import * as store from "./store";

function holds(id: number, kind: string): number {
    return EntityManager.get(id).inventory.quantity(Prefab.getID(kind));
}

// The first slot holding the kind (slots count from 0), or undefined.
function slotOf(inventory: any, kind: string): number | undefined {
    const items: any[] = inventory.items;
    for (let slot = 0; slot < inventory.size; slot++) {
        if (items[slot].entityID === Prefab.getID(kind)) return slot;
    }
    return undefined;
}

export function run(): string {
    const from = EntityManager.create("structure.wood_chest");
    const to = EntityManager.create("structure.wood_chest");
    const [fromId, toId] = [from.id, to.id];

    from.inventory.add(Item.create("material.wood", 120), InventoryFeatures.Deposit, true);
    from.inventory.add(Item.create("material.stone", 15), InventoryFeatures.Deposit, true);
    const storage = from.inventory.get("storage");
    // Half of a wood stack, then all the stone.
    storage.transfer(slotOf(storage, "material.wood"), to.inventory, InventoryTransferScope.Stack,
        InventoryTransferAmount.Half);
    storage.transfer(slotOf(storage, "material.stone"), to.inventory, InventoryTransferScope.Inventory,
        InventoryTransferAmount.Full);

    store.saveAndReload("saves/inventories.sav");

    // The load made the entities anew: they are reached through their ids again.
    log.info(`Inventories: first chest ${holds(fromId, "material.wood")} wood ${holds(fromId, "material.stone")} stone, ` +
        `second chest ${holds(toId, "material.wood")} wood ${holds(toId, "material.stone")} stone`);
    return String(EntityManager.get(fromId).inventory) + String(EntityManager.get(toId).inventory);
}

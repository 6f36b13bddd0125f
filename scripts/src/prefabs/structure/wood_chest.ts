// A chest with one sortable storage inventory of eight slots.
Prefab.getCurrent().addInventory({
    inventories: [{ name: "storage", size: 8, features: InventoryFeatures.Deposit + InventoryFeatures.Withdraw }],
});

export {};

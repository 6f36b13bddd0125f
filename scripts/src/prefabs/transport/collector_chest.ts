// A chest that takes items off the conveyor cells it is given.
const chest = Prefab.getCurrent();
chest.addRender("ore");
chest.addInventory({
    inventories: [
        {
            name: "storage",
            size: 8,
            features: InventoryFeatures.Collect + InventoryFeatures.Deposit + InventoryFeatures.Withdraw,
        },
    ],
});
chest.addCollector({ range: 1 });

export {};

// An ore washer: it takes ore off the conveyor cell it is given and water from a pipe, and washes
// each ore into iron ore with 10 units of water, drawing power while it runs.
const washer = Prefab.getCurrent();
washer.addTransform();
washer.addRender("press", { layer: 2 });
washer.addInventory({
  inventories: [
    {
      name: "storage",
      size: 4,
      features: InventoryFeatures.Collect + InventoryFeatures.Deposit + InventoryFeatures.Withdraw,
    },
  ],
});
washer.addCollector({ range: 1 });
washer.addFluidSink({ inputs: [FluidIO.new(FluidType.Water, TileDirection.Left, 200)] });
washer.addConsumer({ idlePower: 2, activePower: 12 });

// A pump: one water outlet facing right. The engine knows pumps by this prefab's name: entity
// layers mark a pump's outlet with the pump indicator whatever fluid it gives.
Prefab.getCurrent().addFluidSource({ outputs: [FluidIO.new(FluidType.Water, TileDirection.Right, 100)] });

export {};

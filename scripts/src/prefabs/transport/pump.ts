// A pump: one water outlet facing right.
Prefab.getCurrent().addFluidSource({ outputs: [FluidIO.new(FluidType.Water, TileDirection.Right, 100)] });

export {};

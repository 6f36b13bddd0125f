// A tank: one water inlet facing left.
Prefab.getCurrent().addFluidSink({ inputs: [FluidIO.new(FluidType.Water, TileDirection.Left, 200)] });

export {};

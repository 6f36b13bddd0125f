// A wellspring of water: world generation places it in caverns, which become water caverns.
const wellspring = Prefab.getCurrent();
wellspring.addTransform();
wellspring.addRender("gem_1", { layer: 2 });
wellspring.addWellspring({ type: FluidType.Water });

export {};

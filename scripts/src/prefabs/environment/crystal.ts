// A crystal growing on cavern floors.
const crystal = Prefab.getCurrent();
crystal.addTransform();
crystal.addRender("gem_0", { layer: 2 });

export {};

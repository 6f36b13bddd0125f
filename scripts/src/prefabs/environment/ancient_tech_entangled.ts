// Ancient tech tangled in roots: world generation puts one into a cavern of every region.
const tech = Prefab.getCurrent();
tech.addTransform();
tech.addRender("gem_2", { layer: 2 });

export {};

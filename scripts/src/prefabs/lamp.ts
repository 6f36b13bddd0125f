// A standing flame that lights the dark around it: the light sits on the "light" slice of the
// flame's image.
const lamp = Prefab.getCurrent();
lamp.addTransform();
lamp.addRender("flame", { layer: 1 });
lamp.addLight({ intensity: 140, color: Color.new(255, 190, 110, 255), needsExploration: false });

export {};

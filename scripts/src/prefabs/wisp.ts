// A wisp: a floating light that carries a flame. Its frames come from textures/wisp.aseprite (tag
// "float", slice "flame" marking where the flame sits); until that image is loaded it shows nothing.
const wisp = Prefab.getCurrent();
wisp.addTransform({ position: Vector.new(64, 64) });
wisp.addRender("wisp", { layer: 1 });
wisp.addAnimation({ start: "float", loop: true });
wisp.addAttachment();
// Its own light, from the "light" slice at its middle: where the player goes, the rock around is seen.
wisp.addLight({ intensity: 180, color: Color.new(170, 210, 255, 255), needsExploration: false });

export {};

// Embers rising from a fire: the "embers" particle effect (defined by game.scenery) plays while the
// spot is on screen.
const embers = Prefab.getCurrent();
embers.addTransform();
embers.addRender("flame", { layer: 1 });
embers.addParticle("embers");

export {};

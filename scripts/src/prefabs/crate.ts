// A crate: a dynamic body that falls onto the tile map and comes to rest (game/world).
const crate = Prefab.getCurrent();
crate.addTransform();
crate.addRender("gem_0", { layer: 2 });
crate.getRender().bounds = Rect.new(0, 0, 12, 12);
crate.addPhysics({
    body: Rect.new(0, 0, 12, 12),
    type: 2,
    layer: PhysicsLayers.ITEM,
    filter: PhysicsLayers.GROUND,
    restitution: 0.4,
    allowSleep: true,
    awake: true,
    enabled: true,
});

export {};

/** @noSelfInFile */
// The sample's tile world: a 64 x 32 map (two chunks wide) with a floor of stone under a layer of
// moss and a few ledges. It is saved to saves/world.sav and loaded back into the map that is
// drawn, so what shows on screen went through a save.

/** The physics world of the falling crate, the crate by id and the layer that draws it. */
export interface Drop {
    physics: any;
    crateId: number;
    layer?: any;
    rested?: boolean;
}

const Width = 64;
const Height = 32;
const FloorRow = 26;

function at(x: number, y: number): any {
    return TileVector.new(x, y);
}

function build(map: any, stone: number, moss: number): void {
    for (let x = 0; x < Width; x++) {
        map.set(at(x, FloorRow), moss, 1);
        for (let y = FloorRow + 1; y < Height; y++) map.set(at(x, y), stone, 1);
    }
    for (let x = 12; x <= 17; x++) map.set(at(x, 20), stone, 1); // a ledge
    for (let x = 30; x <= 33; x++) map.set(at(x, 23), moss, 1);
    map.destroy(at(40, FloorRow)); // a hole in the floor
}

// Builds the map, saves it, loads it into a fresh map and lists that one for drawing; returns it.
export function create(layer: number): any {
    const stone = Prefab.get("tiles.stone").tile.id;
    const moss = Prefab.get("tiles.moss").tile.id;
    const built = TileMap.new(at(Width, Height), layer, layer + 1, layer + 2);
    built.initialize();
    build(built, stone, moss);

    const out = WriteStream.new();
    out.writeHandles();
    built.serialize(out);
    file.save("saves/world.sav", out);

    const map = TileMap.new(at(Width, Height), layer, layer + 1, layer + 2);
    map.initialize();
    const input = file.load("saves/world.sav");
    input.readHandles();
    if (!map.deserialize(input)) log.fail("World: saves/world.sav did not load");
    log.info(`World: tile map loaded, floor at row ${FloorRow}, hole open: ${map.isEmpty(at(40, FloorRow))}`);
    TileMapManager.add(map);
    return map;
}

// A physics world over the map with one crate dropped from `from`, and a render layer drawing it.
// The world keeps the crate by id: a load of the entity store makes entities anew.
export function drop(map: any, from: any, layer: number): Drop {
    const physics = PhysicsWorld.new(Vector.new(0, 0.25), Vector.new(Width * 16, Height * 16));
    physics.setTileMap(map);
    const crate = EntityManager.create("crate", from);
    physics.add(crate);
    const state: Drop = { physics, crateId: crate.id };
    state.layer = Renderer.addLayer(layer, RenderPassTypes.Main, (renderer: any) => {
        const entity = EntityManager.get(state.crateId);
        if (entity) renderer.draw(entity.getTransform(), entity.getRender());
    });
    return state;
}

// One physics step; logs where the crate came to rest once it sleeps.
export function step(state: Drop, time: any): void {
    state.physics.updateFixed(time);
    const crate = EntityManager.get(state.crateId);
    if (crate && !state.rested && !crate.getPhysics().isAwake()) {
        state.rested = true;
        const p = crate.getTransform().position;
        log.info(`World: the crate came to rest at (${p.x}, ${p.y})`);
    }
}

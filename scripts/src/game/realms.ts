/** @noSelfInFile */
// The realms of the world, by number: the global `World` that the engine's creature leaves and its
// spawner system ask for a realm's world table (its physics, ground, clock and players).

/** A realm's world table: what the engine's leaves, spawners and overlays read of it. */
export interface Realm {
    physics?: any;
    [field: string]: any;
}

/** The global `World`. The engine calls its methods with a colon. */
export interface Realms {
    realms: { [realm: number]: Realm | undefined };
    get(this: Realms, realm: number): Realm | undefined;
    move(this: Realms, entity: any, realm: number): void;
    set(this: Realms, realm: number, world: Realm): void;
}

// `World` is a global of the scripts: it is reached through _G so a reload keeps its realms.
declare const _G: { World?: Realms };

const World: Realms = (_G.World ??= { realms: {} } as Realms);

World.get = function (realm) {
    return this.realms[realm];
};

// An entity joins a realm: its body is simulated by that realm's physics world.
World.move = function (entity, realm) {
    const world = this.realms[realm];
    if (world && world.physics && entity.getPhysics()) world.physics.add(entity);
};

World.set = function (realm, world) {
    this.realms[realm] = world;
};

export default World;

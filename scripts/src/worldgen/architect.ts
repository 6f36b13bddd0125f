// The sample's placement scripts for world generation: the global `architect` the terraform rules
// ask to place entities, and `World.move`, which hears of every entity a level stamp creates. Every
// entity placed is listed in `architect.placed` (ids), so the scene can draw them. A cell takes
// one entity: a second placement there is refused.

function place(prototype: any, x: number, y: number): any {
    const key = y * 65536 + x;
    if (architect.taken[key]) return undefined;
    architect.taken[key] = true;
    const entity = EntityManager.create(prototype, Vector.new(x * 16, y * 16));
    architect.placed.push(entity.id);
    return entity;
}

export function install(this: void): void {
    architect = {
        placed: [],
        taken: {},
        calculateCreatePlacement(worldId, prototype, position, count) {
            return place(prototype, Math.floor(position.x / 16), Math.floor(position.y / 16));
        },
        forcePlacement(world, prototype, cell, count) {
            return place(prototype, cell.x, cell.y);
        },
    };

    // `World` may already be there (the game's realms): only its `move` is replaced.
    const world = ((globalThis as any).World ??= {}) as { move(entity: any, worldId: number): void };
    world.move = function (entity, worldId) {
        architect.placed.push(entity.id);
    };
}

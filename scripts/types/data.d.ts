// Types of the sample game's own script objects that more than one module uses.

// Game modules that are still hand-written Lua, as the scripts see them: their functions are called
// with a dot. `@noResolution` keeps the require name as written ("game.patrol").

/** @noResolution */
declare module "game.patrol" {
    /** The realm the prowlers and their den live in. */
    export const Realm: number;
    export function prowlerTree(this: void): any;
}

/** @noResolution */
declare module "game.creatures" {
    export function wolfTree(this: void): any;
}

/** A render layer's draw callback (`Renderer.addLayer`): the engine calls it without self. */
type DrawLayer = (this: void, renderer: any, layer: any, area: any) => void;

/**
 * The placement scripts of world generation (worldgen/architect): the terraform rules ask it to
 * place entities and it lists every entity placed. The engine calls its methods with a colon.
 */
interface Architect {
    /** The ids of every entity placed, in order. */
    placed: number[];
    /** The cells (y * 65536 + x) that already hold an entity. */
    taken: Record<number, boolean>;
    calculateCreatePlacement(worldId: number, prototype: any, position: any, count: number): any;
    forcePlacement(world: any, prototype: any, cell: any, count: number): any;
}
declare let architect: Architect;

// Modules of the sample game that are still hand-written Lua, as the TypeScript scripts see them.
// `@noResolution` keeps the require name as written; their functions are called with a dot.

/** @noResolution */
declare module "render.showcase" {
    /** Adds the showcase's render layer at `layer` and returns it. */
    export function add(this: void, layer: number): any;
}

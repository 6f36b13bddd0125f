// The sample's world generation modules, still hand-written Lua, as the game uses them.

/** @noResolution */
declare module "worldgen.sample" {
  export function tables(this: void, regionsX: number, regionsY: number, seed: number): LuaMultiReturn<[any, any]>;
  export function actions(this: void): any;
}

/** @noResolution */
declare module "worldgen.architect" {
  export function install(this: void): void;
}

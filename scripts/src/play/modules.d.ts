// The sample's Lua modules the game builds on, as the game uses them.

/** @noResolution */
declare module "game.patrol" {
  export const Realm: number;
  // A realm over `map` with `playerId` as its player, and a den (a spawner of prowlers) at `at`.
  export function start(this: void, map: any, playerId: number, at: any): { realm: any; denId: number };
  export function step(this: void, state: any, time: any): void;
}

/** @noResolution */
declare module "game.scenery" {
  // Sky, backdrop, lighting, lamps and embers over a clock of their own.
  export function start(this: void): { clock: any; lamps: number[]; embers: any; lighting: any; entities: any };
  export function update(this: void, world: any, time: any): void;
  export function stop(this: void, world: any): void;
}

/** @noResolution */
declare module "worldgen.sample" {
  export function tables(this: void, regionsX: number, regionsY: number, seed: number): LuaMultiReturn<[any, any]>;
  export function actions(this: void): any;
}

/** @noResolution */
declare module "worldgen.architect" {
  export function install(this: void): void;
}

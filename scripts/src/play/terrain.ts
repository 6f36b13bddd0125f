// The game's world: generated from a seed by the sample's terraform rules (worldgen/sample.lua)
// while frames go on, then shown as its backwall and ground maps. Foliage keeps growing on it.
import * as sample from "../worldgen/sample";
import * as architects from "../worldgen/architect";
import World, { Realms } from "../game/realms";

import { GenData, GenWorld } from "../worldgen/sample";

// The sample rules' biome bands need 13 x 4 regions at least.
const RegionsX = 13;
const RegionsY = 4;
const CampUid = 10;
export const TileSize = 16;

export interface Terrain {
  seed: number;
  world: GenWorld;
  data: GenData;
  generator?: any;
  // The realms' World.move, which the architect replaces while it places entities.
  realmMove?: Realms["move"];
  // Entities the generation placed.
  placed: number[];
  campAt: { x: number; y: number };
}

// Empty maps of the world's size and the foliage handler over them.
export function create(this: void, seed: number): Terrain {
  const [world, data] = sample.tables(RegionsX, RegionsY, seed);
  return { seed, world, data, placed: [], campAt: { x: 0, y: 0 } };
}

export function ground(this: void, terrain: Terrain): any {
  return terrain.world.map.ground;
}

// The size in pixels.
export function pixelSize(this: void, terrain: Terrain): any {
  return Vector.new(terrain.world.size.x * TileSize, terrain.world.size.y * TileSize);
}

// The generation needs the camp's level file, which loads after start-up.
export function canGenerate(this: void): boolean {
  const worlds: LuaTable = pois.getWorlds();
  return worlds.length() > 0 && pois.getPOI(CampUid) !== undefined;
}

export function generate(this: void, terrain: Terrain): void {
  terrain.realmMove = World.move;
  architects.install();
  terrain.generator = WorldGenerator.new(terrain.world, terrain.data, sample.actions());
}

// Once the generation is complete the world is finalized and "done" returned; a failed generation
// gives its error.
export function advance(this: void, terrain: Terrain): "generating" | "done" | string {
  const details = terrain.generator.getDetails();
  if (details.failed) {
    terrain.generator = undefined;
    return details.error;
  }
  if (!details.isCompleted) return "generating";
  terrain.generator.finalize();
  terrain.generator = undefined;
  World.move = terrain.realmMove!;
  terrain.placed = [...architect.placed];
  terrain.campAt = { x: terrain.data.poiOffset.x, y: terrain.data.poiOffset.y };
  return "done";
}

export function progress(this: void, terrain: Terrain): number {
  return terrain.generator ? terrain.generator.getDetails().progress : 1;
}

export function show(this: void, terrain: Terrain): void {
  TileMapManager.add(terrain.world.map.backwall);
  TileMapManager.add(terrain.world.map.ground);
}

export function update(this: void, terrain: Terrain, time: any): void {
  terrain.world.foliage.update(time);
}

export function save(this: void, terrain: Terrain, out: any): void {
  terrain.world.map.ground.serialize(out);
  terrain.world.map.backwall.serialize(out);
  terrain.world.foliage.serialize(out);
}

// False (logged by the maps) when a section is damaged.
export function load(this: void, terrain: Terrain, input: any): boolean {
  return terrain.world.map.ground.deserialize(input) === true && terrain.world.map.backwall.deserialize(input) === true &&
    terrain.world.foliage.deserialize(input) === true;
}

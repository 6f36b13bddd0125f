// One game: the generated world with the camp's factory, garden, den and the player, the scenery
// over it, and the save that holds all of it.
import * as patrol from "../game/patrol";
import * as scenery from "../game/scenery";
import { Patrol } from "../game/patrol";
import { Place, Scenery } from "../game/scenery";
import { footing } from "../worldgen/sample";
import * as factories from "./factory";
import * as plants from "./plants";
import * as players from "./player";
import * as terrains from "./terrain";
import { Factory } from "./factory";
import { Garden } from "./plants";
import { Player } from "./player";
import { Terrain, TileSize } from "./terrain";
import { luaList } from "./lists";

const SaveMagic = "gloamwick game";
const SaveVersion = 2; // 2: the factory's place is saved, its pipe lies on its conveyor line
// The camp's lamps on the floor below these tiles (from the camp's corner): one under the
// shelter's roof, one past the washer.
const LampSpots: [number, number][] = [[7, 4], [29, 0]];
// The factory's first column and the den's, from the camp's corner.
const FactoryColumn = 20;
const DenColumn = -6;
// How far from a given row the ground's top is looked for.
const Reach = 40;

export interface Game {
  terrain: Terrain;
  ready: boolean; // the world is there and the camp is built
  player: Player;
  factory?: Factory;
  garden: Garden;
  patrol?: Patrol;
  scenery?: Scenery;
  layer?: any; // the entity layer of the game's own entities and those of the generation
}

export function create(this: void, seed: number): Game {
  const terrain = terrains.create(seed);
  return {
    terrain,
    ready: false,
    player: { id: 0, bounds: Rect.new(0, 0, 0, 0), travelled: 0 },
    garden: plants.create(),
  };
}

// The world clock: the scenery's (the sky, backdrop and light follow it).
export function clock(this: void, game: Game): any {
  return game.scenery!.clock;
}

function pixel(this: void, x: number, y: number): any {
  return Vector.new(x * TileSize, y * TileSize);
}

function isGround(this: void, ground: any, x: number, y: number): boolean {
  const cell = TileVector.new(x, y);
  return ground.isValid(cell) && !ground.isEmpty(cell);
}

// The top of the ground in column x near row y: the first row of ground at or below y, or the top
// of the ground that y lies in (y itself when no ground is near).
function groundBelow(this: void, ground: any, x: number, y: number): number {
  if (isGround(ground, x, y)) {
    let top = y;
    while (top > y - Reach && isGround(ground, x, top - 1)) top--;
    return top;
  }
  for (let row = y + 1; row < y + Reach; row++) if (isGround(ground, x, row)) return row;
  return y;
}

// The factory right of the camp, its lowest row on the deepest surface under it (as the camp is).
function factoryAt(this: void, terrain: Terrain): { x: number; y: number } {
  const x = terrain.campAt.x + FactoryColumn;
  let floor = terrain.data.surface[x];
  for (let column = x + 1; column < x + factories.Size.x; column++) floor = Math.max(floor, terrain.data.surface[column]);
  return { x, y: floor - factories.Size.y };
}

// The factory's footing, so that it stands on the ground from end to end: the ground in its cells
// and above them is dug away, and a cave under it is filled as the camp's is.
function makeFooting(this: void, ground: any, origin: { x: number; y: number }): void {
  const bottom = origin.y + factories.Size.y - 1;
  for (let column = origin.x; column < origin.x + factories.Size.x; column++) {
    for (let row = bottom; row >= origin.y || isGround(ground, column, row); row--) {
      if (isGround(ground, column, row)) ground.set(TileVector.new(column, row), 0, 0);
    }
  }
  footing(ground, origin.x, factories.Size.x, bottom);
}

// The scenery over the generated world: lit on its own maps, the sky down to the ground at the
// camp's left edge, the lamps standing on the camp's floor.
function place(this: void, game: Game): Place {
  const terrain = game.terrain;
  const ground = terrains.ground(terrain);
  const camp = terrain.campAt;
  return {
    foreground: ground,
    background: terrain.world.map.backwall,
    size: { x: terrain.world.size.x, y: terrain.world.size.y },
    surface: groundBelow(ground, camp.x + 1, camp.y),
    lamps: LampSpots.map(([dx, dy]) => Vector.new((camp.x + dx) * TileSize + 4, groundBelow(ground, camp.x + dx, camp.y + dy) * TileSize - 8)),
  };
}

// Everything that lives on once the world exists; the camp's things are made by build or come
// from a save.
function show(this: void, game: Game): void {
  const terrain = game.terrain;
  terrains.show(terrain);
  game.player.bounds = Rect.new(0, 0, terrains.pixelSize(terrain).x, terrains.pixelSize(terrain).y);
  game.layer = EntityLayer.new(21, terrains.pixelSize(terrain), 256);
  EntityLayerManager.add(game.layer);
  game.scenery = scenery.start(place(game));
  scenery.addLight(game.scenery, game.player.id);
  game.factory = game.factory ?? factories.create(terrain.world.size, factoryAt(terrain));
}

// The den stands on the ground left of the camp.
function realmAt(this: void, game: Game): void {
  const camp = game.terrain.campAt;
  const ground = terrains.ground(game.terrain);
  const x = camp.x + DenColumn;
  game.patrol = patrol.start(ground, game.player.id, pixel(x, groundBelow(ground, x, camp.y) - 1));
}

function listEntities(this: void, game: Game): void {
  for (const id of entityIds(game)) {
    const entity = EntityManager.get(id);
    if (entity && entity.render && entity.transform) game.layer.add(entity);
  }
}

// The camp once the generation is done: the player, the factory, the garden and the den.
export function build(this: void, game: Game): void {
  const camp = game.terrain.campAt;
  game.player.id = players.spawn(pixel(camp.x + 8, camp.y - 2));
  show(game);
  makeFooting(terrains.ground(game.terrain), game.factory!.origin);
  factories.build(game.factory!);
  plants.plant(game.garden, pixel(camp.x + 2, camp.y + 6));
  realmAt(game);
  listEntities(game);
  game.ready = true;
}

// Every entity the game keeps by id: the generation's, then the camp's.
export function entityIds(this: void, game: Game): number[] {
  const ids = [...game.terrain.placed, game.player.id, ...game.garden.ids];
  if (game.factory) ids.push(game.factory.washerId, game.factory.pumpId);
  if (game.patrol) {
    ids.push(game.patrol.denId);
    const den = EntityManager.get(game.patrol.denId);
    if (den) for (const id of luaList<number>(den.getSpawner().monsters)) ids.push(id);
  }
  return ids;
}

export function updateFixed(this: void, game: Game, time: any): void {
  if (!game.ready) return;
  factories.update(game.factory!, time);
  patrol.step(game.patrol!, time);
}

export function update(this: void, game: Game, time: any): void {
  if (!game.ready) return;
  terrains.update(game.terrain, time);
  plants.update(game.garden, time);
  const wisp = EntityManager.get(game.player.id);
  if (wisp) scenery.lookFrom(game.scenery!, wisp.getTransform().position);
  scenery.update(game.scenery!, time);
  game.layer.update(time);
}

export function stop(this: void, game: Game): void {
  if (game.scenery) scenery.stop(game.scenery);
  TileMapManager.clear();
  game.ready = false;
}

// ---- Saving

function writeIds(this: void, out: any, ids: number[]): void {
  out.uint32(ids.length);
  for (const id of ids) out.writeEntity(id);
}

function readIds(this: void, input: any): number[] {
  const ids: number[] = [];
  const count = input.uint32();
  for (let i = 0; i < count && !input.failed(); i++) ids.push(input.readEntity());
  return ids;
}

// The scenery's lamps and embers are made anew with the scenery; the saved ones go on load.
function decor(this: void, game: Game): number[] {
  const ids = [...game.scenery!.lamps];
  ids.push(game.scenery!.embers.id);
  return ids;
}

// The whole game in one stream: the game's own values and the entities it keeps, the entity
// store, the maps with their foliage, the transport grid with its items and pipe networks, and
// the world clock.
export function save(this: void, game: Game): any {
  const out = WriteStream.new();
  out.writeHandles();
  out.string(SaveMagic);
  out.uint16(SaveVersion);
  const terrain = game.terrain;
  const factory = game.factory!;
  out.int32(terrain.seed);
  out.tileVector(TileVector.new(terrain.campAt.x, terrain.campAt.y));
  out.tileVector(TileVector.new(factory.origin.x, factory.origin.y));
  out.uint32(factory.steps);
  out.uint32(factory.washing);
  out.uint32(factory.washed);
  out.uint32(game.player.travelled);
  out.writeEntity(game.player.id);
  out.writeEntity(factory.washerId);
  out.writeEntity(factory.pumpId);
  out.writeEntity(game.patrol!.denId);
  writeIds(out, terrain.placed);
  writeIds(out, game.garden.ids);
  writeIds(out, decor(game));
  EntityManager.serialize(out);
  terrains.save(terrain, out);
  factories.save(factory, out);
  clock(game).serialize(out);
  return out;
}

// Builds the saved game; returns the reason when the save cannot be loaded (nothing is shown
// then).
export function load(this: void, input: any): LuaMultiReturn<[Game | undefined, string | undefined]> {
  if (input.readHandles() !== true) return $multi(undefined, "its handle tables are damaged");
  if (input.string() !== SaveMagic) return $multi(undefined, "it is not a saved game");
  const version = input.uint16();
  if (version !== SaveVersion) return $multi(undefined, `it has version ${version}, this game reads ${SaveVersion}`);
  const game = create(input.int32());
  const camp = input.tileVector();
  game.terrain.campAt = { x: camp.x, y: camp.y };
  const origin = input.tileVector();
  const factory = factories.create(game.terrain.world.size, { x: origin.x, y: origin.y });
  game.factory = factory;
  factory.steps = input.uint32();
  factory.washing = input.uint32();
  factory.washed = input.uint32();
  game.player.travelled = input.uint32();
  game.player.id = input.readEntity();
  factory.washerId = input.readEntity();
  factory.pumpId = input.readEntity();
  const denId = input.readEntity();
  game.terrain.placed = readIds(input);
  const sprouts = readIds(input);
  const oldDecor = readIds(input);
  if (input.failed()) return $multi(undefined, "its header is damaged");
  EntityManager.deserialize(input);
  if (input.failed()) return $multi(undefined, "its entity store is damaged");
  if (!terrains.load(game.terrain, input)) return $multi(undefined, "its maps are damaged");
  show(game);
  if (!factories.load(factory, input)) return $multi(undefined, "its transport grid is damaged");
  clock(game).deserialize(input);
  if (input.failed()) return $multi(undefined, "its world clock is damaged");
  for (const id of oldDecor) EntityManager.destroy(id);
  plants.adopt(game.garden, sprouts);
  // The realm comes back over the loaded ground; its den is the saved one, and the saved
  // prowlers walk in its physics world again.
  realmAt(game);
  EntityManager.destroy(game.patrol!.denId);
  game.patrol!.denId = denId;
  const den = EntityManager.get(denId);
  if (den) {
    for (const id of luaList<number>(den.getSpawner().monsters)) {
      const prowler = EntityManager.get(id);
      if (prowler) game.patrol!.realm.physics.add(prowler);
    }
  }
  listEntities(game);
  game.ready = true;
  return $multi(game, undefined);
}

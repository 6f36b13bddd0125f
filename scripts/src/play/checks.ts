// Digests of a game's parts, for telling a loaded game from the one that was saved: each check is
// a short text with counts and a hash of the values that matter.
import { clock, entityIds, Game } from "./game";
import { cells } from "./factory";
import { stages } from "./plants";

// Every fourth cell of each fourth row of a map is hashed (whole maps are millions of cells).
const Stride = 4;

export type Checks = [string, string][];

class Hash {
  value = 7;
  count = 0;
  add(n: number): void {
    this.value = (this.value * 31 + (Math.floor(n) % 1000003)) % 2147483647;
    this.count += 1;
  }
  text(what: string): string {
    return `${this.count} ${what}, hash ${this.value}`;
  }
}

function sampleMap(this: void, map: any, take: (this: void, tile: any, hash: Hash) => void): Hash {
  const hash = new Hash();
  for (let y = 0; y < map.height; y += Stride) {
    for (let x = 0; x < map.width; x += Stride) take(map.getAtIndex(y * map.width + x), hash);
  }
  return hash;
}

function tiles(this: void, game: Game): string {
  const take = function (this: void, tile: any, hash: Hash) {
    hash.add(tile.id);
    hash.add(tile.quantity);
  };
  const map = game.terrain.world.map;
  return `${sampleMap(map.ground, take).text("ground cells")}; ${sampleMap(map.backwall, take).text("backwall cells")}`;
}

function foliage(this: void, game: Game): string {
  const take = function (this: void, tile: any, hash: Hash) {
    hash.add(tile.foliage);
  };
  return sampleMap(game.terrain.world.map.ground, take).text("ground cells");
}

function entities(this: void, game: Game): string {
  const hash = new Hash();
  let missing = 0;
  for (const id of entityIds(game)) {
    const entity = EntityManager.get(id);
    if (!entity) {
      missing += 1;
      continue;
    }
    const transform = entity.transform;
    if (transform) {
      hash.add(transform.position.x * 100);
      hash.add(transform.position.y * 100);
    }
    for (const kind of ["render", "physics", "spawner", "plant", "inventory", "behavior"]) hash.add(entity[kind] ? 1 : 0);
  }
  return `${hash.text("values of the entities kept")}, ${missing} gone`;
}

function inventories(this: void, game: Game): string {
  const washer = EntityManager.get(game.factory!.washerId);
  if (!washer) return "no washer";
  const storage = washer.inventory.get("storage");
  const hash = new Hash();
  for (let slot = 1; slot <= storage.size; slot++) {
    hash.add(storage.items[slot].entityID);
    hash.add(storage.items[slot].quantity);
  }
  const ore = washer.inventory.quantity(Prefab.getID("material.ore"));
  const iron = washer.inventory.quantity(Prefab.getID("material.iron_ore"));
  return `washer holds ${ore} ore and ${iron} iron ore; ${hash.text("slot values")}`;
}

function items(this: void, game: Game): string {
  const carried = cells(game.factory!);
  const hash = new Hash();
  let count = 0;
  for (const item of carried) {
    hash.add(item);
    if (item !== 0) count += 1;
  }
  return `${count} items on the line; ${hash.text("cells")}`;
}

function fluids(this: void, game: Game): string {
  const factory = game.factory!;
  const washer = EntityManager.get(factory.washerId);
  const pump = EntityManager.get(factory.pumpId);
  const water = washer ? washer.fluidSink.inputs[1].quantity : -1;
  const pumped = pump ? pump.fluidSource.quantity : -1;
  return `washer holds ${water} water, the pump ${pumped}`;
}

function plants(this: void, game: Game): string {
  return `sprouts at stages ${stages(game.garden).join(" ")}; foliage: ${foliage(game)}`;
}

function time(this: void, game: Game): string {
  const c = clock(game);
  return `day ${c.getDay()}, ${c.getHour()}:${c.getMinute()}`;
}

function state(this: void, game: Game): string {
  const f = game.factory!;
  return `seed ${game.terrain.seed}, ${f.steps} factory steps, ${f.washed} washed, ${f.washing} into a wash, ` +
    `player travelled ${game.player.travelled}`;
}

export function take(this: void, game: Game): Checks {
  return [
    ["world", tiles(game)],
    ["entities", entities(game)],
    ["inventories", inventories(game)],
    ["transport items", items(game)],
    ["fluids", fluids(game)],
    ["plants", plants(game)],
    ["clock", time(game)],
    ["game state", state(game)],
  ];
}

export function save(this: void, path: string, checks: Checks): boolean {
  const out = WriteStream.new();
  out.uint16(checks.length);
  for (const [what, value] of checks) {
    out.string(what);
    out.string(value);
  }
  return file.save(path, out) !== false;
}

export function load(this: void, path: string): Checks | undefined {
  if (!file.exists(path)) return undefined;
  const input = file.load(path);
  const checks: Checks = [];
  const count = input.uint16();
  for (let i = 0; i < count; i++) checks.push([input.string(), input.string()]);
  return input.failed() ? undefined : checks;
}

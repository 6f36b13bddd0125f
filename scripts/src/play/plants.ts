// The camp's garden: sprouts in a row that grow through their stages in a plant system.
const Count = 3;

export interface Garden {
  system: any;
  ids: number[];
}

export function create(this: void): Garden {
  return { system: PlantSystem.new(), ids: [] };
}

// Plants sprouts from `at` (pixels) to the right, a tile apart.
export function plant(this: void, garden: Garden, at: { x: number; y: number }): void {
  for (let i = 0; i < Count; i++) {
    const sprout = EntityManager.create("garden.sprout", Vector.new(at.x + i * 16, at.y));
    garden.ids.push(sprout.id);
    garden.system.add(sprout);
  }
}

// After a load the sprouts come back from the entity store and join the system again.
export function adopt(this: void, garden: Garden, ids: number[]): void {
  for (const id of ids) {
    const sprout = EntityManager.get(id);
    if (!sprout) continue;
    garden.ids.push(id);
    garden.system.add(sprout);
  }
}

export function update(this: void, garden: Garden, time: any): void {
  garden.system.update(time);
}

// The stage index of each sprout (-1 for one that is gone).
export function stages(this: void, garden: Garden): number[] {
  const out: number[] = [];
  for (const id of garden.ids) {
    const sprout = EntityManager.get(id);
    out.push(sprout ? sprout.getPlant().stageIndex : -1);
  }
  return out;
}

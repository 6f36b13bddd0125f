/** @noSelfInFile */
// A small garden world: a terrace of soil, a lower plateau right of it across a trench, and a
// floating ledge. Moss planted on the plateau creeps along it and can reach the terrace only by
// spreading (a spread lands up and left of its source); a vine hangs down from the ledge. The
// foliage handler grows them every frame, and a world clock running at a day every 24 frames logs
// each dawn with how far the foliage has come.

/** The garden's map, its foliage handler and clock, and the tiles of its two plants. */
export interface Garden {
    ground: any;
    foliage: any;
    clock: any;
    mossTile: number;
    vineTile: number;
}

const Width = 64;
const Height = 32;
const Terrace = 20;
const Trench = 43;
const Plateau = 24;
const Ledge = 6;
// One game hour per 16 ms frame.
const Pace = 3000;

function at(x: number, y: number): any {
    return TileVector.new(x, y);
}

function fill(map: any, tile: number, x0: number, x1: number, y0: number, y1: number): void {
    for (let y = y0; y <= y1; y++) {
        for (let x = x0; x <= x1; x++) map.setFast(at(x, y), tile, 0, 1);
    }
}

// Moss cells (and those of them on the terrace) and vine cells.
export function census(garden: Garden): LuaMultiReturn<[number, number, number]> {
    let moss = 0;
    let terrace = 0;
    let vine = 0;
    for (let y = 0; y < Height; y++) {
        for (let x = 0; x < Width; x++) {
            const foliage = garden.ground.get(at(x, y)).foliage;
            if (foliage === garden.mossTile) {
                moss++;
                if (x < Trench) terrace++;
            } else if (foliage === garden.vineTile) {
                vine++;
            }
        }
    }
    return $multi(moss, terrace, vine);
}

export function describe(garden: Garden): string {
    const [moss, terrace, vine] = census(garden);
    return `moss on ${moss} cells (${terrace} spread to the terrace), vine on ${vine} cells`;
}

export function start(): Garden {
    const soil = Prefab.get("garden.soil").tile.id;
    const garden: Garden = {
        ground: TileMap.new(TileVector.new(Width, Height), 1, 2, 3),
        foliage: undefined,
        mossTile: FoliageData.get(Prefab.get("garden.moss").foliage.id).tileID,
        vineTile: FoliageData.get(Prefab.get("garden.vine").foliage.id).tileID,
        clock: WorldTime.new(),
    };
    garden.ground.initialize();
    fill(garden.ground, soil, 0, Trench - 1, Terrace, Height - 1);
    fill(garden.ground, soil, Trench + 1, Width - 1, Plateau, Height - 1);
    fill(garden.ground, soil, 10, 20, Ledge, Ledge + 1);
    TileMapManager.add(garden.ground);

    garden.foliage = FoliageHandler.new(garden.ground, undefined);
    garden.foliage.setGenerator(Generator.new(2024));
    // Planting is a recorded change: the handler picks it up after the map's next cleanup.
    garden.ground.setFoliage(at(56, Plateau), garden.mossTile);
    garden.ground.set(at(15, Ledge + 2), garden.vineTile, 1);
    garden.ground.setFoliage(at(15, Ledge + 2), garden.vineTile);

    garden.clock.setPace(Pace);
    garden.clock.onDayChange.listen((_: unknown, day: number) => {
        log.info(`Garden: day ${day} dawns; ${describe(garden)}`);
    });
    return garden;
}

export function update(garden: Garden, time: any): void {
    garden.clock.update(time);
    garden.foliage.update(time);
}

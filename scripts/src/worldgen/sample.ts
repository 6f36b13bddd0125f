// The sample world generation: the region grid and biome bands, the surface and the soil with its
// caverns, a layer of stone and one of sand painted by noise, the biome looks of the ground, the
// cavern types and ten worm caves; then the world is populated: the woodcutter camp of
// pois/sample.ldtk stamped on the surface of the start region, veins of iron and silver ore and
// water wellsprings in the regions below, ancient tech and a wolf den per region, crystals and
// cave moss on the cavern floors, and 400 minutes of foliage growth; then the regions are let go.
// Every draw comes from data.rng, so a seed gives one world. The rules place entities through the
// `architect` of worldgen/architect.

/** A world under generation: its two tile maps, the foliage growing on them and its id. */
export interface GenWorld {
    size: any;
    map: { ground: any; backwall: any };
    id: number;
    foliage?: any;
}

/** A region of the grid, as the engine lists it. */
interface Region {
    id: number;
    offset: { x: number; y: number };
    requiredResources?: { items: Record<number, number> };
}

/** An ore vein or a wellspring the rules laid: the cells it covers. */
interface ResourceNode {
    tiles: readonly any[];
}

/** What tables() sets up: the draws and the settings the rules read. */
interface GenSettings {
    rng: any;
    regionSize: any;
    surfaceLevel: number;
    soilID: number;
    caveThreshold: number;
    cavernThreshold: number;
    densityMultiplier: number;
    densityVariance: number;
    nodeAmount: any;
    quantityBase: number;
    quantityScale: number;
    quantityVariance: number;
    generationBase: number;
    generationScale: number;
    generationVariance: number;
}

/**
 * The data table once the rules have filled it in. Its lists are the engine's (userdata over native
 * vectors): index them from 0 and take their `length` (1-based and `#` in Lua), but do not iterate
 * them with `for...of`, which needs a Lua table.
 */
export interface GenData extends GenSettings {
    regions: readonly Region[];
    startRegionID: number;
    surface: readonly number[];
    caverns: { caverns: readonly unknown[] };
    resourceNodes: readonly ResourceNode[];
    poiOffset: any;
}

/** A step of the generation: the engine calls it with the world and data tables, without self. */
type Rule = (this: void, world: GenWorld, data: GenData) => unknown[];

const CampUid = 10;
const CampSize = TileVector.new(16, 8);

const id = (prefab: string): number => Prefab.getID(prefab);
const tile = (prefab: string): number => Prefab.get(prefab).tile.id;

/**
 * Fills the empty cells under row `row` of the columns x .. x + width - 1 with the camp's stone,
 * each column down to its ground (at most 40 rows), so that what stands on the row stands on
 * the ground.
 */
export function footing(this: void, ground: any, x: number, width: number, row: number): void {
    const stone = tile("tiles.stone");
    for (let column = x; column < x + width; column++) {
        for (let below = row + 1; below <= row + 40 && ground.isEmpty(TileVector.new(column, below)); below++) {
            ground.set(TileVector.new(column, below), stone, 1);
        }
    }
}

// The camp on the surface in the middle of the start region: its floor row on the deepest surface
// under it, so that no part of the floor hangs over a dip (the stamp clears the ground that rises
// higher inside the camp), and on a footing where a cave opens under it.
const stampCamp: Rule = (world, data) => {
    const start = data.regions[data.startRegionID];
    const x = start.offset.x * 192 + 88;
    let floor = data.surface[x];
    for (let column = x + 1; column < x + CampSize.x; column++) floor = Math.max(floor, data.surface[column]);
    const y = floor - CampSize.y + 1;
    const campFooting: Rule = (stamped) => {
        footing(stamped.map.ground, x, CampSize.x, floor);
        return [];
    };
    return [
        TerraformAction.new("Stamp camp", terraform.applyLdtkLevel, false, {
            poi: CampUid,
            poiOffset: TileVector.new(x, y),
        }),
        TerraformAction.new("Camp footing", campFooting, false),
    ];
};

// The start region and the deepest row of regions want ore; the deepest row also wellsprings.
const requireResources: Rule = (world, data) => {
    const rows = data.regionSize.y;
    const iron = id("material.iron_ore");
    const silver = id("material.silver_ore");
    const water = id("environment.water_wellspring");
    for (let i = 0; i < data.regions.length; i++) {
        const region = data.regions[i];
        if (region.id === data.startRegionID) {
            region.requiredResources = { items: { [silver]: 2 } };
        } else if (region.offset.y === rows - 1) {
            region.requiredResources = { items: { [iron]: 4, [water]: 2 } };
        }
    }
    return [];
};

const spreadSpawners: Rule = (world, data) => {
    const den = id("monster.wolf_spawner");
    for (let i = 0; i < data.regions.length; i++) {
        if (data.regions[i].offset.y >= 2) terraform.spreadMonsterSpawner(world, data, i, den);
    }
    return [];
};

const cavernLife: Rule = (world, data) => {
    const crystal = id("environment.crystal");
    const moss = FoliageData.get(Prefab.get("worldgen.cave_moss").foliage.id).tileID;
    for (const c of $range(0, data.caverns.caverns.length - 1)) {
        terraform.createEntitiesInCavern(world, data, c, [crystal], [1], 1);
        terraform.placeFoliageInCavern(world, data, c, [moss], [1], 3);
    }
    return [];
};

export function actions(this: void): any[] {
    const stone = tile("material.stone");
    return [
        TerraformAction.new("Regions", terraform.setupRegions, false),
        TerraformAction.new("Biomes", terraform.assignRegionBiomes, false),
        TerraformAction.new("Surface", terraform.generateSurface, false),
        TerraformAction.new("Terrain", terraform.applySurfaceTerrain, false),
        TerraformAction.new("Stone", terraform.applyTileWithPerlinNoise, false, {
            tileID: stone,
            layer: TileLayerType.GROUND,
            frequency: 60,
            octaves: 3,
            threshold: 0.55,
        }),
        TerraformAction.new("Sand", terraform.applyTileWithPerlinNoise, false, {
            tileID: tile("material.sand"),
            layer: TileLayerType.BACKWALL,
            frequency: 30,
            octaves: 2,
            threshold: 0.6,
        }),
        TerraformAction.new("Adaptations", terraform.assignBiomeTileAdaptations, false),
        TerraformAction.new("Cavern types", terraform.assignCavernTypes, false),
        TerraformAction.new("Cave entrances", terraform.generateCaveEntrances, false),
        TerraformAction.new("Camp", stampCamp, false),
        TerraformAction.new("Required resources", requireResources, false),
        TerraformAction.new("Resources", terraform.spreadRegionResources, false),
        TerraformAction.new("Ancient tech", terraform.spreadAncientTech, false),
        TerraformAction.new("Spawners", spreadSpawners, false),
        TerraformAction.new("Cavern life", cavernLife, false),
        TerraformAction.new("Foliage", terraform.simulateFoliage, false),
        TerraformAction.new("Cleanup", terraform.cleanupRegions, false),
    ];
}

// The world and data tables of a world of regionsX × regionsY regions from `seed`. The rules fill
// in the rest of the data as they run.
export function tables(
    this: void,
    regionsX: number,
    regionsY: number,
    seed: number,
): LuaMultiReturn<[GenWorld, GenData]> {
    const size = TileVector.new(regionsX * 192, regionsY * 192);
    const ground = TileMap.new(size, 4, 5, 6);
    const backwall = TileMap.new(size, 1, 2, 3);
    ground.initialize();
    backwall.initialize();
    const world: GenWorld = { size, map: { ground, backwall }, id: 1 };
    const data: GenSettings = {
        rng: Generator.new(seed),
        regionSize: PixelVector.new(regionsX, regionsY),
        surfaceLevel: 2 * 192 + 96,
        soilID: tile("tile.soil"),
        caveThreshold: 0.52,
        cavernThreshold: 40,
        densityMultiplier: 40,
        densityVariance: 0.2,
        nodeAmount: IntRange.new(40, 80),
        quantityBase: 300,
        quantityScale: 50,
        quantityVariance: 0.2,
        generationBase: 100,
        generationScale: 20,
        generationVariance: 0.3,
    };
    world.foliage = FoliageHandler.new(ground, backwall);
    world.foliage.setGenerator(data.rng);
    return $multi(world, data as GenData);
}

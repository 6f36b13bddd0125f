/** @noSelfInFile */
// A world's scenery: a sky over distant hills, lamps lighting the dark, embers rising from the
// first, all drawn by the engine's world layers (sky and backdrop in the BG pass, the lamps
// through an entity layer, the particles and the lighting in the Main pass). The objects own their
// render layers, so the scene keeps the table this returns for as long as the world is shown.
// Without a place it makes the start scene's own small world; a game passes the world it shows,
// since lighting over maps other than the drawn ones leaves every drawn pixel dark.

/** The world the scenery stands in: its maps, size in tiles, the row of its surface and the lamps' pixels. */
export interface Place {
    foreground: any;
    background: any;
    size: { x: number; y: number };
    surface: number;
    lamps: any[];
}

/** The scenery's clock, maps and layers, and its lamps by id. */
export interface Scenery {
    clock: any;
    lamps: number[];
    place: Place;
    foreground: any;
    background: any;
    sky: any;
    backdrop: any;
    lighting: any;
    entities: any;
    embers: any;
}

declare function collectgarbage(this: void, option?: "collect"): number;

const TilePixels = 16;
const Width = 96; // tiles of the start scene's world
const Height = 64;
const Surface = 18; // its sky's gradient reaches down to y 320
const LampPositions = [Vector.new(360, 420), Vector.new(900, 520)];
// Sky light reaches this many rows below the surface where no backwall stops it.
const SkyDepth = 2;
const SkyBelow = 10; // rows of the sky's last colour below that
const HillHeight = 64; // textures/sample/backdrop_hills.png

// The world's clock runs a day in four minutes (a game minute every 166 ms instead of 800).
const ClockPace = 800 / 166;

function defineEmbers(): void {
    const emitter = ParticleManager.create("embers");
    const channel = (emitter.channels as any[])[0];
    channel.life = IntRange.new(60000, 60000);
    channel.frequency = IntRange.new(40, 90);
    channel.amount = IntRange.new(1, 3);
    channel.atlas = atlases.get("flame");
    channel.lifespan = IntRange.new(700, 1400);
    channel.distribution = Rect.new(-6, -4, 12, 4);
    channel.speed = FloatRange.new(0.6, 1.4);
    channel.direction = FloatRange.new(70, 110);
    channel.scale = FloatRange.new(0.6, 1.0);
    channel.scaleDelta = -0.01;
    channel.colorStart = Color.new(255, 220, 120, 255);
    channel.colorMid = Color.new(255, 140, 40, 220);
    channel.colorEnd = Color.new(120, 40, 20, 0);
}

// The scenery: hills every 208 pixels (256 wide, 48 overlapping) across the world, standing on
// the surface, tinted by the hour.
function hillSource(place: Place) {
    const top = place.surface * TilePixels - HillHeight;
    return {
        data: { scroll: Vector.new(0.25, 0) },
        getSlices: () => {
            const slices: any[] = [];
            for (let i = 0; i * 208 <= place.size.x * TilePixels; i++) {
                slices.push(BackdropSlice.new(atlases.get("backdrop_hills"), Vector.new(i * 208, top), 256, 256));
            }
            return slices;
        },
    };
}

// The start scene's own world: empty maps with the sky lit from above.
function smallPlace(): Place {
    const foreground = TileMap.new(TileVector.new(Width, Height), 1, 2, 3);
    const background = TileMap.new(TileVector.new(Width, Height), 1, 2, 3);
    foreground.initialize();
    background.initialize();
    return { foreground, background, size: { x: Width, y: Height }, surface: Surface, lamps: LampPositions };
}

export function start(place: Place = smallPlace()): Scenery {
    const world = { clock: WorldTime.new(), lamps: [], place } as unknown as Scenery;
    world.clock.setHour(17);
    world.clock.setPace(ClockPace);
    world.foreground = place.foreground;
    world.background = place.background;

    // The sky's gradient ends just below the surface and its last colour goes on behind dips of the
    // ground; further down the ground and its backwall cover the view.
    const surface = (place.surface + SkyDepth) * TilePixels;
    world.sky = Skybox.new();
    world.sky.initialize(world.clock, 2);
    world.sky.set(atlases.get("sky_colors"), 0, [SkyboxColor.new(0, surface - 720), SkyboxColor.new(1, surface - 220),
        SkyboxColor.new(2, surface - 70), SkyboxColor.new(3, surface), SkyboxColor.new(3, surface + SkyBelow * TilePixels)]);
    world.backdrop = Backdrop.new(5);
    world.backdrop.initialize(world.clock);
    world.backdrop.transition(TileRect.new(0, 0, place.size.x, place.size.y), 0, atlases.get("backdrop_tint"),
        hillSource(place), 0);

    // Sky light down to just below the surface; under that the dark but for the lamps and what the
    // player has seen.
    world.lighting = LightingLayer.new(500, world.foreground, world.background);
    world.lighting.ambient = 60;
    world.lighting.ambientCuttoff = place.surface + SkyDepth;
    world.lighting.initialize();
    world.lighting.initializeExplored();
    world.lighting.origin = TileVector.new(1, 1);

    world.entities = EntityLayer.new(20, Vector.new(place.size.x * TilePixels, place.size.y * TilePixels), 256);
    EntityLayerManager.add(world.entities);
    defineEmbers();
    const first = place.lamps[0];
    world.embers = EntityManager.create("embers", Vector.new(first.x + 4, first.y));
    return world;
}

// Exploration spreads from here: where the player is.
export function lookFrom(world: Scenery, at: any): void {
    const x = Math.floor(at.x / TilePixels);
    const y = Math.floor(at.y / TilePixels);
    if (x >= 0 && y >= 0 && x < world.place.size.x && y < world.place.size.y) world.lighting.origin = TileVector.new(x, y);
}

// An entity that gives light of its own (the player's wisp) lights the world too.
export function addLight(world: Scenery, id: number): void {
    const entity = EntityManager.get(id);
    if (entity) world.lighting.add(entity);
}

// Lamps are kept by id and made again when a load of the entity store has replaced them.
function keepLamps(world: Scenery): void {
    world.place.lamps.forEach((position, i) => {
        if (!(world.lamps[i] && EntityManager.get(world.lamps[i]))) {
            const lamp = EntityManager.create("lamp", position);
            world.lamps[i] = lamp.id;
            world.entities.add(lamp);
            world.lighting.add(lamp);
        }
    });
}

export function update(world: Scenery, time: any): void {
    world.clock.update(time);
    keepLamps(world);
    world.entities.update(time);
    world.lighting.update(time);
    world.backdrop.update(time);
}

// The sky, backdrop and lighting take their layers with them when Lua collects them; collected now,
// they cannot draw over the next scene's own of the same indices.
export function stop(world: Scenery): void {
    EntityLayerManager.clear();
    world.lighting.disable();
    world.sky = undefined;
    world.backdrop = undefined;
    world.lighting = undefined;
    world.entities = undefined;
    collectgarbage();
}

/** @noSelfInFile */
// The sample's world: a sky over distant hills, a dark cave lit by two lamps, embers rising from
// one of them, all drawn by the engine's world layers (sky and backdrop in the BG pass, the lamps
// through an entity layer, the particles and the lighting in the Main pass). The objects own their
// render layers, so the scene keeps the table this returns for as long as the world is shown.

/** The scenery's clock, maps and layers, and its lamps by id. */
export interface Scenery {
    clock: any;
    lamps: number[];
    foreground: any;
    background: any;
    sky: any;
    backdrop: any;
    lighting: any;
    entities: any;
    embers: any;
}

const Width = 96; // tiles of 16 pixels
const Height = 64;
const LampPositions = [Vector.new(360, 420), Vector.new(900, 520)];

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

// The scenery: hills every 208 pixels (256 wide, 48 overlapping), tinted by the hour.
function hillSource() {
    return {
        data: { scroll: Vector.new(0.25, 0) },
        getSlices: () => {
            const slices: any[] = [];
            for (let i = 0; i <= 8; i++) {
                slices.push(BackdropSlice.new(atlases.get("backdrop_hills"), Vector.new(i * 208, 250), 256, 256));
            }
            return slices;
        },
    };
}

export function start(): Scenery {
    const world = { clock: WorldTime.new(), lamps: [] } as unknown as Scenery;
    world.clock.setHour(17);
    world.clock.setPace(ClockPace);
    world.foreground = TileMap.new(TileVector.new(Width, Height), 1, 2, 3);
    world.background = TileMap.new(TileVector.new(Width, Height), 1, 2, 3);
    world.foreground.initialize();
    world.background.initialize();

    world.sky = Skybox.new();
    world.sky.initialize(world.clock, 2);
    world.sky.set(atlases.get("sky_colors"), 0,
        [SkyboxColor.new(0, -400), SkyboxColor.new(1, 100), SkyboxColor.new(2, 250), SkyboxColor.new(3, 320)]);
    world.backdrop = Backdrop.new(5);
    world.backdrop.initialize(world.clock);
    world.backdrop.transition(TileRect.new(0, 0, Width, Height), 0, atlases.get("backdrop_tint"), hillSource(), 0);

    // A little sky light at the top; below that the cave stays dark but for the lamps.
    world.lighting = LightingLayer.new(500, world.foreground, world.background);
    world.lighting.ambient = 60;
    world.lighting.ambientCuttoff = 2;
    world.lighting.initialize();
    world.lighting.initializeExplored();
    world.lighting.origin = TileVector.new(1, 1);

    world.entities = EntityLayer.new(20, Vector.new(Width * 16, Height * 16), 256);
    EntityLayerManager.add(world.entities);
    defineEmbers();
    world.embers = EntityManager.create("embers", Vector.new(LampPositions[0].x + 4, LampPositions[0].y));
    return world;
}

// Lamps are kept by id and made again when a load of the entity store has replaced them.
function keepLamps(world: Scenery): void {
    LampPositions.forEach((position, i) => {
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

export function stop(_world: Scenery): void {
    EntityLayerManager.clear();
}

// Generates a populated world from a seed with the sample rules (worldgen/sample) while frames
// go on: a render layer shows the action that runs next and the progress. The generation starts
// once the point-of-interest levels have loaded (the camp is stamped from one). When the world is
// complete the scene logs how many frames it took, the surface row of a few columns and what the
// world was populated with, then shows it: the backwall and ground maps and every entity placed,
// with the camera on the camp; the arrow keys (or WASD) move the camera. Start it with
// `gloamwick Game.StartScene=scenes.worldgen`; the seed comes from the settings entry WorldSeed
// (an integer in any group of settings.json), 1234 without it. Given QuitAfterFrames it ends the
// game that many frames after the world is complete.
import * as sample from "../worldgen/sample";
import * as Architect from "../worldgen/architect";

const RegionsX = 13;
const RegionsY = 4;
const Columns = [0, 624, 1248, 1872, 2495];
const CampUid = 10;
const InputId = 2;
const Speed = 24; // pixels per fixed step
const Moves = [
    { x: -1, y: 0, keys: ["KEY_LEFT", "KEY_A"] },
    { x: 1, y: 0, keys: ["KEY_RIGHT", "KEY_D"] },
    { x: 0, y: -1, keys: ["KEY_UP", "KEY_W"] },
    { x: 0, y: 1, keys: ["KEY_DOWN", "KEY_S"] },
];

/** An input action's listener: the engine calls it without self; true keeps it listening. */
type ActionListener = (this: void) => boolean;

/** Where the camera looks, in pixels. */
interface Camera {
    x: number;
    y: number;
}

// The first solid row from the top of a column of the ground map, or -1 for an open column.
function surfaceRow(map: any, x: number): number {
    for (const y of $range(0, map.height - 1)) {
        if (map.isSolid(TileVector.new(x, y))) return y;
    }
    return -1;
}

class WorldGen {
    static create(this: void): WorldGen {
        return new WorldGen();
    }

    private frames = 0;
    private shown = 0;
    private seed!: number;
    private quitAfter?: number;
    private world!: sample.GenWorld;
    private data!: sample.GenData;
    private generator: any;
    private details: any;
    private done?: boolean;
    private layer: any;
    private entityLayer: any;
    private camera?: Camera;
    private campAt: any;

    private addProgressLayer(): any {
        const font = resource.load(ResourceType.Font, "fonts/DejaVuSans.ttf");
        const text = Text.new();
        text.handle = font;
        text.size = 24;
        text.color = Color.new(240, 230, 250, 255);
        const draw: DrawLayer = (renderer, layer, area) => {
            const details = this.details;
            if (details === undefined || this.done) return;
            this.shown += 1;
            const progress = Math.floor(details.progress * 100);
            text.value = `Generating the world: ${progress} % (${details.isCompleted ? "done" : details.status})`;
            text.position = PixelVector.new(Math.floor(area.x + 24), Math.floor(area.y + 24));
            renderer.draw(text);
        };
        return Renderer.addLayer(20, RenderPassTypes.UI, draw);
    }

    // Every entity the generation placed, drawn over the ground.
    private addEntityLayer(): any {
        const draw: DrawLayer = (renderer) => {
            for (const id of architect.placed) {
                const entity = EntityManager.get(id);
                if (entity && entity.render && entity.transform) renderer.draw(entity.transform, entity.render);
            }
        };
        return Renderer.addLayer(8, RenderPassTypes.Main, draw);
    }

    private bindCamera(): void {
        const input = InputManager.create(InputId);
        for (const move of Moves) {
            const action = input.create();
            // The action's inputs are a list numbered from 1.
            move.keys.forEach((key, i) => {
                action.inputs[i + 1] = KeyInput.new(Keyboard[key], KeyModifier.MOD_NONE);
            });
            const held: ActionListener = () => {
                const camera = this.camera;
                if (camera) {
                    camera.x += move.x * Speed;
                    camera.y += move.y * Speed;
                    this.aim(camera);
                }
                return true;
            };
            action.whilePressed.listen(held);
        }
    }

    private aim(camera: Camera): void {
        const size = Renderer.getSize();
        Renderer.setCamera(
            Rect.new(camera.x - size.x / 2, camera.y - size.y / 2, size.x, size.y),
            1,
            Rect.new(0, 0, RegionsX * 192 * 16, RegionsY * 192 * 16),
        );
    }

    // What the world holds: ore cells of the veins, wellsprings, foliage on the ground (counted on
    // every fourth row and column), and the tiles of the stamped camp.
    private census(): string {
        const { world, data } = this;
        const { ground, backwall } = world.map;
        const ores: Record<number, boolean> = {
            [Prefab.get("material.iron_ore").tile.id]: true,
            [Prefab.get("material.silver_ore").tile.id]: true,
        };
        let oreCells = 0;
        for (let i = 0; i < data.resourceNodes.length; i++) {
            const tiles = data.resourceNodes[i].tiles;
            for (let j = 0; j < tiles.length; j++) {
                if (ores[backwall.get(tiles[j]).id]) oreCells += 1;
            }
        }
        let wellsprings = 0;
        let entities = 0;
        for (const id of architect.placed) {
            const entity = EntityManager.get(id);
            if (entity) {
                entities += 1;
                if (entity.wellspring) wellsprings += 1;
            }
        }
        let foliage = 0;
        for (const y of $range(0, ground.height - 1, 4)) {
            for (const x of $range(0, ground.width - 1, 4)) {
                if (ground.get(TileVector.new(x, y)).foliage !== 0) foliage += 1;
            }
        }
        const stone = Prefab.get("tiles.stone").tile.id;
        let camp = 0;
        for (const y of $range(0, 7)) {
            for (const x of $range(0, 15)) {
                if (ground.get(TileVector.new(this.campAt.x + x, this.campAt.y + y)).id === stone) camp += 1;
            }
        }
        return (
            `${oreCells} ore cells in ${data.resourceNodes.length} veins, ${wellsprings} wellsprings, ` +
            `${entities} entities, ${foliage} sampled foliage cells, ` +
            `camp at (${this.campAt.x}, ${this.campAt.y}) with ${camp} tiles`
        );
    }

    activate(): void {
        this.seed = settings.hasEntry("WorldSeed") ? settings.getInt("WorldSeed") : 1234;
        if (settings.hasEntry("QuitAfterFrames")) this.quitAfter = settings.getInt("QuitAfterFrames");
        Architect.install();
        this.layer = this.addProgressLayer();
        this.bindCamera();
        log.info(`Worldgen: generating a world of ${RegionsX} x ${RegionsY} regions from seed ${this.seed}`);
    }

    // The generation starts once the level files have loaded: the camp comes from one of them.
    private start(): void {
        [this.world, this.data] = sample.tables(RegionsX, RegionsY, this.seed);
        this.generator = WorldGenerator.new(this.world, this.data, sample.actions());
    }

    update(time: any): void {
        this.frames += 1;
        if (this.generator === undefined) {
            if ((pois.getWorlds() as unknown[]).length > 0 && pois.getPOI(CampUid) !== undefined) this.start();
            return;
        }
        this.details = this.generator.getDetails();
    }

    private show(): void {
        const world = this.world;
        TileMapManager.add(world.map.backwall);
        TileMapManager.add(world.map.ground);
        this.entityLayer = this.addEntityLayer();
        this.camera = { x: (this.campAt.x + 8) * 16, y: (this.campAt.y + 4) * 16 };
        this.aim(this.camera);
    }

    cleanup(): void {
        if (this.done) {
            if (this.quitAfter !== undefined) {
                this.quitAfter -= 1;
                if (this.quitAfter <= 0) isRunning = false;
            }
            return;
        }
        const details = this.details;
        if (details === undefined || !(details.isCompleted || details.failed)) return;
        this.done = true;
        if (details.failed) {
            log.fail(`Worldgen: the generation failed: ${details.error}`);
            isRunning = false;
            return;
        }
        this.generator.finalize();
        const rows = Columns.map((x) => surfaceRow(this.world.map.ground, x));
        log.info(
            `Worldgen: seed ${this.seed} generated in ${this.frames} frames, progress drawn ${this.shown} times, ` +
                `surface rows ${rows.join(" ")}`,
        );
        this.campAt = this.data.poiOffset;
        log.info(`Worldgen: populated with ${this.census()}`);
        this.show();
    }

    deactivate(): void {
        InputManager.destroy(InputId);
    }
}

export { WorldGen as scene };

/** @noSelfInFile */
// The start scene. It builds a small world of lanterns, saves it and loads it back, draws the
// sample's render layer (render/showcase.lua) over a small tile map (game/world.lua) and the lit
// scenery of game.scenery (sky, hills, lamps in the dark, embers), and counts frames. The arrow
// keys (or WASD) carry the first lantern around; wolves from game.creatures run their behaviour
// trees; game.places reports the points of interest once their level files have loaded; foliage
// grows in the small world of game.garden as its days pass; game.scrolling scrolls a long list in a
// scroll area with a bar beside it. A conveyor loop carries ore into a chest and a pipe carries
// water into a tank (game.transport). A press shows its power and activity through the overlay
// system and a sprout grows through its stages (game.machines). With the settings entry
// QuitAfterFrames (an integer in any group of settings.json) it ends the game after that many
// frames. The main menu (game.screens) opens over the world.
import * as showcase from "../render/showcase";
import * as creatures from "../game/creatures";
import * as garden from "../game/garden";
import * as inventories from "../game/inventories";
import * as machines from "../game/machines";
import * as patrol from "../game/patrol";
import * as places from "../game/places";
import * as scenery from "../game/scenery";
import * as store from "../game/store";
import * as screens from "../game/screens";
import * as scrolling from "../game/scrolling";
import * as transport from "../game/transport";
import * as world from "../game/world";

declare function setmetatable<T extends object>(this: void, table: T, metatable: object): T;

/** The scene's state; its methods are those of `Splash`. */
interface SplashScene {
    frames: number;
    hooked: number;
    lantern: { x: number; y: number };
    quitAfter?: number;
    layer: any;
    tileMap: any;
    wispId: number;
    creatures: creatures.Creatures;
    garden: garden.Garden;
    transport: transport.Transport;
    scenery: scenery.Scenery;
    machines: machines.Machines;
    dialog: any;
    scrolling: scrolling.ScrollingList;
    drop?: world.Drop;
    patrol?: patrol.Patrol;
    placesReported?: boolean;
    bindMoves(): void;
}

// Pixels per fixed step while a move is held.
const Speed = 2;
const Moves = [
    { x: -1, y: 0, keys: ["KEY_LEFT", "KEY_A"] },
    { x: 1, y: 0, keys: ["KEY_RIGHT", "KEY_D"] },
    { x: 0, y: -1, keys: ["KEY_UP", "KEY_W"] },
    { x: 0, y: 1, keys: ["KEY_DOWN", "KEY_S"] },
];
const InputId = 1;
const ShowcaseLayer = 10;

function countGlowing(ids: number[]): number {
    let count = 0;
    for (const id of ids) {
        const entity = EntityManager.get(id);
        if (entity && entity.glow.strength === 3) count++;
    }
    return count;
}

// The scene table: scenes made from it (and from tables that inherit it) find its methods through
// their metatable.
const Splash = {
    __index: undefined as unknown,

    create(): SplashScene {
        return setmetatable({ frames: 0, hooked: 0, lantern: { x: 0, y: 0 } }, Splash) as SplashScene;
    },

    // One action per direction: it moves the lantern every fixed step while held and reports where
    // the lantern stopped.
    bindMoves(this: SplashScene): void {
        const input = InputManager.create(InputId);
        for (const move of Moves) {
            const action = input.create();
            const inputs: any[] = action.inputs;
            move.keys.forEach((key, i) => {
                inputs[i] = KeyInput.new(Keyboard[key], KeyModifier.MOD_NONE);
            });
            action.whilePressed.listen((): boolean => {
                this.lantern.x += move.x * Speed;
                this.lantern.y += move.y * Speed;
                return true;
            });
            action.onChange.listen((changed: any): boolean => {
                if (!changed.isPressed) {
                    log.info(`Splash: lantern moved to (${this.lantern.x}, ${this.lantern.y})`);
                }
                return true;
            });
        }
    },

    activate(this: SplashScene): void {
        if (settings.hasEntry("QuitAfterFrames")) this.quitAfter = settings.getInt("QuitAfterFrames");

        const lanterns: number[] = [];
        for (let i = 0; i < 3; i++) lanterns[i] = EntityManager.create("lantern").id;
        store.saveAndReload("saves/splash.sav");
        log.info(locale.format("splash.lanterns", countGlowing(lanterns)));
        audio.start("event:/UI/UI_WINDOW_OPEN");
        inventories.run();

        GameEvents.update.listen(() => {
            this.hooked++;
        });
        // The small world sits at the origin; a game left the camera on its camp.
        const size = Renderer.getSize();
        Renderer.setCamera(Rect.new(0, 0, size.x, size.y), 1, Rect.new(0, 0, size.x, size.y));
        this.layer = showcase.add(ShowcaseLayer);
        this.tileMap = world.create(4);

        // A wisp carrying a flame: the attachment system keeps the flame on the wisp as it drifts.
        // Entities are kept by id: a load of the store (the wolves make one) makes every entity anew.
        const wisp = EntityManager.create("wisp");
        this.wispId = wisp.id;
        const flame = EntityManager.create("flame");
        wisp.getAttachment().attach("flame", flame.id, "flame", "flame");
        this.bindMoves();
        this.creatures = creatures.start();
        this.garden = garden.start();
        this.transport = transport.start();
        this.scenery = scenery.start();
        this.machines = machines.start();
        this.dialog = screens.open((body) => {
            this.scrolling = scrolling.start(body);
        });
    },

    // A crate falls onto the tile map once the wolves' store reload is behind (a reload makes every
    // entity anew, and a body mid-fall would start over from its prefab's box).
    updateFixed(this: SplashScene, time: any): void {
        transport.update(this.transport, time);
        if (!this.drop && this.creatures && this.creatures.saved) {
            this.drop = world.drop(this.tileMap, Vector.new(300, 300), 11);
            // Prowlers from a den on the floor (row 26: y 416) patrol near the wisp.
            this.patrol = patrol.start(this.tileMap, this.wispId, Vector.new(160, 404));
        }
        if (this.drop) world.step(this.drop, time);
        if (this.patrol) patrol.step(this.patrol, time);
    },

    deactivate(this: SplashScene): void {
        InputManager.destroy(InputId);
        showcase.remove(ShowcaseLayer);
        scenery.stop(this.scenery);
        scrolling.stop(this.scrolling);
    },

    update(this: SplashScene, time: any): void {
        this.frames++;
        const wisp = EntityManager.get(this.wispId);
        if (wisp) wisp.getTransform().position.x = 64 + Math.sin(this.frames / 30) * 16;
        creatures.update(this.creatures);
        if (!this.placesReported) this.placesReported = places.report();
        garden.update(this.garden, time);
        scenery.update(this.scenery, time);
        scrolling.update(this.scrolling);
        machines.update(this.machines, time);
    },

    // Runs after the frame's update hook, so both counts cover the same frames.
    cleanup(this: SplashScene): void {
        if (this.quitAfter !== undefined && this.frames >= this.quitAfter) {
            log.info(`Splash: ${this.frames} frames, update hook called ${this.hooked} times`);
            log.info(`Splash: garden at day ${this.garden.clock.getDay()}, ${garden.describe(this.garden)}`);
            log.info(`Splash: ${machines.describe(this.machines)}`);
            audio.start("event:/UI/UI_WINDOW_CLOSE");
            isRunning = false;
        }
    },
};
Splash.__index = Splash;

export { Splash as scene };

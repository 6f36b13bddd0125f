/** @noSelfInFile */
// A machine and a plant of the sample. The press (prefab machine.press) shows its state through the
// overlay system: it starts without power and idle, gets power, then starts running, and each
// change of its overlay is logged. The sprout (prefab garden.sprout) grows through its stages in a
// plant system, is picked by hand once it flowers and grows back. Both stand in an entity layer
// of their own, which the overlay system finds through World:get(1):getLayer(3).
import type { Realms } from "./realms";

/** The press and the sprout, kept by id, with their entity layer and plant system. */
export interface Machines {
    frames: number;
    stage: number;
    entities: any;
    plants: any;
    pressId: number;
    sproutId: number;
    sprout: any;
    picked?: boolean;
}

const PressAt = Vector.new(208, 176);
const SproutAt = Vector.new(240, 192);
const OverlayLayer = 3;

declare const _G: { World?: Partial<Realms> };

// The scripts' worlds by realm, unless the game has them already.
function realmOne(entities: any): void {
    if (_G.World === undefined) _G.World = { realms: {} };
    const world = _G.World;
    if (world.get === undefined) {
        world.realms = world.realms ?? {};
        world.get = function (realm) {
            return this.realms[realm];
        };
    }
    if (world.realms && world.realms[1] === undefined) {
        world.realms[1] = {
            layers: { [OverlayLayer]: entities },
            getLayer(this: { layers: { [layer: number]: any } }, n: number) {
                return this.layers[n];
            },
        };
    }
}

function watchPress(press: any): void {
    press.getOverlay().onStateChange.listen((_: unknown, overlayState: number) => {
        log.info(`Machines: the press shows overlay state ${overlayState}`);
        return true;
    });
}

// Logs each stage the sprout shows.
function report(machines: Machines): void {
    const plant = machines.sprout.getPlant();
    if (plant.stageIndex !== machines.stage) {
        machines.stage = plant.stageIndex;
        log.info(`Machines: the sprout shows ${plant.stage.atlasKey}`);
    }
}

function plantSprout(machines: Machines, sprout: any): void {
    machines.sprout = sprout;
    machines.plants.add(sprout);
    report(machines);
    // A listener of the harvest takes the loot itself (the engine would otherwise ask the architect).
    sprout.getPlant().onHarvest.listen((_: unknown, _plant: unknown, rule: any) => {
        log.info(`Machines: picked the sprout's flower for a ${rule.loot}`);
        return true;
    });
}

export function start(): Machines {
    const machines = { frames: 0, stage: -1 } as Machines;
    machines.entities = EntityLayer.new(22, Vector.new(1536, 1024), 256);
    EntityLayerManager.add(machines.entities);
    realmOne(machines.entities);

    const press = EntityManager.create("machine.press", PressAt);
    machines.pressId = press.id;
    machines.entities.add(press);
    watchPress(press);
    const overlays = OverlaySystem.get();
    overlays.loaded();
    overlays.displayRecipe = true;

    GameEvents.plantHarvested = GameEvents.plantHarvested ?? {
        invoke(entity: any) {
            log.info(`Machines: harvested ${entity}`);
        },
    };
    machines.plants = PlantSystem.new();
    const sprout = EntityManager.create("garden.sprout", SproutAt);
    machines.sproutId = sprout.id;
    machines.entities.add(sprout);
    plantSprout(machines, sprout);
    return machines;
}

// An entity of a store that was loaded over fails on any access.
function isLive(entity: any): boolean {
    try {
        entity.id;
        return true;
    } catch {
        return false;
    }
}

// A load of the entity store makes every entity anew: the sprout joins the plant system again
// and the press's overlay is watched again.
function current(machines: Machines): LuaMultiReturn<[any, any]> {
    if (!isLive(machines.sprout)) {
        plantSprout(machines, EntityManager.get(machines.sproutId));
        watchPress(EntityManager.get(machines.pressId));
    }
    return $multi(machines.sprout, EntityManager.get(machines.pressId));
}

export function update(machines: Machines, time: any): void {
    machines.frames++;
    const [sprout, press] = current(machines);
    if (machines.frames === 30) press.getConsumer().addState(ConsumerState.Powered);
    if (machines.frames === 60) press.getConsumer().addState(ConsumerState.Running);

    machines.entities.update(time);
    machines.plants.update(time);
    report(machines);
    const plant = sprout.getPlant();
    if (plant.stageIndex === 2 && !machines.picked) {
        machines.picked = true;
        machines.plants.harvest(sprout, plant, PlantHarvestTypes.Manual, FluidType.None);
    }
}

export function describe(machines: Machines): string {
    const press = EntityManager.get(machines.pressId);
    return `press overlay state ${press.getOverlay().state}, sprout at stage ${machines.sprout.getPlant().stageIndex}`;
}

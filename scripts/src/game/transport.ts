/** @noSelfInFile */
// Conveyors and pipes of the sample: a loop of conveyors carrying ore into a chest, and a pipe
// carrying water from a pump into a tank, on a transport grid drawn at layer 12 (items too; the
// chest's collecting cells at layer 13). The scene steps both logics every fixed step.

/** A transport grid with its item and fluid logics. */
export interface Lines {
    grid: any;
    items: any;
    fluids: any;
}

/** The sample's lines, and the chest, pump and tank by id. */
export interface Transport extends Lines {
    steps: number;
    ore: number;
    chestId: number;
    pumpId: number;
    tankId: number;
    collected?: boolean;
    filled?: boolean;
}

const Layer = 12;
const CollectorLayer = 13;
const OreEvery = 40; // fixed steps between two ores put on a line
// The loop: x 2 .. 9 on rows 10 and 11, clockwise. Ore enters at the top-left corner.
const Left = 2;
const Right = 9;
const Top = 10;
const Bottom = 11;

function at(x: number, y: number): any {
    return TileVector.new(x, y);
}

function buildLoop(transport: Transport, conveyor: number): void {
    const grid = transport.grid;
    for (let x = Left; x <= Right - 1; x++) grid.set(at(x, Top), conveyor, TileDirection.Right);
    grid.set(at(Right, Top), conveyor, TileDirection.Down);
    for (let x = Right; x >= Left + 1; x--) grid.set(at(x, Bottom), conveyor, TileDirection.Left);
    grid.set(at(Left, Bottom), conveyor, TileDirection.Up);

    // The chest collects from two cells of the bottom row.
    const chest = EntityManager.create("transport.collector_chest");
    chest.collector.addTile(at(5, Bottom), TileDirection.Down);
    chest.collector.addTile(at(6, Bottom), TileDirection.Down);
    chest.collector.visualize = true;
    transport.chestId = chest.id;
    transport.items.addCollector(chest.id);
    transport.items.setCollectorState(chest.id, false);
}

// The tank's one input (a sink lists its inputs from the first).
function tankInput(tank: any): any {
    return (tank.fluidSink.inputs as any[])[0];
}

function buildPipe(transport: Transport, pipe: number): void {
    const pump = EntityManager.create("structure.pump");
    (pump.fluidSource.outputs as any[])[0].position = at(2, 14);
    const tank = EntityManager.create("transport.tank");
    tankInput(tank).position = at(9, 14);
    transport.pumpId = pump.id;
    transport.tankId = tank.id;
    transport.fluids.addSource(pump.id);
    transport.fluids.addSink(tank.id);
    for (let x = 3; x <= 8; x++) transport.grid.set(at(x, 14), pipe, TileDirection.Right);
    transport.fluids.evaulatePipeChanges();
}

/** An empty grid of `size` cells, drawn at layer 12 (collecting cells at 13), with its logics. */
export function createLines(size: any): Lines {
    const grid = TransportSystem.new(size, 1, 2, Layer, 3);
    grid.initialize();
    const items = ItemTransportLogic.new(grid);
    items.initialize(CollectorLayer);
    const fluids = FluidTransportLogic.new(grid);
    fluids.initialize();
    return { grid, items, fluids };
}

/**
 * The `steps`-th fixed step of the lines: a new ore enters at `entry` every 40 steps while that
 * cell is free, the pump refills itself, and items and fluids move.
 */
export function stepLines(lines: Lines, steps: number, entry: any, ore: number, pumpId: number, time: any): void {
    if (steps % OreEvery === 1 && lines.items.canPlaceItem(entry)) lines.items.placeItem(entry, ore);
    const pump = EntityManager.get(pumpId);
    if (pump) pump.fluidSource.setQuantity(0, 100);
    lines.items.updateFixed(time);
    lines.fluids.updateFixed(time);
    lines.grid.cleanup();
}

export function start(): Transport {
    const transport = createLines(TileVector.new(32, 32)) as Transport;
    transport.steps = 0;
    transport.ore = Prefab.getID("material.ore");
    buildLoop(transport, Prefab.get("transport.conveyor").transport.id);
    buildPipe(transport, Prefab.get("transport.pipe").transport.id);
    return transport;
}

export function update(transport: Transport, time: any): void {
    transport.steps++;
    stepLines(transport, transport.steps, at(Left, Top), transport.ore, transport.pumpId, time);

    const chest = EntityManager.get(transport.chestId);
    if (!transport.collected && chest && chest.inventory.quantity(transport.ore) > 0) {
        transport.collected = true;
        log.info("Transport: the chest collected its first ore");
    }
    const tank = EntityManager.get(transport.tankId);
    if (!transport.filled && tank && tankInput(tank).quantity > 0) {
        transport.filled = true;
        log.info(`Transport: the tank holds ${tankInput(tank).quantity} water`);
    }
}

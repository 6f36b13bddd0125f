// The camp's factory: a conveyor line carries ore to an ore washer and a pipe carries water from a
// pump to it; the washer turns each ore and 10 units of water into iron ore. Both lines sit on a
// transport grid the size of the world (game/transport's lines).
import { createLines, Lines, stepLines } from "../game/transport";

const Length = 8; // cells of each line
// Rows from the origin: the pipe lies on the conveyor line, which runs along the ground into the
// washer at its end.
const PipeRow = 0;
const ConveyorRow = 1;
/** The cells the factory takes from its origin: the lines and the washer. */
export const Size = { x: Length + 1, y: 2 };
const WashSteps = 30; // fixed steps a wash takes
const WaterPerWash = 10;

export interface Factory extends Lines {
  origin: { x: number; y: number };
  washerId: number;
  pumpId: number;
  steps: number;
  washing: number; // steps into the current wash
  washed: number;
}

function cell(this: void, factory: Factory, dx: number, dy: number): any {
  return TileVector.new(factory.origin.x + dx, factory.origin.y + dy);
}

// An empty grid with its item and fluid logic.
export function create(this: void, size: any, origin: { x: number; y: number }): Factory {
  const factory = createLines(size) as Factory;
  factory.origin = origin;
  factory.washerId = 0;
  factory.pumpId = 0;
  factory.steps = 0;
  factory.washing = 0;
  factory.washed = 0;
  return factory;
}

// The machines join the logic (after a build, or after a load brought the grid back).
function connect(this: void, factory: Factory): void {
  factory.items.addCollector(factory.washerId);
  factory.items.setCollectorState(factory.washerId, false);
  factory.fluids.addSource(factory.pumpId);
  factory.fluids.addSink(factory.washerId);
}

// Lays both lines and places the washer at their ends and the pump at the pipe's start.
export function build(this: void, factory: Factory): void {
  const conveyor = Prefab.get("transport.conveyor").transport.id;
  const pipe = Prefab.get("transport.pipe").transport.id;
  for (let x = 0; x < Length; x++) factory.grid.set(cell(factory, x, ConveyorRow), conveyor, TileDirection.Right);
  for (let x = 1; x < Length - 1; x++) factory.grid.set(cell(factory, x, PipeRow), pipe, TileDirection.Right);

  const at = cell(factory, Length, ConveyorRow);
  const washer = EntityManager.create("play.washer", Vector.new(at.x * 16, at.y * 16));
  washer.collector.addTile(cell(factory, Length - 1, ConveyorRow), TileDirection.Right);
  washer.fluidSink.inputs[1].position = cell(factory, Length - 1, PipeRow);
  const pump = EntityManager.create("structure.pump");
  pump.fluidSource.outputs[1].position = cell(factory, 0, PipeRow);
  factory.washerId = washer.id;
  factory.pumpId = pump.id;
  connect(factory);
  factory.fluids.evaulatePipeChanges();
}

function wash(this: void, factory: Factory, washer: any): void {
  const ore = Prefab.getID("material.ore");
  const water = washer.fluidSink.inputs[1];
  const consumer = washer.getConsumer();
  if (washer.inventory.quantity(ore) === 0 || water.quantity < WaterPerWash) {
    if (consumer.isRunning) consumer.removeState(ConsumerState.Running);
    return;
  }
  if (!consumer.isRunning) {
    consumer.addState(ConsumerState.Powered);
    consumer.addState(ConsumerState.Running);
  }
  factory.washing += 1;
  if (factory.washing < WashSteps) return;
  factory.washing = 0;
  washer.inventory.remove(Item.create("material.ore", 1), true);
  washer.fluidSink.setQuantity(0, water.quantity - WaterPerWash);
  washer.inventory.add(Item.create("material.iron_ore", 1), InventoryFeatures.Deposit, true);
  factory.washed += 1;
  if (factory.washed === 1) log.info(locale.format("play.washed", 1));
}

export function update(this: void, factory: Factory, time: any): void {
  factory.steps += 1;
  stepLines(factory, factory.steps, cell(factory, 0, ConveyorRow), Prefab.getID("material.ore"), factory.pumpId, time);
  const washer = EntityManager.get(factory.washerId);
  if (washer) wash(factory, washer);
}

// The grid, the items on it and the pipe networks (the machines are in the entity store).
export function save(this: void, factory: Factory, out: any): void {
  factory.grid.serialize(out);
  factory.items.serialize(out);
  factory.fluids.serialize(out);
}

// False (logged by the logic) when a section is damaged.
export function load(this: void, factory: Factory, input: any): boolean {
  if (factory.grid.deserialize(input) !== true || factory.items.deserialize(input) !== true ||
    factory.fluids.deserialize(input) !== true) {
    return false;
  }
  connect(factory);
  return true;
}

// What each conveyor cell carries (0 for nothing), from the line's start.
export function cells(this: void, factory: Factory): number[] {
  const items: number[] = [];
  for (let x = 0; x < Length; x++) items.push(factory.items.getItem(cell(factory, x, ConveyorRow)));
  return items;
}

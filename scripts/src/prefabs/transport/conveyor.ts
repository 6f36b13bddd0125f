// A conveyor tube: items ride it one cell at a time, 150 ms a cell.
const conveyor = Prefab.getCurrent();
conveyor.addRender("conveyor");
conveyor.addTransport({ type: TransportTileType.Tube, speed: 150 });

export {};

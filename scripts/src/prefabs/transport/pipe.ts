// A pipe: 10 units of fluid pass each of its junctions a second.
const pipe = Prefab.getCurrent();
pipe.addRender("pipe");
pipe.addTransport({ type: TransportTileType.Pipe, speed: 10 });

export {};

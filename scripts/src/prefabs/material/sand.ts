// An item kind: sand, in stacks of 20, and the tile that hosts sandstone veins.
const sand = Prefab.getCurrent();
sand.addItem({ stack: 20, categories: ["material"] });
sand.addRender("tile_moss");
sand.addTile({ autotiling: AutotilingType.NEVER, frameSize: PixelVector.new(16, 16), isSlopeable: false, opacity: 40 });

export {};

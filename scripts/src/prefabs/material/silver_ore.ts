// An item kind: silver ore, and the tile of its veins in the backwall of generated worlds.
const ore = Prefab.getCurrent();
ore.addItem({ stack: 50, categories: ["material"] });
ore.addRender("ore");
ore.addTile({ autotiling: AutotilingType.NEVER, frameSize: PixelVector.new(16, 16), isSlopeable: false, opacity: 40 });

export {};

// Sandstone: a tile resource whose veins grow in sand.
const sandstone = Prefab.getCurrent();
sandstone.addRender("tile_stone");
sandstone.addTile({ autotiling: AutotilingType.NEVER, frameSize: PixelVector.new(16, 16), isSlopeable: false });

export {};

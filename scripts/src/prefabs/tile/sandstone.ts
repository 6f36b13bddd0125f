// Sandstone: a tile resource whose veins grow in sand. Light fades through it over a few tiles.
const sandstone = Prefab.getCurrent();
sandstone.addRender("tile_stone");
sandstone.addTile({ autotiling: AutotilingType.NEVER, frameSize: PixelVector.new(16, 16), isSlopeable: false, opacity: 40 });

export {};

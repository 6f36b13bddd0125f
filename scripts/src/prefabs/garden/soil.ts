// The garden's ground: a tile type that moss covers and vines hang from.
const soil = Prefab.getCurrent();
soil.addRender("tile_stone");
soil.addTile({ tags: ["soil"], autotiling: AutotilingType.NEVER, frameSize: PixelVector.new(16, 16), isSlopeable: false, opacity: 40 });

export {};

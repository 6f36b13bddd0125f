// The soil of generated worlds: the ground and backwall below the surface, and what ore veins and
// cave moss grow in. Light fades through it over a few tiles instead of stopping at its face.
const soil = Prefab.getCurrent();
soil.addRender("tile_stone");
soil.addTile({ tags: ["soil"], autotiling: AutotilingType.NEVER, frameSize: PixelVector.new(16, 16), isSlopeable: false, opacity: 40 });

export {};

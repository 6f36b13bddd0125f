// A tile type: mossy ground, drawn over stone where they meet (higher priority).
const moss = Prefab.getCurrent();
moss.addRender("tile_moss");
moss.addTile({
    autotiling: AutotilingType.NEVER,
    frameSize: PixelVector.new(16, 16),
    isSlopeable: false,
    opacity: 40, // light fades through it over a few tiles instead of stopping at its face
    priority: 1,
    friction: 0.6,
});

export {};

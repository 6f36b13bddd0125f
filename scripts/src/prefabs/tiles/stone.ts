// A tile type: solid stone, one 16 x 16 frame (textures/sample/tile_stone.png).
const stone = Prefab.getCurrent();
stone.addRender("tile_stone");
stone.addTile({
    autotiling: AutotilingType.NEVER,
    frameSize: PixelVector.new(16, 16),
    isSlopeable: false,
    opacity: 40, // light fades through it over a few tiles instead of stopping at its face
    friction: 0.8,
});

export {};

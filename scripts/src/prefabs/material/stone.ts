// An item kind: stone, in stacks of 20. Also a tile type: the host rock that world generation
// grows around ore veins.
const stone = Prefab.getCurrent();
stone.addItem({ stack: 20, categories: ["material"] });
stone.addRender("tile_stone");
stone.addTile({
    autotiling: AutotilingType.NEVER,
    frameSize: PixelVector.new(16, 16),
    isSlopeable: false,
    opacity: 40, // light fades through it over a few tiles instead of stopping at its face
    friction: 0.8,
});

export {};

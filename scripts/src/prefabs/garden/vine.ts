// A vine: a tile of its own that hangs from soil or from more vine and grows downward.
const foliage = Prefab.getCurrent();
// Its art: the foliage layer draws it as a tile of one 16 x 16 frame.
foliage.addRender("tile_moss");
foliage.addTile({ autotiling: AutotilingType.NEVER, frameSize: PixelVector.new(16, 16), isSlopeable: false });
foliage.addFoliage({
    growthType: GrowthType.Vine,
    timeRange: IntRange.new(32, 96),
    growthAltitude: IntRange.new(0, 64),
    growChance: 80,
    growthDirection: Direction.Bottom,
    supportDirection: Direction.Top,
    compatibilities: [Prefab.getID("garden.soil")],
});

export {};

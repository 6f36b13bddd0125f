// Moss: an overlay on soil with air beside it. It creeps along the surface and now and then
// spreads to a patch up and left of itself.
const foliage = Prefab.getCurrent();
// Its art: the foliage layer draws it as a tile of one 16 x 16 frame.
foliage.addRender("tile_moss");
foliage.addTile({ autotiling: AutotilingType.NEVER, frameSize: PixelVector.new(16, 16), isSlopeable: false });
foliage.addFoliage({
    type: FoliageType.Overlay,
    priority: FoliagePriority.Low,
    timeRange: IntRange.new(16, 64),
    growthAltitude: IntRange.new(0, 64),
    growChance: 60,
    compatibilities: [Prefab.getID("garden.soil")],
    spreadChance: 40,
    spreadRange: TileVector.new(12, 6),
    spreadTimeRange: IntRange.new(50, 150),
});

export {};

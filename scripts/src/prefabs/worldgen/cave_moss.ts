// Moss of the caverns: an overlay on soil that world generation scatters on cavern floors and
// lets grow before the world is handed over.
const moss = Prefab.getCurrent();
moss.addRender("tile_moss");
moss.addTile({ autotiling: AutotilingType.NEVER, frameSize: PixelVector.new(16, 16), isSlopeable: false });
moss.addFoliage({
    type: FoliageType.Overlay,
    priority: FoliagePriority.Low,
    timeRange: IntRange.new(60000, 240000),
    growthAltitude: IntRange.new(0, 4096),
    growChance: 40,
    compatibilities: [Prefab.getID("tile.soil")],
});

export {};

-- A vine: a tile of its own that hangs from soil or from more vine and grows downward.
Prefab.getCurrent():addFoliage({
  growthType = GrowthType.Vine,
  timeRange = IntRange.new(32, 96),
  growthAltitude = IntRange.new(0, 64),
  growChance = 80,
  growthDirection = Direction.Bottom,
  supportDirection = Direction.Top,
  compatibilities = { Prefab.getID("garden.soil") },
})

// A sprout that grows by itself from a seed to a shoot (a few hundred milliseconds each) and then
// flowers; picking the flower by hand yields a seed and the plant grows back from the shoot.
const sprout = Prefab.getCurrent();
sprout.addTransform();
sprout.addRender("sprout_seed", { layer: 2 });
sprout.addPlant({
    stages: [
        PlantStageTimer.new("sprout_seed", IntRange.new(300, 500), 1, 0, []),
        PlantStageTimer.new("sprout_shoot", IntRange.new(300, 500), 2, 0, []),
        PlantStage.new("sprout_bloom", -1, 0, [{ type: PlantHarvestTypes.Manual, loot: "seed", stage: 1 }]),
    ],
    area: Vector.new(1, 1),
    dropPosition: Vector.new(0, -8),
});

export {};

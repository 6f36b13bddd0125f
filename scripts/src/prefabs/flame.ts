// The flame a wisp carries: it plays "flame.<tag>" in step with the wisp's "wisp.<tag>" and sits
// with its "flame" slice on the wisp's.
const flame = Prefab.getCurrent();
flame.addTransform();
flame.addRender("flame", { layer: 2 });
flame.addAnimation({});

export {};

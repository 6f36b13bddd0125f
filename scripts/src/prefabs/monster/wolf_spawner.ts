// A den that wolves come out of: world generation puts one in most regions.
const den = Prefab.getCurrent();
den.addTransform();
den.addRender("flame", { layer: 2 });

export {};

// An item kind: wood, in stacks of 50.
Prefab.getCurrent().addItem({ stack: 50, categories: ["material", "fuel"], materialSound: "WOOD" });

export {};

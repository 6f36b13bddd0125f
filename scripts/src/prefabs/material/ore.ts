// An item kind: ore, in stacks of 50, drawn with the ore icon while it rides a conveyor.
Prefab.getCurrent().addItem({ stack: 50, icon: "ore", categories: ["material"] });

export {};

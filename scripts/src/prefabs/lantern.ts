// A lantern: an entity that glows.
Prefab.getCurrent().addGlow({ strength: 3 });

export {};

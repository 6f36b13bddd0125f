// A press: a machine that draws power and shows its state (idle, unpowered, running) through the
// overlay system. Made without power and not running, its overlay starts as NoPower + Inactive.
const press = Prefab.getCurrent();
press.addTransform();
press.addRender("press", { layer: 2 });
press.addConsumer({ idlePower: 2, activePower: 12 });
press.addFabricator({ recipe: "plank", site: CraftSite.Assembler });
press.addOverlay();

export {};

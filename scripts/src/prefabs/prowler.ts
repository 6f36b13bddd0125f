// A prowler: a small creature that walks its patrol around the den that made it (game/patrol).
import * as patrol from "../game/patrol";

const prowler = Prefab.getCurrent();
prowler.addTransform();
prowler.addRender("gem_1", { layer: 2 });
prowler.getRender().bounds = Rect.new(0, 0, 12, 12);
prowler.addAnimation({});
prowler.addPhysics({
    body: Rect.new(0, 0, 12, 12),
    type: 2,
    layer: PhysicsLayers.MONSTER,
    filter: PhysicsLayers.GROUND,
    restitution: 0,
    awake: true,
    enabled: true,
});
prowler.addStats({ stats: { HP: Stat.new(8, 0, 8) } });
prowler.addBehavior({ tree: patrol.prowlerTree() });
prowler.addLocation({ realm: patrol.Realm });

// A den: a spawner that keeps up to three prowlers about while the player is near.
import * as patrol from "../game/patrol";

const den = Prefab.getCurrent();
den.addTransform();
den.addRender("gem_2", { layer: 2 });
den.addSpawner({ total: 3, frequency: 1000, monster: "prowler", sfx: "" });
den.addLocation({ realm: patrol.Realm });

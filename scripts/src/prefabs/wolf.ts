// A wolf: a creature with hit points and a behaviour tree.
import * as creatures from "../game/creatures";

const wolf = Prefab.getCurrent();
wolf.addStats({ stats: { HP: Stat.new(20, 0, 20) } });
wolf.addEnmity();
wolf.addCombat({ team: CombatTeam.Monster, healthbarOffset: Vector.new(8, 16) });
wolf.addBehavior({ tree: creatures.wolfTree() });

/** @noSelfInFile */
// Wolves that run a behaviour tree built here. Once their trees have ticked a few times the module
// saves the entity store, loads it back and reports whether every wolf came back with its tree's
// state and blackboard.

import * as store from "./store";

/** The wolves of the sample, by entity id, and whether their save and load is behind. */
export interface Creatures {
    ids: number[];
    saved?: boolean;
}

/** What a wolf's blackboard holds. */
interface Blackboard {
    steps: number;
    awake: boolean;
    target: number | undefined;
}

// Each pass: count a step on the blackboard, mark the wolf awake, check the wolf it watches (and
// forget it once it is gone), then rest for three fixed steps.
export function wolfTree(): any {
    return BehaviorTree.new("wolf").root(
        SequenceNode.new("prowl")
            .add(ScriptTaskNode.new("count", {
                onUpdate: (data: any) => {
                    data.setInt("steps", data.getInt("steps") + 1);
                    return BehaviorStatus.Success;
                },
            }))
            .add(SetEntryNode.new("wake", { entry: "awake", boolValue: true }))
            .add(SelectorNode.new("watch")
                .add(ValidateTargetNode.new("check", { entry: "target" }))
                .add(ForceSuccessNode.new("forget").set(RemoveEntryNode.new("drop", { entry: "target" }))))
            .add(WaitNode.new("rest", 48)));
}

function snapshot(ids: number[]): Blackboard[] {
    return ids.map((id) => {
        const data = EntityManager.get(id).getBehavior().data;
        return { steps: data.getInt("steps"), awake: data.getBool("awake"), target: data.getEntityEntry("target") };
    });
}

export function start(): Creatures {
    const ids = [EntityManager.create("wolf").id, EntityManager.create("wolf").id];
    // Each wolf watches the other.
    EntityManager.get(ids[0]).getBehavior().data.setEntity("target", ids[1]);
    EntityManager.get(ids[1]).getBehavior().data.setEntity("target", ids[0]);
    return { ids };
}

export function update(state: Creatures): void {
    if (state.saved || EntityManager.get(state.ids[0]).getBehavior().data.getInt("steps") < 3) return;
    state.saved = true;
    const before = snapshot(state.ids);
    store.saveAndReload("saves/creatures.sav");

    const after = snapshot(state.ids);
    for (let i = 0; i < before.length; i++) {
        const [a, b] = [before[i], after[i]];
        if (a.steps !== b.steps || a.awake !== b.awake || a.target !== b.target) {
            log.warn(`Creatures: wolf ${i + 1} came back with steps ${b.steps} instead of ${a.steps}`);
            return;
        }
    }
    log.info(`Creatures: ${after.length} wolves kept their trees through a save and load (steps ${after[0].steps}, ` +
        `${after[1].steps})`);
}

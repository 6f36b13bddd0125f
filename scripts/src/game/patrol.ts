/** @noSelfInFile */
// Prowlers on the sample's tile map. A den (a spawner) on the floor keeps three of them alive while
// the player (the wisp) is within range; each runs a behaviour tree that picks a spot on the floor
// near its home, walks there and looks about. The realm's world table is what the engine's leaves
// and spawner ask `World` for.
import World from "./realms";

/** The realm the prowlers live in. */
export const Realm = 1;

/** The realm of the patrol, its den, and which prowlers have walked away from home. */
export interface Patrol {
    realm: PatrolRealm;
    denId: number;
    walked: { [id: number]: boolean };
    full?: boolean;
    walks?: number;
}

interface PatrolRealm {
    physics: any;
    ground: { map: any; create(): boolean; damage(): boolean };
    players: number[];
    time: any;
    isPlayerWithinRange(this: PatrolRealm, position: any, range: number): boolean;
}

// Pick a spot 48 to 160 pixels from home, walk there (giving up after 4 s), look about.
export function prowlerTree(): any {
    return BehaviorTree.new("prowler").root(
        SequenceNode.new("patrol")
            .add(PathRoamNode.new("pick", { movement: MovementType.Walk, entry: "home", distance: FloatRange.new(48, 160) }))
            .add(ForceSuccessNode.new("go").set(MoveToNode.new("walk", {
                movement: MovementType.Walk,
                acceleration: Vector.new(0.5, 0),
                speed: Vector.new(1.5, 8),
                acceptableRadius: 8,
                horizontalOnly: true,
                timeout: 4000,
            })))
            .add(WaitNode.new("look", 600)));
}

// The realm over `map` with the wisp as its player, and the den on the floor at `at`.
export function start(map: any, playerId: number, at: any): Patrol {
    const physics = PhysicsWorld.new(Vector.new(0, 0.25), Vector.new(map.width * 16, map.height * 16));
    physics.setTileMap(map);
    const realm: PatrolRealm = {
        physics,
        // The prowlers neither dig nor build: the ground refuses.
        ground: {
            map,
            create() {
                return false;
            },
            damage() {
                return false;
            },
        },
        players: [playerId],
        time: WorldTime.new(),
        isPlayerWithinRange(position, range) {
            for (const id of this.players) {
                const player = EntityManager.get(id);
                if (player) {
                    const p = player.getTransform().position;
                    const [dx, dy] = [p.x - position.x, p.y - position.y];
                    if (dx * dx + dy * dy <= range * range) return true;
                }
            }
            return false;
        },
    };
    World.set(Realm, realm);

    const den = EntityManager.create("den", at);
    den.getRender().center = at;
    return { realm, denId: den.id, walked: {} };
}

// One physics step of the realm; reports the den's population and the prowlers' first walks.
export function step(state: Patrol, time: any): void {
    state.realm.physics.updateFixed(time);
    const den = EntityManager.get(state.denId);
    if (!den) return;
    const monsters: number[] = den.getSpawner().monsters;
    if (!state.full && monsters.length === den.getSpawner().total) {
        state.full = true;
        log.info(`Patrol: the den keeps ${monsters.length} prowlers near the player`);
    }
    for (let i = 0; i < monsters.length; i++) {
        const id = monsters[i];
        const prowler = EntityManager.get(id);
        if (prowler && !state.walked[id]) {
            const home = prowler.getBehavior().data.getVector("home");
            const p = prowler.getTransform().position;
            if (Math.abs(p.x - home.x) >= 32) {
                state.walked[id] = true;
                state.walks = (state.walks ?? 0) + 1;
                if (state.walks === 1) {
                    log.info(`Patrol: a prowler walked from x ${Math.floor(home.x)} to x ${Math.floor(p.x)}`);
                }
            }
        }
    }
}

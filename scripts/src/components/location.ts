// A script component: the realm an entity is in. Creatures and spawners carry it; the engine's
// behaviour leaves and the spawner system read its "realm" to ask `World` for the realm's world.
class Location {
    static type = "location";
    static cid = 0x0bf5a9a6;
    static serialization = 254;

    realm: number;

    constructor(data?: { realm?: number }) {
        this.realm = data?.realm ?? 0;
    }

    serialize(stream: any): void {
        stream.int32(this.realm);
    }

    deserialize(stream: any): void {
        this.realm = stream.int32();
    }
}

export { Location as component };

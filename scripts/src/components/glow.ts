// A script component: how brightly an entity glows. Saved as a Lua object.
import "../game/events";

class Glow {
    static type = "glow";
    static cid = hash.hash_str32("glow");
    static serialization = 254;

    strength: number;

    constructor(data?: { strength?: number }) {
        this.strength = data?.strength ?? 1;
    }

    serialize(stream: any): void {
        stream.int32(this.strength);
    }

    deserialize(stream: any): void {
        this.strength = stream.int32();
    }
}

export { Glow as component };

/** @noSelfInFile */
// The points of interest of data/pois: their level files load asynchronously after start-up, so
// this waits for the first world and then logs what a few queries find.

interface Relationship {
    name: string;
    distance: { min: number; max: number };
}

function names(levels: { identifier: string }[]): string {
    const out: string[] = [];
    for (let i = 0; i < levels.length; i++) out.push(levels[i].identifier);
    return out.join(", ");
}

// True once the worlds were there and the report was logged.
export function report(): boolean {
    if ((pois.getWorlds() as unknown[]).length === 0) return false;
    const camp = pois.getPOI(10);
    const nearest = (camp.relationships as Relationship[])[0];
    log.info(`Places: ${(pois.getWorld(0).levels as unknown[]).length} levels; NPC places: ` +
        `${names(pois.queryPOIs(POIQuery.new(PointOfInterestType.Npc)))}` +
        `; underground: ${names(pois.queryPOIs(POIQuery.new(0, 64, 0, "", false)))}` +
        `; on the surface: ${names(pois.queryPOIs(POIQuery.new(true)))}` +
        `; ${camp.identifier} lies ${nearest.distance.min} to ${nearest.distance.max} from a ${nearest.name}`);
    return true;
}

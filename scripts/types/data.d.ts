// Types of the sample game's own script objects that more than one module uses.

/** A render layer's draw callback (`Renderer.addLayer`): the engine calls it without self. */
type DrawLayer = (this: void, renderer: any, layer: any, area: any) => void;

/**
 * The placement scripts of world generation (worldgen/architect): the terraform rules ask it to
 * place entities and it lists every entity placed. The engine calls its methods with a colon.
 */
interface Architect {
    /** The ids of every entity placed, in order. */
    placed: number[];
    /** The cells (y * 65536 + x) that already hold an entity. */
    taken: Record<number, boolean>;
    calculateCreatePlacement(worldId: number, prototype: any, position: any, count: number): any;
    forcePlacement(world: any, prototype: any, cell: any, count: number): any;
}
declare let architect: Architect;

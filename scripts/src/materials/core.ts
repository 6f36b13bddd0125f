// The materials the engine draws with by name: sprites, the three outline shapes, the composite
// of the pass targets and the tiles. None tests depth: the renderer sorts what a layer queued from
// back to front itself.

/** Uniform names and their kinds (`UniformType`), added to a material in table order. */
type Uniforms = Record<string, number>;

// Colours blend by their alpha, while alpha itself adds up as coverage: a target cleared to
// nothing then holds its picture premultiplied by alpha, so that what was drawn at half strength
// keeps half strength when the target is laid over the next one (see "fullscreen").
const Over = render.STATE_BLEND_FUNC_SEPARATE(
    render.STATE_BLEND_SRC_ALPHA,
    render.STATE_BLEND_INV_SRC_ALPHA,
    render.STATE_BLEND_ONE,
    render.STATE_BLEND_INV_SRC_ALPHA,
);

function material(name: string, vertex: string, fragment: string, primitive?: number, blend: number = Over): any {
    const m = Renderer.createMaterial(name);
    m.addState(render.STATE_WRITE_RGB);
    m.addState(render.STATE_WRITE_A);
    m.addState(blend);
    if (primitive !== undefined) m.addState(primitive);
    m.setVertexShader(vertex);
    m.setFragmentShader(fragment);
    return m;
}

material("sprite", "sprite.vert", "sprite.frag");
material("sprite_illum", "sprite.vert", "sprite_illum.frag");
material("rectangle", "rectangle.vert", "shape.frag", render.STATE_PT_LINES);
material("line", "line.vert", "shape.frag", render.STATE_PT_LINES);
material("circle", "circle.vert", "shape.frag", render.STATE_PT_LINES);
material("tile", "tile.vert", "tile.frag");
material("tile_illum", "tile.vert", "tile_illum.frag");

// A render target drawn as a sprite: the pass targets onto the back buffer, a scroll area's
// content onto the UI. Its colours are premultiplied already.
material("fullscreen", "sprite.vert", "sprite.frag", undefined, render.STATE_BLEND_NORMAL);

// The world's drawing layers: lighting, backdrop, sky and the realm map. The engine sets their
// uniforms and samplers by name, so each is added here first.
function uniforms(m: any, list: Uniforms): any {
    for (const name in list) m.addUniform(name, list[name]);
    return m;
}

uniforms(material("backdrop", "sprite.vert", "backdrop.frag"), {
    colormap: UniformType.Sampler,
    time: UniformType.Vec4,
});
uniforms(material("sky_box", "sky_box.vert", "sky_box.frag"), {
    previousColormap: UniformType.Sampler,
    currentColormap: UniformType.Sampler,
    time: UniformType.Vec4,
});
uniforms(material("realm_map", "sprite.vert", "realm_map.frag"), {
    colormap: UniformType.Sampler,
    tileCount: UniformType.Vec4,
});
uniforms(material("solid_color", "sprite.vert", "solid_color.frag"), { color: UniformType.Vec4 });

// The lighting chain draws whole targets: each step overwrites its target, only the glow adds.
function fullscreen(name: string, fragment: string, list: Uniforms = {}, blend?: number): any {
    const m = Renderer.createMaterial(name);
    m.addState(render.STATE_WRITE_RGB);
    m.addState(render.STATE_WRITE_A);
    if (blend !== undefined) m.addState(blend);
    m.setVertexShader("fullscreen_triangle.vert");
    m.setFragmentShader(fragment);
    return uniforms(m, list);
}

const S = UniformType.Sampler;
const V = UniformType.Vec4;
fullscreen("bloom", "copy.frag", { main_texture: S, main_depth: S, illum_depth: S });
fullscreen("vertical_blur", "vertical_blur.frag", { texelSize: V });
fullscreen("horizontal_blur", "horizontal_blur.frag", { texelSize: V });
fullscreen("apply_lighting", "apply_lighting.frag", {
    main_texture: S,
    illum_texture: S,
    main_depth: S,
    depthThreshold: V,
    subtile: V,
    lightingData: V,
});
fullscreen("lighting_depth", "copy.frag", { main_depth: S, depthThreshold: V });
fullscreen("fullscreen_lighting", "copy.frag");
fullscreen("explored_lighting", "copy.frag");
fullscreen(
    "apply_bloom",
    "apply_bloom.frag",
    { lighting_texture: S, main_depth: S, depthThreshold: V, subtile: V, lightingData: V },
    render.STATE_BLEND_ADD,
);

export {};

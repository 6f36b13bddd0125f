local ____lualib = require("lualib_bundle")
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["5"] = 8,["6"] = 9,["7"] = 10,["8"] = 11,["9"] = 12,["10"] = 13,["11"] = 13,["13"] = 14,["14"] = 15,["15"] = 16,["16"] = 8,["17"] = 19,["18"] = 20,["19"] = 21,["20"] = 21,["21"] = 21,["22"] = 21,["23"] = 21,["24"] = 21,["25"] = 21,["26"] = 22,["27"] = 22,["28"] = 22,["29"] = 22,["30"] = 22,["31"] = 22,["32"] = 22,["33"] = 23,["34"] = 23,["35"] = 23,["36"] = 23,["37"] = 23,["38"] = 23,["39"] = 23,["40"] = 24,["41"] = 25,["42"] = 28,["43"] = 32,["44"] = 33,["45"] = 33,["47"] = 34,["48"] = 32,["49"] = 37,["50"] = 37,["51"] = 37,["52"] = 37,["53"] = 37,["54"] = 41,["55"] = 41,["56"] = 41,["57"] = 41,["58"] = 41,["59"] = 46,["60"] = 46,["61"] = 46,["62"] = 46,["63"] = 46,["64"] = 50,["65"] = 50,["66"] = 50,["67"] = 50,["68"] = 50,["69"] = 53,["70"] = 53,["71"] = 53,["73"] = 54,["74"] = 55,["75"] = 56,["76"] = 57,["77"] = 57,["79"] = 58,["80"] = 59,["81"] = 60,["82"] = 53,["83"] = 63,["84"] = 64,["85"] = 65,["86"] = 66,["87"] = 67,["88"] = 68,["89"] = 68,["90"] = 68,["91"] = 68,["92"] = 68,["93"] = 68,["94"] = 68,["95"] = 68,["96"] = 76,["97"] = 77,["98"] = 78,["99"] = 79,["100"] = 79,["101"] = 79,["102"] = 79,["103"] = 82,["104"] = 82,["105"] = 82,["106"] = 82,["107"] = 82,["108"] = 82,["109"] = 79,["110"] = 79,["111"] = 79});
local ____exports = {}
local function material(self, name, vertex, fragment, primitive)
    local m = Renderer.createMaterial(name)
    m:addState(render.STATE_WRITE_RGB)
    m:addState(render.STATE_WRITE_A)
    m:addState(render.STATE_BLEND_ALPHA)
    if primitive ~= nil then
        m:addState(primitive)
    end
    m:setVertexShader(vertex)
    m:setFragmentShader(fragment)
    return m
end
material(nil, "sprite", "sprite.vert", "sprite.frag")
material(nil, "sprite_illum", "sprite.vert", "sprite_illum.frag")
material(
    nil,
    "rectangle",
    "rectangle.vert",
    "shape.frag",
    render.STATE_PT_LINES
)
material(
    nil,
    "line",
    "line.vert",
    "shape.frag",
    render.STATE_PT_LINES
)
material(
    nil,
    "circle",
    "circle.vert",
    "shape.frag",
    render.STATE_PT_LINES
)
material(nil, "tile", "tile.vert", "tile.frag")
material(nil, "tile_illum", "tile.vert", "tile_illum.frag")
material(nil, "fullscreen", "fullscreen.vert", "sprite.frag")
local function uniforms(self, m, list)
    for name in pairs(list) do
        m:addUniform(name, list[name])
    end
    return m
end
uniforms(
    nil,
    material(nil, "backdrop", "sprite.vert", "backdrop.frag"),
    {colormap = UniformType.Sampler, time = UniformType.Vec4}
)
uniforms(
    nil,
    material(nil, "sky_box", "sky_box.vert", "sky_box.frag"),
    {previousColormap = UniformType.Sampler, currentColormap = UniformType.Sampler, time = UniformType.Vec4}
)
uniforms(
    nil,
    material(nil, "realm_map", "sprite.vert", "realm_map.frag"),
    {colormap = UniformType.Sampler, tileCount = UniformType.Vec4}
)
uniforms(
    nil,
    material(nil, "solid_color", "sprite.vert", "solid_color.frag"),
    {color = UniformType.Vec4}
)
local function fullscreen(self, name, fragment, list, blend)
    if list == nil then
        list = {}
    end
    local m = Renderer.createMaterial(name)
    m:addState(render.STATE_WRITE_RGB)
    m:addState(render.STATE_WRITE_A)
    if blend ~= nil then
        m:addState(blend)
    end
    m:setVertexShader("fullscreen_triangle.vert")
    m:setFragmentShader(fragment)
    return uniforms(nil, m, list)
end
local S = UniformType.Sampler
local V = UniformType.Vec4
fullscreen(nil, "bloom", "bloom.frag", {main_texture = S, main_depth = S, illum_depth = S})
fullscreen(nil, "vertical_blur", "vertical_blur.frag", {texelSize = V})
fullscreen(nil, "horizontal_blur", "horizontal_blur.frag", {texelSize = V})
fullscreen(nil, "apply_lighting", "apply_lighting.frag", {
    main_texture = S,
    illum_texture = S,
    main_depth = S,
    depthThreshold = V,
    subtile = V,
    lightingData = V
})
fullscreen(nil, "lighting_depth", "copy.frag", {main_depth = S, depthThreshold = V})
fullscreen(nil, "fullscreen_lighting", "copy.frag")
fullscreen(nil, "explored_lighting", "copy.frag")
fullscreen(
    nil,
    "apply_bloom",
    "apply_bloom.frag",
    {
        lighting_texture = S,
        main_depth = S,
        depthThreshold = V,
        subtile = V,
        lightingData = V
    },
    render.STATE_BLEND_ADD
)
return ____exports

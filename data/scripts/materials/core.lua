local ____lualib = require("lualib_bundle")
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["5"] = 11,["6"] = 18,["7"] = 18,["8"] = 18,["10"] = 19,["11"] = 20,["12"] = 21,["13"] = 22,["14"] = 23,["15"] = 23,["17"] = 24,["18"] = 25,["19"] = 26,["20"] = 18,["21"] = 29,["22"] = 30,["23"] = 31,["24"] = 31,["25"] = 31,["26"] = 31,["27"] = 31,["28"] = 31,["29"] = 31,["30"] = 32,["31"] = 32,["32"] = 32,["33"] = 32,["34"] = 32,["35"] = 32,["36"] = 32,["37"] = 33,["38"] = 33,["39"] = 33,["40"] = 33,["41"] = 33,["42"] = 33,["43"] = 33,["44"] = 34,["45"] = 35,["46"] = 39,["47"] = 39,["48"] = 39,["49"] = 39,["50"] = 39,["51"] = 39,["52"] = 39,["53"] = 39,["54"] = 43,["55"] = 44,["56"] = 44,["58"] = 45,["59"] = 43,["60"] = 48,["61"] = 48,["62"] = 48,["63"] = 48,["64"] = 48,["65"] = 52,["66"] = 52,["67"] = 52,["68"] = 52,["69"] = 52,["70"] = 57,["71"] = 57,["72"] = 57,["73"] = 57,["74"] = 57,["75"] = 61,["76"] = 61,["77"] = 61,["78"] = 61,["79"] = 61,["80"] = 64,["81"] = 64,["82"] = 64,["84"] = 65,["85"] = 66,["86"] = 67,["87"] = 68,["88"] = 68,["90"] = 69,["91"] = 70,["92"] = 71,["93"] = 64,["94"] = 74,["95"] = 75,["96"] = 76,["97"] = 77,["98"] = 78,["99"] = 79,["100"] = 79,["101"] = 79,["102"] = 79,["103"] = 79,["104"] = 79,["105"] = 79,["106"] = 79,["107"] = 87,["108"] = 88,["109"] = 89,["110"] = 90,["111"] = 90,["112"] = 90,["113"] = 90,["114"] = 93,["115"] = 93,["116"] = 93,["117"] = 93,["118"] = 93,["119"] = 93,["120"] = 90,["121"] = 90,["122"] = 90});
local ____exports = {}
local Over = render.STATE_BLEND_FUNC_SEPARATE(render.STATE_BLEND_SRC_ALPHA, render.STATE_BLEND_INV_SRC_ALPHA, render.STATE_BLEND_ONE, render.STATE_BLEND_INV_SRC_ALPHA)
local function material(self, name, vertex, fragment, primitive, blend)
    if blend == nil then
        blend = Over
    end
    local m = Renderer.createMaterial(name)
    m:addState(render.STATE_WRITE_RGB)
    m:addState(render.STATE_WRITE_A)
    m:addState(blend)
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
material(
    nil,
    "fullscreen",
    "sprite.vert",
    "sprite.frag",
    nil,
    render.STATE_BLEND_NORMAL
)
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
fullscreen(nil, "bloom", "copy.frag", {main_texture = S, main_depth = S, illum_depth = S})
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

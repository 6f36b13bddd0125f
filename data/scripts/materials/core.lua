--[[ Generated with https://github.com/TypeScriptToLua/TypeScriptToLua ]]
-- Lua Library inline imports
local function __TS__StringIncludes(self, searchString, position)
    if not position then
        position = 1
    else
        position = position + 1
    end
    local index = string.find(self, searchString, position, true)
    return index ~= nil
end

local __TS__Match = string.match

local function __TS__SourceMapTraceBack(fileName, sourceMap)
    _G.__TS__sourcemap = _G.__TS__sourcemap or ({})
    _G.__TS__sourcemap[fileName] = sourceMap
    if _G.__TS__originalTraceback == nil then
        local originalTraceback = debug.traceback
        _G.__TS__originalTraceback = originalTraceback
        debug.traceback = function(thread, message, level)
            local trace
            if thread == nil and message == nil and level == nil then
                trace = originalTraceback()
            elseif __TS__StringIncludes(_VERSION, "Lua 5.0") then
                trace = originalTraceback((("[Level " .. tostring(level)) .. "] ") .. tostring(message))
            else
                trace = originalTraceback(thread, message, level)
            end
            if type(trace) ~= "string" then
                return trace
            end
            local function replacer(____, file, srcFile, line)
                local fileSourceMap = _G.__TS__sourcemap[file]
                if fileSourceMap ~= nil and fileSourceMap[line] ~= nil then
                    local data = fileSourceMap[line]
                    if type(data) == "number" then
                        return (srcFile .. ":") .. tostring(data)
                    end
                    return (data.file .. ":") .. tostring(data.line)
                end
                return (file .. ":") .. line
            end
            local result = string.gsub(
                trace,
                "([^%s<]+)%.lua:(%d+)",
                function(file, line) return replacer(nil, file .. ".lua", file .. ".ts", line) end
            )
            local function stringReplacer(____, file, line)
                local fileSourceMap = _G.__TS__sourcemap[file]
                if fileSourceMap ~= nil and fileSourceMap[line] ~= nil then
                    local chunkName = (__TS__Match(file, "%[string \"([^\"]+)\"%]"))
                    local sourceName = string.gsub(chunkName, ".lua$", ".ts")
                    local data = fileSourceMap[line]
                    if type(data) == "number" then
                        return (sourceName .. ":") .. tostring(data)
                    end
                    return (data.file .. ":") .. tostring(data.line)
                end
                return (file .. ":") .. line
            end
            result = string.gsub(
                result,
                "(%[string \"[^\"]+\"%]):(%d+)",
                function(file, line) return stringReplacer(nil, file, line) end
            )
            return result
        end
    end
end
-- End of Lua Library inline imports
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["74"] = 8,["75"] = 9,["76"] = 10,["77"] = 11,["78"] = 12,["79"] = 13,["80"] = 13,["82"] = 14,["83"] = 15,["84"] = 16,["85"] = 8,["86"] = 19,["87"] = 20,["88"] = 21,["89"] = 21,["90"] = 21,["91"] = 21,["92"] = 21,["93"] = 21,["94"] = 21,["95"] = 22,["96"] = 22,["97"] = 22,["98"] = 22,["99"] = 22,["100"] = 22,["101"] = 22,["102"] = 23,["103"] = 23,["104"] = 23,["105"] = 23,["106"] = 23,["107"] = 23,["108"] = 23,["109"] = 24,["110"] = 25,["111"] = 28,["112"] = 32,["113"] = 33,["114"] = 33,["116"] = 34,["117"] = 32,["118"] = 37,["119"] = 37,["120"] = 37,["121"] = 37,["122"] = 37,["123"] = 41,["124"] = 41,["125"] = 41,["126"] = 41,["127"] = 41,["128"] = 46,["129"] = 46,["130"] = 46,["131"] = 46,["132"] = 46,["133"] = 50,["134"] = 50,["135"] = 50,["136"] = 50,["137"] = 50,["138"] = 53,["139"] = 53,["140"] = 53,["142"] = 54,["143"] = 55,["144"] = 56,["145"] = 57,["146"] = 57,["148"] = 58,["149"] = 59,["150"] = 60,["151"] = 53,["152"] = 63,["153"] = 64,["154"] = 65,["155"] = 66,["156"] = 67,["157"] = 68,["158"] = 68,["159"] = 68,["160"] = 68,["161"] = 68,["162"] = 68,["163"] = 68,["164"] = 68,["165"] = 76,["166"] = 77,["167"] = 78,["168"] = 79,["169"] = 79,["170"] = 79,["171"] = 79,["172"] = 82,["173"] = 82,["174"] = 82,["175"] = 82,["176"] = 82,["177"] = 82,["178"] = 79,["179"] = 79,["180"] = 79});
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

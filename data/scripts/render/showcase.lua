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
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["74"] = 5,["75"] = 7,["76"] = 8,["77"] = 9,["78"] = 10,["79"] = 11,["80"] = 12,["81"] = 13,["82"] = 7,["83"] = 16,["84"] = 17,["85"] = 18,["86"] = 19,["87"] = 19,["88"] = 19,["89"] = 19,["90"] = 19,["92"] = 21,["93"] = 22,["94"] = 22,["95"] = 22,["96"] = 22,["97"] = 22,["98"] = 22,["99"] = 22,["100"] = 23,["101"] = 23,["102"] = 23,["103"] = 23,["104"] = 23,["105"] = 23,["106"] = 23,["107"] = 24,["108"] = 25,["109"] = 27,["110"] = 28,["111"] = 29,["112"] = 30,["113"] = 31,["114"] = 33,["115"] = 34,["116"] = 35,["117"] = 36,["118"] = 38,["119"] = 39,["120"] = 40,["121"] = 41,["122"] = 42,["123"] = 44,["124"] = 45,["125"] = 45,["126"] = 45,["127"] = 45,["128"] = 45,["129"] = 46,["130"] = 47,["131"] = 50,["132"] = 51,["133"] = 52,["134"] = 53,["135"] = 54,["136"] = 55,["137"] = 56,["138"] = 57,["139"] = 58,["140"] = 59,["141"] = 59,["142"] = 59,["143"] = 59,["144"] = 60,["146"] = 64,["147"] = 65,["148"] = 66,["149"] = 67,["150"] = 68,["151"] = 69,["152"] = 70,["154"] = 74,["155"] = 75,["156"] = 76,["157"] = 77,["158"] = 78,["159"] = 79,["160"] = 81,["161"] = 82,["162"] = 83,["163"] = 84,["164"] = 85,["165"] = 87,["166"] = 87,["167"] = 87,["168"] = 87,["169"] = 88,["170"] = 89,["171"] = 89,["172"] = 89,["173"] = 89,["174"] = 90,["175"] = 92,["176"] = 93,["177"] = 94,["178"] = 95,["179"] = 96,["181"] = 28,["182"] = 99,["183"] = 16});
local ____exports = {}
local ImagePath = "textures/sample/gloam.png"
local function makeText(self, value, font, size, color)
    local text = Text.new()
    text.value = value
    text.handle = font
    text.size = size
    text.color = color
    return text
end
function ____exports.add(index)
    local cells = {}
    for i = 0, 3 do
        cells[#cells + 1] = atlases.add(
            "gloam_cell_" .. tostring(i),
            ImagePath,
            PixelRect.new(i * 16, 0, 16, 16)
        )
    end
    local font = resource.load(ResourceType.Font, "fonts/DejaVuSans.ttf")
    local title = makeText(
        nil,
        "Gloamwick",
        font,
        32,
        Color.new(240, 230, 250, 255)
    )
    local subtitle = makeText(
        nil,
        "a torvo sample",
        font,
        24,
        Color.new(240, 200, 90, 255)
    )
    subtitle.outlineThickness = 2
    subtitle.outlineColor = Color.new(40, 30, 60, 255)
    local frames = 0
    local function draw(renderer, layer, area)
        frames = frames + 1
        local cx = area.x + area.width / 2
        local cy = area.y + area.height / 2
        local frame = RectangleShape.new()
        frame.area = Rect.new(cx - 120, cy - 120, 240, 240)
        frame.color = Color.new(120, 110, 160, 255)
        renderer:draw(frame)
        local ring = CircleShape.new()
        ring.center = Vector.new(cx, cy)
        ring.radius = 90
        ring.color = Color.new(240, 200, 90, 255)
        renderer:draw(ring)
        local star = ConvexShape.new()
        star.vertices = {
            Vector.new(cx, cy - 40),
            Vector.new(cx + 38, cy + 28),
            Vector.new(cx - 38, cy + 28)
        }
        star.color = Color.new(90, 200, 140, 255)
        renderer:draw(star)
        local n = 0
        for ____, cell in ipairs(cells) do
            n = n + 1
            local turn = frames * 0.02 + n * math.pi / 2
            local sprite = Sprite.new()
            sprite.atlas = cell
            sprite:centerOrigin()
            sprite.scale = Vector.new(3, 3)
            sprite.angle = frames % 360
            sprite.position = Vector.new(
                cx + math.cos(turn) * 90,
                cy + math.sin(turn) * 90
            )
            renderer:draw(sprite, n)
        end
        for i = 0, 3 do
            local gem = Sprite.new()
            gem.atlas = atlases.get("gem_" .. tostring(i))
            gem:centerOrigin()
            gem.scale = Vector.new(2, 2)
            gem.position = Vector.new(cx - 45 + i * 30, cy + 100)
            renderer:draw(gem, 5)
        end
        local wisp = Sprite.new()
        wisp.atlas = atlases.get("wisp-" .. tostring(math.floor(frames / 8) % 4 + 1))
        wisp:centerOrigin()
        wisp.scale = Vector.new(3, 3)
        wisp.position = Vector.new(cx, cy - 10)
        renderer:draw(wisp, 6)
        local line = LineShape.new()
        line.start = Vector.new(cx - 120, cy + 130)
        line["end"] = Vector.new(cx + 120, cy + 130)
        line.color = Color.new(200, 200, 220, 255)
        renderer:draw(line)
        title.position = PixelVector.new(
            math.floor(cx - title:getWidth() / 2),
            math.floor(cy - 180)
        )
        renderer:draw(title)
        subtitle.position = PixelVector.new(
            math.floor(cx - subtitle:getWidth() / 2),
            math.floor(cy + 140)
        )
        renderer:draw(subtitle)
        if frames % 60 == 1 then
            local pulse = RectangleShape.new()
            pulse.area = Rect.new(cx - 140, cy - 140, 280, 280)
            pulse.color = Color.new(255, 90, 90, 255)
            DebugRenderer.addRectangle(pulse, 1000, true)
        end
    end
    return Renderer.addLayer(index, RenderPassTypes.Main, draw)
end
return ____exports

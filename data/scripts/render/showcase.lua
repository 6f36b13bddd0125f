local ____lualib = require("lualib_bundle")
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["5"] = 6,["6"] = 8,["7"] = 10,["8"] = 11,["9"] = 12,["10"] = 13,["11"] = 14,["12"] = 15,["13"] = 16,["14"] = 10,["15"] = 19,["16"] = 20,["17"] = 21,["18"] = 22,["19"] = 22,["20"] = 22,["21"] = 22,["22"] = 22,["24"] = 24,["25"] = 25,["26"] = 25,["27"] = 25,["28"] = 25,["29"] = 25,["30"] = 25,["31"] = 25,["32"] = 26,["33"] = 26,["34"] = 26,["35"] = 26,["36"] = 26,["37"] = 26,["38"] = 26,["39"] = 27,["40"] = 28,["41"] = 30,["42"] = 31,["43"] = 32,["44"] = 33,["45"] = 34,["46"] = 36,["47"] = 37,["48"] = 38,["49"] = 39,["50"] = 41,["51"] = 42,["52"] = 43,["53"] = 44,["54"] = 45,["55"] = 47,["56"] = 48,["57"] = 48,["58"] = 48,["59"] = 48,["60"] = 48,["61"] = 49,["62"] = 50,["63"] = 53,["64"] = 54,["65"] = 55,["66"] = 56,["67"] = 57,["68"] = 58,["69"] = 59,["70"] = 60,["71"] = 61,["72"] = 62,["73"] = 62,["74"] = 62,["75"] = 62,["76"] = 63,["78"] = 67,["79"] = 68,["80"] = 69,["81"] = 70,["82"] = 71,["83"] = 72,["84"] = 73,["86"] = 77,["87"] = 78,["88"] = 79,["89"] = 80,["90"] = 81,["91"] = 82,["92"] = 84,["93"] = 85,["94"] = 86,["95"] = 87,["96"] = 88,["97"] = 90,["98"] = 91,["99"] = 92,["100"] = 93,["101"] = 94,["103"] = 31,["104"] = 97,["105"] = 98,["106"] = 99,["107"] = 100,["108"] = 100,["109"] = 100,["110"] = 100,["111"] = 101,["112"] = 102,["113"] = 102,["114"] = 102,["115"] = 102,["116"] = 103,["117"] = 97,["118"] = 105,["119"] = 106,["120"] = 19,["121"] = 110,["122"] = 111,["123"] = 112,["124"] = 110});
local ____exports = {}
local ImagePath = "textures/sample/gloam.png"
local TitleLayer = 510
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
        if frames % 60 == 1 then
            local pulse = RectangleShape.new()
            pulse.area = Rect.new(cx - 140, cy - 140, 280, 280)
            pulse.color = Color.new(255, 90, 90, 255)
            DebugRenderer.addRectangle(pulse, 1000, true)
        end
    end
    local function titles(renderer, _layer, area)
        local cx = area.x + area.width / 2
        local cy = area.y + area.height / 2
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
    end
    Renderer.addLayer(TitleLayer, RenderPassTypes.Main, titles)
    return Renderer.addLayer(index, RenderPassTypes.Main, draw)
end
function ____exports.remove(index)
    Renderer.removeLayer(RenderPassTypes.Main, index)
    Renderer.removeLayer(RenderPassTypes.Main, TitleLayer)
end
return ____exports

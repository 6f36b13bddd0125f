local ____lualib = require("lualib_bundle")
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["5"] = 5,["6"] = 7,["7"] = 8,["8"] = 9,["9"] = 10,["10"] = 11,["11"] = 12,["12"] = 13,["13"] = 7,["14"] = 16,["15"] = 17,["16"] = 18,["17"] = 19,["18"] = 19,["19"] = 19,["20"] = 19,["21"] = 19,["23"] = 21,["24"] = 22,["25"] = 22,["26"] = 22,["27"] = 22,["28"] = 22,["29"] = 22,["30"] = 22,["31"] = 23,["32"] = 23,["33"] = 23,["34"] = 23,["35"] = 23,["36"] = 23,["37"] = 23,["38"] = 24,["39"] = 25,["40"] = 27,["41"] = 28,["42"] = 29,["43"] = 30,["44"] = 31,["45"] = 33,["46"] = 34,["47"] = 35,["48"] = 36,["49"] = 38,["50"] = 39,["51"] = 40,["52"] = 41,["53"] = 42,["54"] = 44,["55"] = 45,["56"] = 45,["57"] = 45,["58"] = 45,["59"] = 45,["60"] = 46,["61"] = 47,["62"] = 50,["63"] = 51,["64"] = 52,["65"] = 53,["66"] = 54,["67"] = 55,["68"] = 56,["69"] = 57,["70"] = 58,["71"] = 59,["72"] = 59,["73"] = 59,["74"] = 59,["75"] = 60,["77"] = 64,["78"] = 65,["79"] = 66,["80"] = 67,["81"] = 68,["82"] = 69,["83"] = 70,["85"] = 74,["86"] = 75,["87"] = 76,["88"] = 77,["89"] = 78,["90"] = 79,["91"] = 81,["92"] = 82,["93"] = 83,["94"] = 84,["95"] = 85,["96"] = 87,["97"] = 87,["98"] = 87,["99"] = 87,["100"] = 88,["101"] = 89,["102"] = 89,["103"] = 89,["104"] = 89,["105"] = 90,["106"] = 92,["107"] = 93,["108"] = 94,["109"] = 95,["110"] = 96,["112"] = 28,["113"] = 99,["114"] = 16});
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

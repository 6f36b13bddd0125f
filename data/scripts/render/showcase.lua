-- A render layer of the sample: the four cells of textures/sample/gloam.png as sprites turning
-- around the middle of the window, with the outline shapes around them, a title in plain and
-- outlined text, and a debug outline queued every second that fades out.
local Showcase = {}

local ImagePath = "textures/sample/gloam.png"

function Showcase.add(index)
  local cells = {}
  for i = 0, 3 do
    cells[i + 1] = atlases.add("gloam_cell_" .. i, ImagePath, PixelRect.new(i * 16, 0, 16, 16))
  end
  local font = resource.load(ResourceType.Font, "fonts/DejaVuSans.ttf")
  local title = Text.new()
  title.value = "Gloamwick"
  title.handle = font
  title.size = 32
  title.color = Color.new(240, 230, 250, 255)
  local subtitle = Text.new()
  subtitle.value = "a torvo sample"
  subtitle.handle = font
  subtitle.size = 24
  subtitle.color = Color.new(240, 200, 90, 255)
  subtitle.outlineThickness = 2
  subtitle.outlineColor = Color.new(40, 30, 60, 255)

  local frames = 0
  return Renderer.addLayer(index, RenderPassTypes.Main, function(renderer, layer, area)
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
    star.vertices = { Vector.new(cx, cy - 40), Vector.new(cx + 38, cy + 28), Vector.new(cx - 38, cy + 28) }
    star.color = Color.new(90, 200, 140, 255)
    renderer:draw(star)

    for i, cell in ipairs(cells) do
      local turn = frames * 0.02 + i * math.pi / 2
      local sprite = Sprite.new()
      sprite.atlas = cell
      sprite:centerOrigin()
      sprite.scale = Vector.new(3, 3)
      sprite.angle = frames % 360
      sprite.position = Vector.new(cx + math.cos(turn) * 90, cy + math.sin(turn) * 90)
      renderer:draw(sprite, i)
    end

    -- The gems come from textures/sample/gems.png through its sprite sheet (gems.json).
    for i = 0, 3 do
      local gem = Sprite.new()
      gem.atlas = atlases.get("gem_" .. i)
      gem:centerOrigin()
      gem.scale = Vector.new(2, 2)
      gem.position = Vector.new(cx - 45 + i * 30, cy + 100)
      renderer:draw(gem, 5)
    end

    -- The wisp's frames come from textures/sample/wisp.aseprite, composited into an atlas.
    local wisp = Sprite.new()
    wisp.atlas = atlases.get("wisp-" .. (math.floor(frames / 8) % 4 + 1))
    wisp:centerOrigin()
    wisp.scale = Vector.new(3, 3)
    wisp.position = Vector.new(cx, cy - 10)
    renderer:draw(wisp, 6)

    local line = LineShape.new()
    line.start = Vector.new(cx - 120, cy + 130)
    line["end"] = Vector.new(cx + 120, cy + 130)
    line.color = Color.new(200, 200, 220, 255)
    renderer:draw(line)

    title.position = PixelVector.new(math.floor(cx - title:getWidth() / 2), math.floor(cy - 180))
    renderer:draw(title)
    subtitle.position = PixelVector.new(math.floor(cx - subtitle:getWidth() / 2), math.floor(cy + 140))
    renderer:draw(subtitle)

    if frames % 60 == 1 then
      local pulse = RectangleShape.new()
      pulse.area = Rect.new(cx - 140, cy - 140, 280, 280)
      pulse.color = Color.new(255, 90, 90, 255)
      DebugRenderer.addRectangle(pulse, 1000, true)
    end
  end)
end

return Showcase

-- The sprite benchmark's workload, as a game script would draw: N sprites from a 256 x 256 atlas
-- of 16 x 16 cells at pseudo-random positions, each moved every frame and drawn with the `draw`
-- overload that takes a Sprite. A layer flushes itself every 8192 sprites (the sprite list's
-- capacity). Run it anywhere: require it, call start(count, "path/of/atlas.png", width, height) with
-- the window's size, then call draw(renderer, layer) from a render layer of the Main pass.
local Bench = {}

local Width, Height, Cell = 1280, 720, 16  -- the window's size unless start gives it
local SpritesPerFlush = 8192
local entries = {}

local seed = 12345
local function random()
  seed = (seed * 1103515245 + 12345) % 2147483648
  return seed / 2147483648
end

function Bench.start(count, atlasPath, width, height)
  Width, Height = width or Width, height or Height
  local cells = {}
  for i = 0, 255 do
    cells[i + 1] = atlases.add("bench_cell_" .. i, atlasPath, PixelRect.new((i % 16) * Cell, math.floor(i / 16) * Cell, Cell, Cell))
  end
  entries = {}
  for i = 1, count do
    local sprite = Sprite.new()
    sprite.atlas = cells[(i % 256) + 1]
    sprite.position = Vector.new(random() * (Width - Cell), random() * (Height - Cell))
    entries[i] = { sprite = sprite, position = sprite.position, vx = random() * 4 - 2, vy = random() * 4 - 2 }
  end
end

function Bench.draw(renderer, layer)
  for i = 1, #entries do
    local entry = entries[i]
    local position = entry.position
    local x, y = position.x + entry.vx, position.y + entry.vy
    if x < 0 or x > Width - Cell then entry.vx = -entry.vx end
    if y < 0 or y > Height - Cell then entry.vy = -entry.vy end
    position.x, position.y = x, y
    renderer:draw(entry.sprite)
    if i % SpritesPerFlush == 0 then renderer:submitLayer(layer) end
  end
end

return Bench

-- The materials the engine draws with by name: sprites, the three outline shapes, the composite
-- of the pass targets and the tiles. Every one blends by alpha without a depth test: the renderer
-- sorts what a layer queued from back to front itself.

local function material(name, vertex, fragment, primitive)
  local m = Renderer.createMaterial(name)
  m:addState(render.STATE_WRITE_RGB)
  m:addState(render.STATE_WRITE_A)
  m:addState(render.STATE_BLEND_ALPHA)
  if primitive then m:addState(primitive) end
  m:setVertexShader(vertex)
  m:setFragmentShader(fragment)
  return m
end

material("sprite", "sprite.vert", "sprite.frag")
material("sprite_illum", "sprite.vert", "sprite_illum.frag")
material("rectangle", "rectangle.vert", "shape.frag", render.STATE_PT_LINES)
material("line", "line.vert", "shape.frag", render.STATE_PT_LINES)
material("circle", "circle.vert", "shape.frag", render.STATE_PT_LINES)
material("tile", "tile.vert", "tile.frag")
material("tile_illum", "tile.vert", "tile_illum.frag")

-- The pass targets, drawn onto the back buffer as sprites of their regions.
material("fullscreen", "fullscreen.vert", "sprite.frag")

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

-- The world's drawing layers: lighting, backdrop, sky and the realm map.
material("backdrop", "sprite.vert", "backdrop.frag")
material("sky_box", "sky_box.vert", "sky_box.frag")
material("realm_map", "sprite.vert", "realm_map.frag")
material("solid_color", "sprite.vert", "solid_color.frag")

-- The lighting chain draws whole targets: each step overwrites its target, only the glow adds.
local function fullscreen(name, fragment, blend)
  local m = Renderer.createMaterial(name)
  m:addState(render.STATE_WRITE_RGB)
  m:addState(render.STATE_WRITE_A)
  if blend then m:addState(blend) end
  m:setVertexShader("fullscreen_triangle.vert")
  m:setFragmentShader(fragment)
  return m
end

fullscreen("bloom", "bloom.frag")
fullscreen("vertical_blur", "vertical_blur.frag")
fullscreen("horizontal_blur", "horizontal_blur.frag")
fullscreen("apply_lighting", "apply_lighting.frag")
fullscreen("lighting_depth", "copy.frag")
fullscreen("fullscreen_lighting", "copy.frag")
fullscreen("explored_lighting", "copy.frag")
fullscreen("apply_bloom", "apply_bloom.frag", render.STATE_BLEND_ADD)

#version 330 core
// The realm map: each texel is a cell {id, kind, 0, seen}; its colour is the colormap's texel at
// column id and row kind. A cell of all zeros is unknown and stays clear.
in vec2 v_texcoord;
in vec4 v_color;
in float v_illumination;
uniform sampler2D s_texture;
uniform sampler2D colormap;
uniform vec4 tileCount;
out vec4 fragColor;

void main() {
  vec4 cell = texture(s_texture, v_texcoord);
  if (cell == vec4(0.0)) {
    fragColor = vec4(0.0);
    return;
  }
  vec2 index = floor(cell.rg * 255.0 + 0.5);
  fragColor = texture(colormap, (index + 0.5) / tileCount.xy) * v_color;
}

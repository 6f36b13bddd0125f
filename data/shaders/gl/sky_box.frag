#version 330 core
// One band of the sky. The sprite colour carries the colormap rows of the band's top (red) and
// bottom (green) and the colormap's height (blue); time = (hour column, minute / 60, next hour
// column, progress of the change from the previous colormap to the current one).
in vec2 v_local;
in vec4 v_color;
uniform sampler2D previousColormap;
uniform sampler2D currentColormap;
uniform vec4 time;
out vec4 fragColor;

vec4 colorAt(sampler2D map, float row) {
  vec2 size = vec2(textureSize(map, 0));
  float v = (row + 0.5) / size.y;
  vec2 offset = vec2(0.5 / size.x, 0.0);
  vec4 now = texture(map, vec2(time.x, v) + offset);
  vec4 next = texture(map, vec2(time.z, v) + offset);
  return mix(now, next, time.y);
}

vec4 band(sampler2D map) {
  float top = floor(v_color.r * 255.0 + 0.5);
  float bottom = floor(v_color.g * 255.0 + 0.5);
  return mix(colorAt(map, top), colorAt(map, bottom), v_local.y);
}

void main() { fragColor = mix(band(previousColormap), band(currentColormap), clamp(time.w, 0.0, 1.0)); }

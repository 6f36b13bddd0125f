#version 330 core
// Scenery tinted by the time of day: colormap columns are the hours; time = (hour / 24,
// minute / 60, 24), and the tint blends the hour's column into the next one's.
in vec2 v_texcoord;
in vec4 v_color;
in float v_illumination;
uniform sampler2D s_texture;
uniform sampler2D colormap;
uniform vec4 time;
out vec4 fragColor;

void main() {
  float columns = float(textureSize(colormap, 0).x);
  float hour = time.x * time.z;
  vec4 now = texture(colormap, vec2((hour + 0.5) / columns, 0.5));
  vec4 next = texture(colormap, vec2((mod(hour + 1.0, time.z) + 0.5) / columns, 0.5));
  vec4 tint = mix(now, next, time.y);
  fragColor = texture(s_texture, v_texcoord) * v_color * vec4(tint.rgb, 1.0);
}

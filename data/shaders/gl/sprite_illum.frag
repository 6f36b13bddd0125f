#version 330 core
// The illumination image of a sprite, scaled by the record's illumination value.
in vec2 v_texcoord;
in vec4 v_color;
in float v_illumination;
uniform sampler2D s_texture;
out vec4 fragColor;

void main() {
  vec4 texel = texture(s_texture, v_texcoord);
  fragColor = vec4(texel.rgb * v_illumination, texel.a) * v_color;
}

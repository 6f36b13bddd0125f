#version 330 core
// Tiles in the illumination pass: their illumination image scaled by the batch's value.
in vec2 v_texcoord;  // atlas pixels
in vec4 v_color;
uniform sampler2D s_texture;
uniform vec4 illumination;
out vec4 fragColor;

void main() {
  vec4 texel = texture(s_texture, v_texcoord / vec2(textureSize(s_texture, 0)));
  fragColor = vec4(texel.rgb * illumination.x, texel.a) * v_color;
}

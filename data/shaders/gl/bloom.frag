#version 330 core
// What glows: the illuminated images, weighted by their own alpha.
in vec2 v_texcoord;
uniform sampler2D s_texture;
out vec4 fragColor;

void main() {
  vec4 illum = texture(s_texture, v_texcoord);
  fragColor = vec4(illum.rgb * illum.a, illum.a);
}

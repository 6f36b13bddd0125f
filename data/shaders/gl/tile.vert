#version 330 core
// Prebuilt tile quads: position, texture coordinate and colour per vertex.
in vec3 a_position;
in vec2 a_texcoord0;
in vec4 a_color0;
uniform mat4 u_viewProj;
out vec2 v_texcoord;
out vec4 v_color;

void main() {
  v_texcoord = a_texcoord0;
  v_color = a_color0;
  gl_Position = u_viewProj * vec4(a_position, 1.0);
}

#version 330 core
// The one triangle that covers a whole target (Renderer::drawFullscreen): positions run 0..1 over
// the target, so x -1..1 and y 0..2 reach past its edges; texture coordinates come with them.
in vec3 a_position;
in vec2 a_texcoord0;
in vec4 a_color0;
out vec2 v_texcoord;

void main() {
  v_texcoord = a_texcoord0;
  gl_Position = vec4(a_position.x * 2.0 - 1.0, 1.0 - a_position.y * 2.0, 0.0, 1.0);
}

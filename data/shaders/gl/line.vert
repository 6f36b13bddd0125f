#version 330 core
// A segment per record (64 bytes): colour, start and end, origin and scale, angle and z.
in vec3 a_position;
in vec4 i_data0;
in vec4 i_data1;
in vec4 i_data2;
in vec4 i_data3;
uniform mat4 u_viewProj;
out vec4 v_color;

void main() {
  vec2 local = ((i_data1.zw - i_data1.xy) * a_position.x - i_data2.xy) * i_data2.zw;
  float c = cos(i_data3.x);
  float s = sin(i_data3.x);
  vec2 world = i_data1.xy + vec2(c * local.x - s * local.y, s * local.x + c * local.y);
  v_color = i_data0 / 255.0;
  gl_Position = u_viewProj * vec4(world, i_data3.y, 1.0);
}

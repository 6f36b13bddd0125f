#version 330 core
// A 36-segment ring per record (48 bytes): colour, centre and origin, radii, angle and z.
in vec3 a_position;
in vec4 i_data0;
in vec4 i_data1;
in vec4 i_data2;
uniform mat4 u_viewProj;
out vec4 v_color;

void main() {
  vec2 local = a_position.xy * i_data2.xy - i_data1.zw;
  float c = cos(i_data2.z);
  float s = sin(i_data2.z);
  vec2 world = i_data1.xy + vec2(c * local.x - s * local.y, s * local.x + c * local.y);
  v_color = i_data0 / 255.0;
  gl_Position = u_viewProj * vec4(world, i_data2.w, 1.0);
}

#version 330 core
// The sprite quad of a sky band: as sprite.vert, with the position within the quad (0..1).
in vec3 a_position;
in vec4 i_data0;
in vec4 i_data1;
in vec4 i_data2;
in vec4 i_data3;
in vec4 i_data4;
uniform mat4 u_viewProj;
out vec2 v_texcoord;
out vec4 v_color;
out float v_illumination;
out vec2 v_local;

void main() {
  vec2 local = (a_position.xy * i_data0.zw - i_data2.zw) * i_data3.xy;
  float c = cos(i_data3.z);
  float s = sin(i_data3.z);
  vec2 world = i_data2.xy + vec2(c * local.x - s * local.y, s * local.x + c * local.y);
  v_texcoord = (i_data0.xy + a_position.xy * i_data0.zw) / i_data4.xy;
  v_color = i_data1 / 255.0;
  v_illumination = i_data4.z;
  v_local = a_position.xy;
  gl_Position = u_viewProj * vec4(world, i_data3.w, 1.0);
}

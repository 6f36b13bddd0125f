#version 330 core
// A nine-tap Gaussian blur along one axis; texelSize is one pixel of the view.
in vec2 v_texcoord;
uniform sampler2D s_texture;
uniform vec4 texelSize;
out vec4 fragColor;

void main() {
  const float weights[5] = float[](0.2270270270, 0.1945945946, 0.1216216216, 0.0540540541, 0.0162162162);
  vec2 step = vec2(0.0, texelSize.y);
  vec4 sum = texture(s_texture, v_texcoord) * weights[0];
  for (int i = 1; i < 5; ++i) {
    sum += texture(s_texture, v_texcoord + step * float(i)) * weights[i];
    sum += texture(s_texture, v_texcoord - step * float(i)) * weights[i];
  }
  fragColor = sum;
}

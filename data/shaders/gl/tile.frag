#version 330 core
in vec2 v_texcoord;  // atlas pixels
in vec4 v_color;
uniform sampler2D s_texture;
out vec4 fragColor;

void main() { fragColor = texture(s_texture, v_texcoord / vec2(textureSize(s_texture, 0))) * v_color; }

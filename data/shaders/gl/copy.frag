#version 330 core
// A target copied as it is.
in vec2 v_texcoord;
uniform sampler2D s_texture;
out vec4 fragColor;

void main() { fragColor = texture(s_texture, v_texcoord); }

#version 330 core
// The blurred glow, added where it falls.
in vec2 v_texcoord;
uniform sampler2D s_texture;
out vec4 fragColor;

void main() { fragColor = vec4(texture(s_texture, v_texcoord).rgb, 0.0); }

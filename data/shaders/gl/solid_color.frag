#version 330 core
// One colour over the sprite's whole rectangle.
in vec2 v_texcoord;
in vec4 v_color;
in float v_illumination;
uniform vec4 color;
out vec4 fragColor;

void main() { fragColor = color; }

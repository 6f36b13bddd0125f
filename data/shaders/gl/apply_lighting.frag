#version 330 core
// The scene times the light of its tile. s_texture is the light grid ("lighting_target", one texel
// a tile, row 0 the window's top; colour the light's, alpha its level); lightingData places the
// view in it: xy the view's top-left and zw its size, in texture units. What glows by itself (the
// Illum pass, premultiplied by its alpha like every pass target) is lit at least that much.
in vec2 v_texcoord;
uniform sampler2D s_texture;
uniform sampler2D main_texture;
uniform sampler2D illum_texture;
uniform vec4 lightingData;
uniform vec4 subtile;
out vec4 fragColor;

void main() {
  vec2 light = lightingData.xy + vec2(v_texcoord.x, 1.0 - v_texcoord.y) * lightingData.zw;
  vec4 texel = texture(s_texture, light + subtile.xy);
  vec3 level = texel.rgb * texel.a;
  vec4 scene = texture(main_texture, v_texcoord);
  vec4 illum = texture(illum_texture, v_texcoord);
  fragColor = vec4(scene.rgb * clamp(level + illum.rgb, 0.0, 1.0), scene.a);
}

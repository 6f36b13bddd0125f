/*
 * Holds the text program's GLSL sources and makes the GPU objects on the first successful
 * readiness check. The vertex stage stretches a unit quad over each glyph's rectangle. The
 * fragment stage either uses the atlas alpha as coverage or reads it as a distance, then lays text
 * over outline over shadow. Callers must see readiness return true before using the handles.
 */
#include "font/TextShaders.h"

#include <cstring>

namespace torvo::font {
namespace {

// Each corner is 0 or 1 per axis and picks an end of the rectangle: for left 10 and right 30, a
// corner x of 1 gives 30.
constexpr char VertexSource[] = R"(#version 330 core
in vec2 a_position;
in vec4 i_data0;  // glyph rectangle: left, top, right, bottom
in vec4 i_data1;  // its texture rectangle
in vec4 i_data2;  // text colour
uniform mat4 u_viewProj;
out vec2 v_uv;
out vec4 v_color;
void main() {
  v_uv = mix(i_data1.xy, i_data1.zw, a_position);
  v_color = i_data2;
  gl_Position = u_viewProj * vec4(mix(i_data0.xy, i_data0.zw, a_position), 0.0, 1.0);
}
)";

// Distance-field texels hold 0.5 on the glyph's edge and change by 0.5 over the field's spread;
// `distance` turns a texel into pixels from the edge, positive inside.
constexpr char FragmentSource[] = R"(#version 330 core
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D s_atlas;
uniform vec4 u_textMode;
uniform vec4 u_textStyle;
uniform vec4 u_outlineColor;
uniform vec4 u_shadowColor;
out vec4 fragColor;

float distanceAt(vec2 uv) {
  return (texture(s_atlas, uv).a * 255.0 - 128.0) * u_textMode.w / 128.0;
}

vec4 over(vec4 top, vec4 bottom) {
  float alpha = top.a + bottom.a * (1.0 - top.a);
  vec3 rgb = (top.rgb * top.a + bottom.rgb * bottom.a * (1.0 - top.a)) / max(alpha, 1e-5);
  return vec4(rgb, alpha);
}

void main() {
  if (u_textMode.x < 0.5) {
    fragColor = vec4(v_color.rgb, v_color.a * texture(s_atlas, v_uv).a);
    return;
  }
  float d = distanceAt(v_uv);
  vec4 color = vec4(v_color.rgb, v_color.a * clamp(d + 0.5, 0.0, 1.0));
  float grow = 0.0;
  if (u_textMode.y > 0.5) {
    grow = u_textStyle.x;
    color = over(color, vec4(u_outlineColor.rgb, u_outlineColor.a * clamp(d + grow + 0.5, 0.0, 1.0)));
  }
  if (u_textMode.z > 0.5) {
    float soft = max(u_textStyle.y, 0.0);
    float s = distanceAt(v_uv - u_textStyle.zw) + grow;
    float shadow = clamp((s + 0.5 + soft) / (1.0 + 2.0 * soft), 0.0, 1.0);
    color = over(color, vec4(u_shadowColor.rgb, u_shadowColor.a * shadow));
  }
  fragColor = color;
}
)";

gpu::ShaderHandle shader(const char* source, const char* name) {
  return gpu::createShader(gpu::copy(source, static_cast<uint32_t>(std::strlen(source))), name);
}

}  // namespace

bool TextShaders::ready() {
  if (program.isValid()) return true;
  if (tried_ || !gpu::isInitialized()) return false;
  // Set before the attempt, so a program that failed is not built again on each submit. A call
  // made before the GPU runs returns earlier and leaves the attempt open.
  tried_ = true;
  program = gpu::createProgram(shader(VertexSource, "text.vert"), shader(FragmentSource, "text.frag"), true);
  if (!program.isValid()) return false;
  // Ordered for a triangle strip: the first three corners form one triangle, the last three the
  // other.
  static const float corners[] = {0, 0, 1, 0, 0, 1, 1, 1};
  gpu::VertexLayout layout;
  layout.add(gpu::Attrib::Position, 2, gpu::AttribType::Float);
  quad = gpu::createVertexBuffer(gpu::copy(corners, sizeof(corners)), layout);
  // These names must match the GLSL declarations.
  atlas = gpu::createUniform("s_atlas", gpu::UniformType::Sampler);
  // With a spread of 8, a texel of 192 lies (192 - 128) * 8 / 128 = 4 pixels inside the edge.
  mode = gpu::createUniform("u_textMode", gpu::UniformType::Vec4);
  // The softener widens the shadow's ramp: 0 fades over 1 pixel, 2 over 5.
  style = gpu::createUniform("u_textStyle", gpu::UniformType::Vec4);
  outlineColor = gpu::createUniform("u_outlineColor", gpu::UniformType::Vec4);
  shadowColor = gpu::createUniform("u_shadowColor", gpu::UniformType::Vec4);
  return true;
}

// Handles are released only while the GPU still runs, so the owner should go before it shuts down.
TextShaders::~TextShaders() {
  if (!gpu::isInitialized()) return;
  gpu::destroy(program);
  gpu::destroy(quad);
  for (gpu::UniformHandle uniform : {atlas, mode, style, outlineColor, shadowColor}) gpu::destroy(uniform);
}

}  // namespace torvo::font

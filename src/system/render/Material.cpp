/*
 * Fills in a material's uniform settings and links its two shaders into a program through the
 * renderer. Setters only write into the `uniforms` map; nothing reaches the GPU here. A script
 * therefore adds a uniform with its type first and can then change its value at any time.
 */
#include "system/render/Material.h"

#include "core/resource/Resource.h"
#include "gpu/Gpu.h"
#include "system/render/Renderer.h"

#include <algorithm>
#include <cstring>

namespace torvo {

// Replaces the whole state word, so bits from earlier addState calls are lost; call it before
// adding any.
void Material::setDefaultState() { state = gpu::state::Default; }

void Material::addUniform(const HashedString& name, UniformType type) {
  Renderer* renderer = Renderer::instance();
  const gpu::UniformHandle uniform = renderer ? renderer->getUniform(name, type) : gpu::UniformHandle{};
  // try_emplace keeps an existing setting: adding a name twice neither changes its type nor clears
  // its value.
  uniforms.try_emplace(name, UniformSetting{uniform.idx, type});
}

// A name never added gets a setting of uniform 0 and type Sampler, which applies as nothing useful:
// scripts add their uniforms first.
UniformSetting& Material::settingOf(const HashedString& name) { return uniforms[name]; }

void Material::setVec4(const HashedString& name, float x, float y, float z, float w) {
  // The reference points into a flat_hash_map and is good only until the next insertion, so it is
  // not kept.
  UniformSetting& setting = settingOf(name);
  setting.value[0] = x;
  setting.value[1] = y;
  setting.value[2] = z;
  setting.value[3] = w;
}

void Material::setUniform(const HashedString& name, const Color& color) {
  // Bytes become fractions: 255 gives 1.0 and 51 gives 0.2.
  setVec4(name, color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f);
}
void Material::setUniform(const HashedString& name, float x) { setVec4(name, x, 0, 0, 0); }
void Material::setUniform(const HashedString& name, float x, float y) { setVec4(name, x, y, 0, 0); }
void Material::setUniform(const HashedString& name, float x, float y, float z) { setVec4(name, x, y, z, 0); }
void Material::setUniform(const HashedString& name, float x, float y, float z, float w) { setVec4(name, x, y, z, w); }

void Material::setUniform(const HashedString& name, const Mat3& matrix) {
  std::copy(std::begin(matrix.data), std::end(matrix.data), settingOf(name).value);
}

void Material::setUniform(const HashedString& name, const Mat4& matrix) {
  std::copy(std::begin(matrix.data), std::end(matrix.data), settingOf(name).value);
}

void Material::setSampler(const HashedString& name, uint16_t region, int stage, int attachment, uint32_t flags) {
  UniformSetting& setting = settingOf(name);
  // Stage and attachment share the float array with the other uniform types, hence the casts.
  setting.value[0] = static_cast<float>(stage);
  setting.value[1] = static_cast<float>(attachment);
  setting.texture = region;
  setting.flags = flags;
}

void Material::setVertexShader(std::string_view name) {
  setVertexShader(resource::loadAndWait(resource::ResourceType::Shader, resource::getShaderPath(name)));
}

void Material::setVertexShader(ResourceHandle shader) {
  vertexShader = shader;
  // Whichever shader arrives second triggers the link, so the order is free; replacing either one
  // later links again.
  if (fragmentShader.isValid()) link();
}

void Material::setFragmentShader(std::string_view name) {
  setFragmentShader(resource::loadAndWait(resource::ResourceType::Shader, resource::getShaderPath(name)));
}

void Material::setFragmentShader(ResourceHandle shader) {
  fragmentShader = shader;
  if (vertexShader.isValid()) link();
}

void Material::link() {
  if (Renderer* renderer = Renderer::instance()) program = renderer->getProgram(vertexShader, fragmentShader).idx;
}

}  // namespace torvo

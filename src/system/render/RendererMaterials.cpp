/*
 * Keeps materials, uniforms and linked shader programs, and turns a material into GPU state when
 * something is drawn with it. A material's id is its index in materials_, so the order of that
 * list must not change. getProgram caches one program per shader pair, relinkShader replaces the
 * entries a reloaded shader affects, and applyMaterial uses the program index stored in the
 * material.
 */
#include "base/log/Log.h"
#include "core/image/Atlases.h"
#include "core/resource/Resource.h"
#include "system/render/Renderer.h"

#include <cmath>

namespace torvo {

// Reusing a name points it at the new material; the earlier one stays reachable by its id.
Material& Renderer::createMaterial(const HashedString& name) {
  Material& material = materials_.emplace_back();
  material.id = static_cast<uint16_t>(materials_.size() - 1);
  materialNames_[name] = material.id;
  return material;
}

uint16_t Renderer::getMaterialHandle(const HashedString& name) { return materialNames_[name]; }

Material* Renderer::getMaterial(uint16_t id) { return id < materials_.size() ? &materials_[id] : nullptr; }

// Drawing with a material that does not exist is dropped. Said once per id for the renderer's
// life: a material script that failed to load must not leave a silent black screen, nor flood the
// log every frame.
bool Renderer::knownMaterial(uint16_t id) {
  if (id < materials_.size()) return true;
  // insert reports true only when the id was not yet in the set, which limits the warning to once
  // per id.
  if (reportedMaterials_.insert(id).second) {
    LOG_WARN << "Material " << id << " does not exist (" << materials_.size()
             << " are loaded): drawing with it is dropped";
  }
  return false;
}

// Uniforms are found by name alone, so the type given in the first call stands and later calls get
// the same handle whatever type they pass.
gpu::UniformHandle Renderer::getUniform(const HashedString& name, UniformType type) {
  if (const auto it = uniforms_.find(name); it != uniforms_.end()) return it->second.handle;
  const gpu::UniformHandle handle =
      initialized_ ? gpu::createUniform(name.str() ? name.str() : "", static_cast<gpu::UniformType>(type)) : gpu::UniformHandle{};
  uniforms_.emplace(name, UniformRecord{name, handle, type});
  return handle;
}

// The early returns store nothing in programs_, so a pair whose shaders are not ready is tried
// again on the next call.
gpu::ProgramHandle Renderer::getProgram(ResourceHandle vertex, ResourceHandle fragment) {
  if (!initialized_ || resource::typeOf(vertex) != resource::ResourceType::Shader ||
      resource::typeOf(fragment) != resource::ResourceType::Shader) {
    return {};
  }
  const uint16_t vertexShader = resource::getShader(vertex);
  const uint16_t fragmentShader = resource::getShader(fragment);
  if (vertexShader == resource::NoGpuHandle || fragmentShader == resource::NoGpuHandle) return {};
  // The vertex shader fills the upper 16 bits and the fragment shader the lower: 3 and 5 give 3 *
  // 65536 + 5 = 196613. Swapping them gives another key.
  const uint32_t key = uint32_t{vertexShader} << 16 | fragmentShader;
  if (const auto it = programs_.find(key); it != programs_.end()) return it->second;
  // The shaders belong to the resource loader, which destroys them on release.
  const gpu::ProgramHandle program =
      gpu::createProgram(gpu::ShaderHandle{vertexShader}, gpu::ShaderHandle{fragmentShader}, false);
  programs_.emplace(key, program);
  return program;
}

// A reloaded shader: the programs that used the old one go (each once) and every material that
// named it links again with the new one.
void Renderer::relinkShader(ResourceHandle previous, ResourceHandle current) {
  // Indices are gathered before any material changes, and as a set, since several materials can
  // share a program.
  absl::flat_hash_set<uint16_t> stale;
  for (Material& material : materials_) {
    if (material.vertexShader != previous && material.fragmentShader != previous) continue;
    if (material.program != gpu::InvalidIndex) stale.insert(material.program);
  }
  // Cache entries must go before the relinking below, or getProgram could return a destroyed
  // program.
  absl::erase_if(programs_, [&](const auto& entry) { return stale.contains(entry.second.idx); });
  for (uint16_t program : stale) gpu::destroy(gpu::ProgramHandle{program});
  for (Material& material : materials_) {
    const bool vertex = material.vertexShader == previous;
    const bool fragment = material.fragmentShader == previous;
    if (!vertex && !fragment) continue;
    if (vertex) material.vertexShader = current;
    if (fragment) material.fragmentShader = current;
    material.program = getProgram(material.vertexShader, material.fragmentShader).idx;
  }
}

// An unknown id returns before any state is set. A sampler whose texture can't be found is
// skipped, while the remaining uniforms are still applied.
gpu::ProgramHandle Renderer::applyMaterial(uint16_t id) {
  if (!knownMaterial(id)) return {};
  const Material& material = materials_[id];
  gpu::setState(material.state, 0);
  for (const auto& [name, setting] : material.uniforms) {
    if (setting.type != UniformType::Sampler) {
      gpu::setUniform(gpu::UniformHandle{setting.uniform}, setting.value, 0xFFFF);
      continue;
    }
    // Zero means the texture comes from an atlas region; any other value selects a render target's
    // attachment. The cast truncates, so 1.0 picks attachment 1 and 0.5 picks attachment 0.
    const float attachment = setting.value[1];
    gpu::TextureHandle texture;
    if (attachment != 0.0f) {
      const uint16_t slot = findRenderTarget(setting.texture);
      // The slot is tested before it indexes targets_, and NaN is rejected because converting it
      // to an integer is undefined.
      if (slot == 0xFFFF || !targets_[slot].frameBuffer.isValid() || std::isnan(attachment)) continue;
      texture = gpu::getTexture(targets_[slot].frameBuffer, static_cast<uint8_t>(attachment));
    } else {
      uint32_t width = 0;
      uint32_t height = 0;
      // regionTexture writes the handle straight into texture.idx; the width and height it also
      // fills are not needed here.
      if (!regionTexture(setting.texture, texture.idx, width, height)) continue;
    }
    if (!texture.isValid()) continue;
    gpu::setTexture(static_cast<uint8_t>(setting.value[0]), gpu::UniformHandle{setting.uniform}, texture, setting.flags);
  }
  return gpu::ProgramHandle{material.program};
}

}  // namespace torvo

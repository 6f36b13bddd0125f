#pragma once

// Materials: a render state, a vertex and a fragment shader (linked into a program the renderer
// caches) and named uniform and sampler settings applied before every draw that uses them.
// Material scripts (data/scripts/materials/*.lua) create them through the renderer; drawing names
// a material by its 16-bit id.

#include "base/math/Color.h"
#include "base/HashedString.h"
#include "base/ResourceHandle.h"

#include <absl/container/flat_hash_map.h>

#include <array>
#include <cstdint>
#include <string_view>

namespace torvo {

enum class UniformType : uint32_t { Sampler = 0, Vec4 = 2, Mat3 = 3, Mat4 = 4 };

struct Mat3 {
  std::array<float, 9> data = {};
};
struct Mat4 {
  std::array<float, 16> data = {};
};

inline constexpr uint32_t DefaultSamplerFlags = 0x540;  // point sampling for min, mag and mip

struct UniformSetting {
  uint16_t uniform = 0;
  UniformType type = UniformType::Sampler;
  // Vec4: x, y, z, w; Mat3: 9 floats; Mat4: 16 floats; Sampler: [0] stage, [1] frame-buffer
  // attachment (0: the region's texture; 1: the depth texture of the region's render target).
  float value[16] = {};
  uint16_t texture = 0xFFFF;  // Sampler: atlas region id
  uint32_t flags = DefaultSamplerFlags;
};

class Material {
public:
  uint16_t id = 0;
  uint64_t state = 0;
  ResourceHandle vertexShader;
  ResourceHandle fragmentShader;
  uint16_t program = 0xFFFF;
  absl::flat_hash_map<HashedString, UniformSetting> uniforms;

  void addState(uint64_t bits) { state |= bits; }
  void setDefaultState();
  // The first type a uniform name was created with wins, for every material.
  void addUniform(const HashedString& name, UniformType type);

  void setUniform(const HashedString& name, const Color& color);
  void setUniform(const HashedString& name, float x);
  void setUniform(const HashedString& name, float x, float y);
  void setUniform(const HashedString& name, float x, float y, float z);
  void setUniform(const HashedString& name, float x, float y, float z, float w);
  void setUniform(const HashedString& name, const Mat3& matrix);
  void setUniform(const HashedString& name, const Mat4& matrix);
  void setSampler(const HashedString& name, uint16_t region, int stage, int attachment, uint32_t flags);

  // By name: loads "shaders/<renderer>/<name>" and waits for it. Links once both are set.
  void setVertexShader(std::string_view name);
  void setVertexShader(ResourceHandle shader);
  void setFragmentShader(std::string_view name);
  void setFragmentShader(ResourceHandle shader);

private:
  UniformSetting& settingOf(const HashedString& name);
  void setVec4(const HashedString& name, float x, float y, float z, float w);
  void link();
};

}  // namespace torvo

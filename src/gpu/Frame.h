#pragma once

// What the front end hands a back end: resource descriptions and one frame's views and draws.

#include "gpu/Gpu.h"

#include <array>
#include <string>
#include <vector>

namespace torvo::gpu {

struct TextureDesc {
  uint16_t width = 0;
  uint16_t height = 0;
  TextureFormat format = TextureFormat::RGBA8;
  uint64_t flags = 0;
  bool followsBackbuffer = false;
};

inline bool isDepthFormat(TextureFormat format) { return format != TextureFormat::RGBA8; }
inline uint32_t bytesPerTexel(TextureFormat) { return 4; }  // depth reads back as floats

// Floats in one element of a uniform of that type.
inline uint32_t uniformFloats(UniformType type) {
  switch (type) {
    case UniformType::Sampler: return 1;
    case UniformType::Mat3: return 9;
    case UniformType::Mat4: return 16;
    default: return 4;
  }
}

struct ViewState {
  uint16_t clearFlags = clear::None;
  uint32_t clearColor = 0x000000FF;
  float clearDepth = 1.0f;
  uint8_t clearStencil = 0;
  uint16_t rect[4] = {0, 0, 0, 0};
  float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  FrameBufferHandle frameBuffer;
  ViewMode mode = ViewMode::Default;
};

struct TextureBinding {
  UniformHandle sampler;
  TextureHandle texture;
  uint32_t flags = sampler::FromTexture;
};

// A uniform value as one draw sees it: `count` elements starting at `offset` floats into the
// frame's uniform data.
struct UniformRef {
  UniformHandle uniform;
  uint16_t count = 0;
  uint32_t offset = 0;
};

struct Draw {
  ViewId view = 0;
  uint32_t depth = 0;
  uint32_t sequence = 0;  // submission order within the frame
  ProgramHandle program;
  uint64_t state = state::Default;
  uint32_t blendColor = 0;

  VertexBufferHandle vertexBuffer;  // invalid with transient vertices
  bool transientVertices = false;
  uint16_t layout = InvalidIndex;
  uint32_t transientOffset = 0;  // byte offset of the transient vertices
  uint32_t firstVertex = 0;
  uint32_t vertexCount = 0;

  IndexBufferHandle indexBuffer;
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;

  uint32_t instanceOffset = 0;  // byte offset into the transient memory
  uint32_t instanceCount = 0;   // 0: not instanced
  uint16_t instanceStride = 0;

  uint8_t textureMask = 0;  // bit per stage
  std::array<TextureBinding, MaxTextureStages> textures{};

  uint32_t uniformBegin = 0;  // range of Frame::drawUniforms
  uint32_t uniformEnd = 0;
};

struct Frame {
  uint32_t number = 0;
  uint32_t width = 0;  // back buffer
  uint32_t height = 0;
  std::array<ViewState, MaxViews> views{};
  std::array<bool, MaxViews> used{};  // touched or drawn into
  std::vector<Draw> draws;          // submission order
  std::vector<uint32_t> order;      // indices of `draws` in execution order
  std::vector<UniformRef> drawUniforms;
  std::vector<float> uniformData;
  std::vector<uint8_t> transient;  // transient vertices and instance data
  uint32_t transientUsed = 0;
  ScreenShotCallback screenShot;
};

}  // namespace torvo::gpu

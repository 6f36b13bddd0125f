#pragma once

// What the recording back end kept of the last executed frame, for tests that check what was
// submitted rather than pixels. Start the layer with `Backend::Recording` to use it. Texture
// data given to create and update calls is kept as well, so `readTexture` returns it.

#include "gpu/Gpu.h"

#include <string>
#include <vector>

namespace torvo::gpu::recording {

struct View {
  ViewId id = 0;
  uint16_t clearFlags = 0;
  uint32_t clearColor = 0;
  float clearDepth = 1.0f;
  uint8_t clearStencil = 0;
  uint16_t rect[4] = {};
  float view[16] = {};
  float projection[16] = {};
  FrameBufferHandle frameBuffer;
  ViewMode mode = ViewMode::Default;
};

struct TextureBinding {
  uint8_t stage = 0;
  UniformHandle sampler;
  TextureHandle texture;
  uint32_t flags = 0;
};

struct UniformValue {
  UniformHandle uniform;
  std::string name;
  std::vector<float> value;
};

struct Draw {
  ViewId view = 0;
  uint32_t depth = 0;
  ProgramHandle program;
  uint64_t state = 0;
  uint32_t blendColor = 0;
  VertexBufferHandle vertexBuffer;  // invalid for transient vertices
  bool transientVertices = false;
  uint32_t firstVertex = 0;
  uint32_t vertexCount = 0;
  std::vector<uint8_t> vertices;  // the transient vertices drawn
  IndexBufferHandle indexBuffer;
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
  uint32_t instanceCount = 0;
  uint16_t instanceStride = 0;
  std::vector<uint8_t> instances;  // the instance records drawn
  std::vector<TextureBinding> textures;
  std::vector<UniformValue> uniforms;  // every uniform value the draw saw

  const UniformValue* findUniform(std::string_view name) const;
};

enum class Kind : uint8_t { Texture, FrameBuffer, Shader, Program, Uniform, VertexBuffer, IndexBuffer };

struct Destroyed {
  Kind kind;
  uint16_t index;
};

struct Frame {
  uint32_t number = 0;
  std::vector<View> views;  // executed views, ascending
  std::vector<Draw> draws;  // in execution order
  std::vector<Destroyed> destroyed;  // at the end of the frame, after the draws
};

// The last executed frame; empty when the recording back end is not running.
const Frame& lastFrame();

}  // namespace torvo::gpu::recording

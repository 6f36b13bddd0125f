#pragma once

// The interface between the front end (handles, views, draw recording, deferred destruction) and
// the code that does the work: OpenGL, or the recording back end. Handles reaching a back end
// are always valid and alive; the front end checks them first.

#include "gpu/Frame.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace torvo::gpu {

// Which uniforms a linked program reads, by name. `all`: the back end cannot tell, so every
// uniform with a value is given to each draw.
struct ProgramUniforms {
  bool all = false;
  std::vector<std::string> names;
};

class BackendBase {
public:
  virtual ~BackendBase() = default;

  virtual bool init(const Init& init) = 0;
  virtual void shutdown() = 0;
  virtual const Caps& caps() const = 0;
  virtual bool isTextureValid(TextureFormat format, uint64_t flags) const = 0;
  virtual void reset(uint32_t width, uint32_t height, bool vsync) = 0;

  virtual void setLayout(uint16_t index, const VertexLayout& layout) = 0;

  // `data` holds width x height texels when not null.
  virtual void createTexture(TextureHandle handle, const TextureDesc& desc, const uint8_t* data) = 0;
  virtual void resizeTexture(TextureHandle handle, const TextureDesc& desc) = 0;
  virtual void updateTexture(TextureHandle handle, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                             const uint8_t* data, uint32_t pitch) = 0;
  virtual bool readTexture(TextureHandle handle, void* data) = 0;
  virtual void destroyTexture(TextureHandle handle) = 0;

  // `color` and `depth` may each be invalid, not both.
  virtual void createFrameBuffer(FrameBufferHandle handle, TextureHandle color, TextureHandle depth) = 0;
  virtual void setName(FrameBufferHandle handle, std::string_view name) = 0;
  virtual void destroyFrameBuffer(FrameBufferHandle handle) = 0;

  virtual void createShader(ShaderHandle handle, std::string_view source, std::string_view name) = 0;
  virtual void destroyShader(ShaderHandle handle) = 0;
  virtual bool createProgram(ProgramHandle handle, ShaderHandle vertex, ShaderHandle fragment,
                             ProgramUniforms& uniforms) = 0;
  virtual void destroyProgram(ProgramHandle handle) = 0;

  virtual void createUniform(UniformHandle handle, std::string_view name, UniformType type, uint16_t count) = 0;
  virtual void destroyUniform(UniformHandle handle) = 0;

  virtual void createVertexBuffer(VertexBufferHandle handle, const uint8_t* data, uint32_t size,
                                  uint16_t layout) = 0;
  virtual void destroyVertexBuffer(VertexBufferHandle handle) = 0;
  virtual void createIndexBuffer(IndexBufferHandle handle, const uint8_t* data, uint32_t size) = 0;
  virtual void destroyIndexBuffer(IndexBufferHandle handle) = 0;

  // Executes the frame (views in order, each cleared and drawn), takes the screen shot when one
  // was asked for, and presents.
  virtual void execute(const Frame& frame) = 0;
};

std::unique_ptr<BackendBase> makeGlBackend();
std::unique_ptr<BackendBase> makeRecordingBackend();

}  // namespace torvo::gpu

// The back end without a GPU: keeps what each frame submitted, and the texture data it was given.

#include "gpu/Backend.h"
#include "gpu/Recording.h"

#include <absl/container/flat_hash_map.h>

#include <algorithm>
#include <cstring>

namespace torvo::gpu {
namespace recording {
namespace {
// Shared state between the back end, which replaces it in execute and appends destructions to it,
// and the readers of lastFrame.
Frame lastRecorded;
}  // namespace

// The reference stays bound to the one record, so the next executed frame changes what it shows.
// Copy it to compare two frames.
const Frame& lastFrame() { return lastRecorded; }

// Searches in order and returns the first match. The pointer leads into this draw's uniforms, so
// it ends with the draw or with a change to that vector.
const UniformValue* Draw::findUniform(std::string_view name) const {
  for (const UniformValue& uniform : uniforms)
    if (uniform.name == name) return &uniform;
  return nullptr;
}

}  // namespace recording

namespace {

// Draws carry just indices, so this class keeps by index what is needed to make sense of them
// later: texels for reading back, uniform names and types, and layout strides. The calls that fill
// these maps must come before the frame that uses them.
class RecordingBackend final : public BackendBase {
public:
  bool init(const Init&) override {
    // Drops what an earlier run left, so a test does not see frames from before this start.
    recording::lastRecorded = {};
    caps_.maxTextureSize = 16384;
    return true;
  }

  void shutdown() override {
    textures_.clear();
    uniforms_.clear();
  }

  const Caps& caps() const override { return caps_; }
  bool isTextureValid(TextureFormat, uint64_t) const override { return true; }
  void reset(uint32_t, uint32_t, bool) override {}
  void setLayout(uint16_t index, const VertexLayout& layout) override { strides_[index] = layout.stride; }

  void createTexture(TextureHandle handle, const TextureDesc& desc, const uint8_t* data) override {
    Texture& texture = textures_[handle.idx];
    texture.desc = desc;
    // Zeroed first, so a texture made without data reads back as zeros. Widening to size_t before
    // multiplying keeps large sizes from wrapping at 32 bits.
    texture.texels.assign(size_t{desc.width} * desc.height * bytesPerTexel(desc.format), 0);
    if (data) std::memcpy(texture.texels.data(), data, texture.texels.size());
  }

  // The old contents are not carried over; after a resize the texels are zeros.
  void resizeTexture(TextureHandle handle, const TextureDesc& desc) override { createTexture(handle, desc, nullptr); }

  // Copies row by row because source rows lie pitch bytes apart while stored rows are packed. With
  // 4-byte texels in a texture 8 wide, a rectangle at x 2, y 1 starts at byte (1 * 8 + 2) * 4 =
  // 40. Bounds are not tested here; updateTexture2D has done that.
  void updateTexture(TextureHandle handle, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                     const uint8_t* data, uint32_t pitch) override {
    Texture& texture = textures_[handle.idx];
    const uint32_t texel = bytesPerTexel(texture.desc.format);
    for (uint16_t row = 0; row < height; ++row)
      std::memcpy(&texture.texels[((size_t{y} + row) * texture.desc.width + x) * texel], data + size_t{row} * pitch,
                  size_t{width} * texel);
  }

  bool readTexture(TextureHandle handle, void* data) override {
    const Texture& texture = textures_[handle.idx];
    // Writes the whole texture whatever room data has; the public readTexture compares the sizes
    // before calling.
    std::memcpy(data, texture.texels.data(), texture.texels.size());
    return true;
  }

  void destroyTexture(TextureHandle handle) override {
    textures_.erase(handle.idx);
    destroyed(recording::Kind::Texture, handle.idx);
  }

  void createFrameBuffer(FrameBufferHandle, TextureHandle, TextureHandle) override {}
  void setName(FrameBufferHandle, std::string_view) override {}
  void destroyFrameBuffer(FrameBufferHandle handle) override { destroyed(recording::Kind::FrameBuffer, handle.idx); }

  void createShader(ShaderHandle, std::string_view, std::string_view) override {}
  void destroyShader(ShaderHandle handle) override { destroyed(recording::Kind::Shader, handle.idx); }

  // Nothing is compiled here, so a program cannot tell which uniforms it reads: draws see all.
  bool createProgram(ProgramHandle, ShaderHandle, ShaderHandle, ProgramUniforms& uniforms) override {
    uniforms.all = true;
    return true;
  }
  void destroyProgram(ProgramHandle handle) override { destroyed(recording::Kind::Program, handle.idx); }

  void createUniform(UniformHandle handle, std::string_view name, UniformType type, uint16_t) override {
    // recordDraw needs the name for the record and the type to know how many floats a value has.
    uniforms_[handle.idx] = {std::string(name), type};
  }
  void destroyUniform(UniformHandle handle) override {
    uniforms_.erase(handle.idx);
    destroyed(recording::Kind::Uniform, handle.idx);
  }

  void createVertexBuffer(VertexBufferHandle, const uint8_t*, uint32_t, uint16_t) override {}
  void destroyVertexBuffer(VertexBufferHandle handle) override {
    destroyed(recording::Kind::VertexBuffer, handle.idx);
  }
  void createIndexBuffer(IndexBufferHandle, const uint8_t*, uint32_t) override {}
  void destroyIndexBuffer(IndexBufferHandle handle) override { destroyed(recording::Kind::IndexBuffer, handle.idx); }

  // Turns the frame into a record of its own that holds copies, then puts it in place of the last
  // one. Nothing of the record points into the frame.
  void execute(const Frame& frame) override {
    recording::Frame record;
    record.number = frame.number;
    // A view counts as executed when it was marked used or when a draw goes to it, so a view that
    // just clears is recorded too. Walking the ids upwards gives the ascending order that
    // Recording.h promises.
    std::array<bool, MaxViews> executed = frame.used;
    for (const Draw& draw : frame.draws) executed[draw.view] = true;
    for (uint16_t id = 0; id < MaxViews; ++id) {
      if (!executed[id]) continue;
      const ViewState& state = frame.views[id];
      recording::View& view = record.views.emplace_back();
      view.id = id;
      view.clearFlags = state.clearFlags;
      view.clearColor = state.clearColor;
      view.clearDepth = state.clearDepth;
      view.clearStencil = state.clearStencil;
      std::copy(std::begin(state.rect), std::end(state.rect), view.rect);
      std::copy(std::begin(state.view), std::end(state.view), view.view);
      std::copy(std::begin(state.projection), std::end(state.projection), view.projection);
      view.frameBuffer = state.frameBuffer;
      view.mode = state.mode;
    }
    // The order list holds indices into frame.draws: an order of 2, 0, 1 records the third
    // submitted draw first.
    for (uint32_t index : frame.order) record.draws.push_back(recordDraw(frame, frame.draws[index]));
    // The new record starts with no destructions. Those carried out after this call are appended
    // to it, while those carried out before it went to the record replaced here.
    recording::lastRecorded = std::move(record);
    // There are no pixels to give, hence the zero size and null data. The record is already
    // stored, so the callback can look at it.
    if (frame.screenShot) frame.screenShot(0, 0, nullptr);
  }

private:
  struct Texture {
    TextureDesc desc;
    std::vector<uint8_t> texels;
  };
  struct Uniform {
    std::string name;
    UniformType type = UniformType::Vec4;
  };

  recording::Draw recordDraw(const Frame& frame, const Draw& draw) const {
    recording::Draw out;
    out.view = draw.view;
    out.depth = draw.depth;
    out.program = draw.program;
    out.state = draw.state;
    out.blendColor = draw.blendColor;
    out.vertexBuffer = draw.vertexBuffer;
    out.transientVertices = draw.transientVertices;
    out.firstVertex = draw.firstVertex;
    out.vertexCount = draw.vertexCount;
    // The start is the draw's offset plus the skipped vertices: offset 256, first vertex 4 and
    // stride 12 give byte 304, and 6 vertices copy 72 bytes from there.
    if (draw.transientVertices && draw.vertexCount > 0) {
      const uint32_t stride = layoutStride(draw);
      const uint8_t* begin = frame.transient.data() + draw.transientOffset + draw.firstVertex * stride;
      out.vertices.assign(begin, begin + size_t{draw.vertexCount} * stride);
    }
    out.indexBuffer = draw.indexBuffer;
    out.firstIndex = draw.firstIndex;
    out.indexCount = draw.indexCount;
    out.instanceCount = draw.instanceCount;
    // Without instances the stride is recorded as 0, so a leftover value in the draw does not show
    // up in comparisons.
    out.instanceStride = draw.instanceCount ? draw.instanceStride : 0;
    if (draw.instanceCount > 0) {
      const uint8_t* begin = frame.transient.data() + draw.instanceOffset;
      out.instances.assign(begin, begin + size_t{draw.instanceCount} * draw.instanceStride);
    }
    for (uint8_t stage = 0; stage < MaxTextureStages; ++stage) {
      // Bit n of the mask stands for stage n; stages with a clear bit are left out of the record.
      if (!(draw.textureMask & (1u << stage))) continue;
      const TextureBinding& binding = draw.textures[stage];
      out.textures.push_back({stage, binding.sampler, binding.texture, binding.flags});
    }
    // The draw owns the half-open range from uniformBegin to uniformEnd, so equal ends mean no
    // values. The offset counts floats, not bytes, and a value takes count times the floats of its
    // type. Uniforms that are no longer known are skipped.
    for (uint32_t i = draw.uniformBegin; i < draw.uniformEnd; ++i) {
      const UniformRef& ref = frame.drawUniforms[i];
      auto found = uniforms_.find(ref.uniform.idx);
      if (found == uniforms_.end()) continue;
      const float* begin = frame.uniformData.data() + ref.offset;
      out.uniforms.push_back({ref.uniform, found->second.name,
                              std::vector<float>(begin, begin + ref.count * uniformFloats(found->second.type))});
    }
    return out;
  }

  // The lookup with at does not invent a stride: a layout that setLayout has not announced is an
  // error rather than a silent 0.
  uint32_t layoutStride(const Draw& draw) const {
    return draw.transientVertices ? strides_.at(draw.layout) : 0;
  }

  // Goes to the record of the frame executed last, which is why destructions belonging to a frame
  // have to run after its execute.
  void destroyed(recording::Kind kind, uint16_t index) { recording::lastRecorded.destroyed.push_back({kind, index}); }

  Caps caps_{};
  absl::flat_hash_map<uint16_t, Texture> textures_;
  absl::flat_hash_map<uint16_t, Uniform> uniforms_;
  absl::flat_hash_map<uint16_t, uint32_t> strides_;
};

}  // namespace

std::unique_ptr<BackendBase> makeRecordingBackend() { return std::make_unique<RecordingBackend>(); }

}  // namespace torvo::gpu

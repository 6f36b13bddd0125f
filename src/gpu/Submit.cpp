// Views, the draw being set up, transient memory and submission.

#include "base/log/Log.h"
#include "gpu/Context.h"

#include <algorithm>
#include <cstring>

namespace torvo::gpu {
namespace {

// Blocks start at multiples of 16 bytes from the start of the frame's transient memory, whatever
// stride the previous block had.
constexpr uint32_t TransientAlignment = 16;

// Rounds the fill mark up to the next multiple of 16: 20 used bytes give (20 + 15) / 16 * 16 = 32,
// while 32 stays 32.
uint32_t alignedTransientStart(const Frame& frame) {
  return (frame.transientUsed + TransientAlignment - 1) / TransientAlignment * TransientAlignment;
}

// Works out how many whole records still fit, and may give fewer than asked. With 100 bytes in
// total, 20 used and a stride of 12, the start is 32 and 68 / 12 leaves room for 5 records. A zero
// stride gives 0 and never reaches the division.
uint32_t availableRecords(const Frame& frame, uint32_t count, uint32_t stride) {
  if (stride == 0) return 0;
  const uint32_t start = alignedTransientStart(frame);
  const auto size = static_cast<uint32_t>(frame.transient.size());
  // Rounding up can push the start past the end, and the unsigned subtraction below would then
  // wrap to a huge size.
  if (start >= size) return 0;
  return std::min(count, (size - start) / stride);
}

// Hands out `count` records of `stride` bytes; returns the byte offset.
uint32_t takeTransient(Frame& frame, uint32_t count, uint32_t stride) {
  // Makes no bounds check of its own: the callers pass a count that availableRecords granted for
  // the same stride, with nothing taken in between. The padding in front of the block is used up
  // with it.
  const uint32_t start = alignedTransientStart(frame);
  frame.transientUsed = start + count * stride;
  return start;
}

// The value a draw of this frame sees: copied into the frame's uniform data once per change.
void addDrawUniform(Context& gpu, uint16_t index) {
  // Samplers are left out because they travel with the texture bindings, and a uniform that was
  // never set has nothing to copy.
  UniformSlot& slot = gpu.uniforms[index];
  if (!slot.hasValue || slot.type == UniformType::Sampler) return;
  Frame& frame = gpu.frame;
  // Draws that follow each other without a setUniform share one copy. The frame number is compared
  // too, because an offset into another frame's data means nothing in this one.
  if (slot.copiedFrame != frame.number || slot.copiedVersion != slot.version) {
    slot.copiedFrame = frame.number;
    slot.copiedVersion = slot.version;
    // The offset counts floats, not bytes, and has to be taken before the insert makes the vector
    // longer.
    slot.copiedOffset = static_cast<uint32_t>(frame.uniformData.size());
    frame.uniformData.insert(frame.uniformData.end(), slot.value.begin(), slot.value.end());
  }
  frame.drawUniforms.push_back({UniformHandle{index}, slot.count, slot.copiedOffset});
}

}  // namespace

// --- Views ------------------------------------------------------------------------------------

void setViewClear(ViewId view, uint16_t flags, uint32_t rgba, float depth, uint8_t stencil) {
  Context* gpu = context();
  if (!gpu || !checkView(view)) return;
  ViewState& state = gpu->views[view];
  state.clearFlags = flags;
  state.clearColor = rgba;
  state.clearDepth = depth;
  state.clearStencil = stencil;
}

// A width or height of 0 is stored as it is; the OpenGL back end then takes the whole target in
// place of the rectangle.
void setViewRect(ViewId view, uint16_t x, uint16_t y, uint16_t width, uint16_t height) {
  Context* gpu = context();
  if (!gpu || !checkView(view)) return;
  ViewState& state = gpu->views[view];
  state.rect[0] = x;
  state.rect[1] = y;
  state.rect[2] = width;
  state.rect[3] = height;
}

void setViewTransform(ViewId view, const float* viewMatrix, const float* projection) {
  Context* gpu = context();
  if (!gpu || !checkView(view)) return;
  ViewState& state = gpu->views[view];
  // A null matrix falls back to the one a fresh ViewState holds, so passing null undoes an earlier
  // transform.
  const ViewState defaults;
  std::memcpy(state.view, viewMatrix ? viewMatrix : defaults.view, sizeof state.view);
  std::memcpy(state.projection, projection ? projection : defaults.projection, sizeof state.projection);
}

void setViewFrameBuffer(ViewId view, FrameBufferHandle frameBuffer) {
  Context* gpu = context();
  if (!gpu || !checkView(view)) return;
  gpu->views[view].frameBuffer = frameBuffer;
}

void setViewMode(ViewId view, ViewMode mode) {
  Context* gpu = context();
  if (!gpu || !checkView(view)) return;
  gpu->views[view].mode = mode;
}

// Marks the view as used without a draw, so that its clear still runs in this frame.
void touch(ViewId view) {
  Context* gpu = context();
  if (!gpu || !checkView(view)) return;
  gpu->frame.used[view] = true;
}

// Puts the settings back to their defaults but leaves the view's used mark for this frame alone.
void resetView(ViewId view) {
  Context* gpu = context();
  if (!gpu || !checkView(view)) return;
  gpu->views[view] = ViewState{};
}

// --- Transient memory -------------------------------------------------------------------------

uint32_t getAvailTransientVertexBuffer(uint32_t count, const VertexLayout& layout) {
  Context* gpu = context();
  return gpu ? availableRecords(gpu->frame, count, layout.stride) : 0;
}

uint32_t getAvailInstanceDataBuffer(uint32_t count, uint16_t stride) {
  Context* gpu = context();
  // Instance data is read as vectors of four floats, so a stride must be a multiple of 16 bytes:
  // 48 is accepted, 40 gives 0. A stride of 0 passes here and is turned down by availableRecords.
  if (!gpu || stride % 16 != 0 || stride > 16 * MaxInstanceAttribs) return 0;
  return availableRecords(gpu->frame, count, stride);
}

// Grants what fits, which may be less than `count`, so callers go by buffer->count. When nothing
// can be granted the buffer stays in its default state, which the setVertexBuffer overload for it
// treats as no vertices.
void allocTransientVertexBuffer(TransientVertexBuffer* buffer, uint32_t count, const VertexLayout& layout) {
  if (!buffer) return;
  *buffer = TransientVertexBuffer{};
  Context* gpu = context();
  if (!gpu) return;
  const uint32_t granted = availableRecords(gpu->frame, count, layout.stride);
  if (granted == 0) return;
  buffer->offset = takeTransient(gpu->frame, granted, layout.stride);
  // Points straight into the frame's transient memory, so the caller writes the vertices in place.
  // The frame owns the memory.
  buffer->data = gpu->frame.transient.data() + buffer->offset;
  buffer->size = granted * layout.stride;
  buffer->count = granted;
  buffer->stride = layout.stride;
  buffer->layout = internLayout(*gpu, layout);
}

void allocInstanceDataBuffer(InstanceDataBuffer* buffer, uint32_t count, uint16_t stride) {
  if (!buffer) return;
  *buffer = InstanceDataBuffer{};
  // This also covers a missing context, since the count is 0 then; the pointer fetched below needs
  // no check of its own.
  const uint32_t granted = getAvailInstanceDataBuffer(count, stride);
  if (granted == 0) return;
  Context* gpu = context();
  buffer->offset = takeTransient(gpu->frame, granted, stride);
  buffer->data = gpu->frame.transient.data() + buffer->offset;
  buffer->size = granted * stride;
  buffer->count = granted;
  buffer->stride = stride;
}

// --- The draw being set up ---------------------------------------------------------------------

void setState(uint64_t state, uint32_t rgba) {
  Context* gpu = context();
  if (!gpu) return;
  gpu->draw.state = state;
  gpu->draw.blendColor = rgba;
}

// Starts by dropping the previous vertex source of either kind, so an unusable handle leaves a
// draw with no vertices instead of the old ones.
void setVertexBuffer(VertexBufferHandle buffer, uint32_t first, uint32_t count) {
  Context* gpu = context();
  if (!gpu) return;
  Draw& draw = gpu->draw;
  draw.transientVertices = false;
  draw.vertexBuffer = {};
  draw.vertexCount = 0;
  if (!gpu->vertexBuffers.isUsable(buffer.idx)) return;
  const VertexBufferSlot& slot = gpu->vertexBuffers[buffer.idx];
  draw.vertexBuffer = buffer;
  draw.layout = slot.layout;
  // Clamping `first` before the subtraction keeps it from wrapping. With 100 vertices, first 90
  // and count 50 give 10; first 200 becomes 100 and gives 0.
  draw.firstVertex = std::min(first, slot.vertexCount);
  draw.vertexCount = std::min(count, slot.vertexCount - draw.firstVertex);
}

void setVertexBuffer(const TransientVertexBuffer* buffer, uint32_t first, uint32_t count) {
  Context* gpu = context();
  if (!gpu) return;
  Draw& draw = gpu->draw;
  draw.vertexBuffer = {};
  draw.transientVertices = false;
  draw.vertexCount = 0;
  if (!buffer || buffer->count == 0) return;
  draw.transientVertices = true;
  draw.layout = buffer->layout;
  // Only the offset is kept, not the data pointer: the back end uploads the transient memory as
  // one block and addresses it by offset.
  draw.transientOffset = buffer->offset;
  draw.firstVertex = std::min(first, buffer->count);
  draw.vertexCount = std::min(count, buffer->count - draw.firstVertex);
}

void setIndexBuffer(IndexBufferHandle buffer, uint32_t first, uint32_t count) {
  Context* gpu = context();
  if (!gpu) return;
  Draw& draw = gpu->draw;
  // Handle and count are cleared together, so an unusable handle leaves the draw without indices.
  draw.indexBuffer = {};
  draw.indexCount = 0;
  if (!gpu->indexBuffers.isUsable(buffer.idx)) return;
  const uint32_t total = gpu->indexBuffers[buffer.idx].indexCount;
  draw.indexBuffer = buffer;
  draw.firstIndex = std::min(first, total);
  draw.indexCount = std::min(count, total - draw.firstIndex);
}

void setInstanceDataBuffer(const InstanceDataBuffer* buffer, uint32_t first, uint32_t count) {
  Context* gpu = context();
  if (!gpu) return;
  Draw& draw = gpu->draw;
  // A count of 0 stands for a draw without instancing, which is what an empty or null buffer
  // leaves behind.
  draw.instanceCount = 0;
  if (!buffer || buffer->count == 0) return;
  first = std::min(first, buffer->count);
  draw.instanceStride = buffer->stride;
  // The first instance is folded into the byte offset: a block at 64 with stride 32 and first 3
  // starts at 160.
  draw.instanceOffset = buffer->offset + first * buffer->stride;
  draw.instanceCount = std::min(count, buffer->count - first);
}

void setTexture(uint8_t stage, UniformHandle sampler, TextureHandle texture, uint32_t flags) {
  Context* gpu = context();
  if (!gpu) return;
  if (stage >= MaxTextureStages) {
    LOG_WARN << "Texture stage " << stage << " is out of range (" << MaxTextureStages << " stages)";
    return;
  }
  Draw& draw = gpu->draw;
  const auto bit = static_cast<uint8_t>(1u << stage);
  if (!gpu->textures.isUsable(texture.idx)) {
    // An unusable texture switches the stage off, so a binding from an earlier call cannot linger.
    draw.textureMask &= static_cast<uint8_t>(~bit);
    return;
  }
  draw.textureMask |= bit;
  // The texture is bound even when the sampler handle is unusable; the empty handle then tells the
  // back end to set no sampler uniform.
  draw.textures[stage] = {gpu->uniforms.isUsable(sampler.idx) ? sampler : UniformHandle{}, texture, flags};
}

void setUniform(UniformHandle uniform, const void* value, uint16_t count) {
  Context* gpu = context();
  if (!gpu || !value || !gpu->uniforms.isUsable(uniform.idx)) return;
  UniformSlot& slot = gpu->uniforms[uniform.idx];
  const uint32_t floats = uniformFloats(slot.type);
  // 0xFFFF asks for the uniform's full length, and larger counts are cut to it, so the copy below
  // stays inside the slot's value.
  const uint32_t elements = count == 0xFFFF ? slot.count : std::min(count, slot.count);
  // The value always has full length. A shorter update keeps the later elements as they were, or
  // zero if they were never set.
  slot.value.resize(uint32_t{slot.count} * floats);
  std::memcpy(slot.value.data(), value, elements * floats * sizeof(float));
  // Counts up even when the new value equals the old one; addDrawUniform compares versions, not
  // contents.
  slot.version += 1;
  // The list takes each index once, on its first value, so a program that reads all uniforms
  // visits none twice.
  if (!slot.hasValue) {
    slot.hasValue = true;
    gpu->uniformsWithValue.push_back(uniform.idx);
  }
}

// Resets just the chosen parts of the pending draw. What is not discarded carries over into the
// next submit.
void discardState(uint8_t flags) {
  Context* gpu = context();
  if (!gpu) return;
  Draw& draw = gpu->draw;
  const Draw defaults;
  if (flags & discard::Bindings) draw.textureMask = 0;
  if (flags & discard::IndexBuffer) {
    draw.indexBuffer = {};
    draw.indexCount = 0;
  }
  if (flags & discard::InstanceData) draw.instanceCount = 0;
  if (flags & discard::State) {
    draw.state = defaults.state;
    draw.blendColor = 0;
  }
  if (flags & discard::VertexStream) {
    draw.vertexBuffer = {};
    draw.transientVertices = false;
    draw.vertexCount = 0;
  }
}

void submit(ViewId view, ProgramHandle program, uint32_t depth, uint8_t flags) {
  Context* gpu = context();
  if (!gpu || !checkView(view)) return;
  Frame& frame = gpu->frame;
  // Set before the program is checked, so a view whose draw is dropped still gets its clear.
  frame.used[view] = true;
  Draw& draw = gpu->draw;
  if (gpu->programs.isUsable(program.idx)) {
    draw.view = view;
    draw.depth = depth;
    // The draw's position in the frame's list, which records the order of submission.
    draw.sequence = static_cast<uint32_t>(frame.draws.size());
    draw.program = program;
    // The uniforms pushed between here and uniformEnd belong to this draw, as a half-open range
    // into frame.drawUniforms.
    draw.uniformBegin = static_cast<uint32_t>(frame.drawUniforms.size());
    const ProgramSlot& slot = gpu->programs[program.idx];
    if (slot.reads.all) {
      for (uint16_t index : gpu->uniformsWithValue) addDrawUniform(*gpu, index);
    } else {
      for (UniformHandle uniform : slot.uniforms) addDrawUniform(*gpu, uniform.idx);
    }
    draw.uniformEnd = static_cast<uint32_t>(frame.drawUniforms.size());
    // Stores a copy, so later set calls change the pending draw but not this one.
    frame.draws.push_back(draw);
  }
  // Runs for a dropped draw as well, so its bindings do not leak into the next one.
  discardState(flags);
}

}  // namespace torvo::gpu

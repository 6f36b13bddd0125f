// Creating, updating and destroying resources.

#include "base/log/Log.h"
#include "gpu/Context.h"
#include "gpu/MemoryBlock.h"

#include <algorithm>
#include <cstring>

namespace torvo::gpu {
namespace {

// There is no default case, so a compiler that checks enum switches can point out a format without
// a name. Such a value is logged as "?".
const char* formatName(TextureFormat format) {
  switch (format) {
    case TextureFormat::RGBA8: return "RGBA8";
    case TextureFormat::D24: return "D24";
    case TextureFormat::D32F: return "D32F";
  }
  return "?";
}

// Gives a slot that is alive and holds default data, or InvalidIndex when the pool is full.
// Callers test for that and return an invalid handle.
template <class Data>
uint16_t allocateSlot(Pool<Data>& pool, const char* what) {
  const uint16_t index = pool.allocate();
  if (index == InvalidIndex) LOG_FAIL << "Out of " << what << " handles";
  return index;
}

// Common end of both createTexture2D forms. The memory is borrowed: the caller's guard releases it
// after this returns, so the data pointer given to the back end holds for the call alone.
TextureHandle makeTexture(Context& gpu, const TextureDesc& desc, const Memory* memory) {
  if (desc.width == 0 || desc.height == 0) {
    LOG_WARN << "Texture of size " << desc.width << " x " << desc.height << " not created";
    return {};
  }
  if (!gpu.backend->isTextureValid(desc.format, desc.flags)) {
    LOG_WARN << "Texture format " << formatName(desc.format) << " is not available with these flags";
    return {};
  }
  // Stays null when the memory is missing, too small or meant for a depth format. The texture is
  // still made in these cases, without initial data.
  const uint8_t* data = nullptr;
  if (memory) {
    const uint32_t needed = uint32_t{desc.width} * desc.height * bytesPerTexel(desc.format);
    if (isDepthFormat(desc.format)) {
      LOG_WARN << "Depth texture data ignored";
    } else if (memory->size < needed) {
      LOG_WARN << "Texture data holds " << memory->size << " bytes, " << needed
               << " needed; the texture is made without it";
    } else {
      data = memory->data;
    }
  }
  const uint16_t index = allocateSlot(gpu.textures, "texture");
  if (index == InvalidIndex) return {};
  gpu.textures[index].desc = desc;
  gpu.backend->createTexture(TextureHandle{index}, desc, data);
  return TextureHandle{index};
}

void requestDestruction(Context& gpu, Kind kind, uint16_t index) {
  gpu.destructions.push_back({kind, index});
}

// First half of a destruction. The slot turns from alive to dying and keeps its data and index
// until runDestructions reaches the request, so work already recorded with the handle can still
// use it. A second request finds the slot no longer alive and returns false, which keeps the queue
// to one entry per slot.
template <class Data>
bool markForDestruction(Context& gpu, Pool<Data>& pool, Kind kind, uint16_t index) {
  if (!pool.isAlive(index)) return false;  // invalid, already asked for, or gone
  pool.markDying(index);
  requestDestruction(gpu, kind, index);
  return true;
}

// Covers programs made before the uniform; createProgram covers the other order by looking up
// names that already exist. Together they make the order of creation irrelevant. Dying programs
// are included because they can still be drawn with.
void attachUniformToPrograms(Context& gpu, UniformHandle uniform) {
  const std::string& name = gpu.uniforms[uniform.idx].name;
  for (uint16_t i = 0; i < gpu.programs.size(); ++i) {
    if (!gpu.programs.isUsable(i)) continue;
    ProgramSlot& program = gpu.programs[i];
    if (std::find(program.reads.names.begin(), program.reads.names.end(), name) != program.reads.names.end())
      program.uniforms.push_back(uniform);
  }
}

// A shader goes once its own reference is given up and no program uses it any more.
void releaseShaderIfUnused(Context& gpu, uint16_t index) {
  ShaderSlot& shader = gpu.shaders[index];
  // Either event may come last, so both paths call this. A shader given up while two programs use
  // it stays until the second of them is destroyed.
  if (!shader.released || shader.programs > 0) return;
  gpu.backend->destroyShader(ShaderHandle{index});
  gpu.shaders.release(index);
}

// Second half of a destruction: ends the resource at once. The back end is told before the slot is
// released, because a released index can be handed out again and must not still name the old
// object there.
void destroyNow(Context& gpu, Kind kind, uint16_t index) {
  switch (kind) {
    case Kind::Texture:
      gpu.backend->destroyTexture(TextureHandle{index});
      gpu.textures.release(index);
      break;
    case Kind::FrameBuffer: {
      // A copy, because release resets the slot and the attachments are still needed afterwards.
      const FrameBufferSlot slot = gpu.frameBuffers[index];
      gpu.backend->destroyFrameBuffer(FrameBufferHandle{index});
      gpu.frameBuffers.release(index);
      // An attachment may be gone already through a request of its own earlier in the same run;
      // the usable test skips it, so it is not destroyed twice.
      if (slot.ownsTextures)
        for (uint8_t i = 0; i < slot.count; ++i)
          if (gpu.textures.isUsable(slot.attachments[i].idx)) destroyNow(gpu, Kind::Texture, slot.attachments[i].idx);
      break;
    }
    case Kind::Shader:
      // Gives up the shader's own reference. If programs still use it, the slot remains taken and
      // the last of those programs finishes the job.
      gpu.shaders[index].released = true;
      releaseShaderIfUnused(gpu, index);
      break;
    case Kind::Program: {
      // Copied for the same reason as the frame buffer slot: the two shader handles are read after
      // the release.
      const ProgramSlot slot = gpu.programs[index];
      gpu.backend->destroyProgram(ProgramHandle{index});
      gpu.programs.release(index);
      // Undoes the two counts added by createProgram. If one shader serves as both vertex and
      // fragment, its count goes from 2 to 1 on the first pass and to 0 on the second, and it is
      // destroyed then. With destroyShaders the program also gives up the shader's own reference,
      // yet a shader shared with another program lives until that one goes.
      for (ShaderHandle shader : {slot.vertex, slot.fragment}) {
        if (!gpu.shaders.isUsable(shader.idx)) continue;
        ShaderSlot& slotOfShader = gpu.shaders[shader.idx];
        if (slotOfShader.programs > 0) --slotOfShader.programs;
        if (slot.destroyShaders) slotOfShader.released = true;
        releaseShaderIfUnused(gpu, shader.idx);
      }
      break;
    }
    case Kind::Uniform: {
      // A reference this time, so the name has to be used before release clears it.
      UniformSlot& slot = gpu.uniforms[index];
      gpu.uniformNames.erase(slot.name);
      std::erase(gpu.uniformsWithValue, index);
      // Programs keep plain handles. One left behind would name whatever uniform gets this index
      // next.
      for (uint16_t i = 0; i < gpu.programs.size(); ++i)
        if (gpu.programs.isUsable(i)) std::erase(gpu.programs[i].uniforms, UniformHandle{index});
      gpu.backend->destroyUniform(UniformHandle{index});
      gpu.uniforms.release(index);
      break;
    }
    case Kind::VertexBuffer:
      gpu.backend->destroyVertexBuffer(VertexBufferHandle{index});
      gpu.vertexBuffers.release(index);
      break;
    case Kind::IndexBuffer:
      gpu.backend->destroyIndexBuffer(IndexBufferHandle{index});
      gpu.indexBuffers.release(index);
      break;
  }
}

}  // namespace

// Equal layouts share one index, and the back end hears of each distinct layout once: adding A, B
// and A again gives 0, 1 and 0. Buffers can therefore store a small index instead of a whole
// layout.
uint16_t internLayout(Context& gpu, const VertexLayout& layout) {
  for (size_t i = 0; i < gpu.layouts.size(); ++i)
    if (gpu.layouts[i] == layout) return static_cast<uint16_t>(i);
  const auto index = static_cast<uint16_t>(gpu.layouts.size());
  gpu.layouts.push_back(layout);
  gpu.backend->setLayout(index, layout);
  return index;
}

void runDestructions(Context& gpu) {
  // Destroying may ask for more (a program giving up its shaders), so walk by index.
  std::vector<Context::Destruction> pending;
  // Taking the list out first leaves gpu.destructions empty, so a request made while the loop runs
  // would wait for the next call and could not disturb the iteration. Requests run in the order
  // they were made.
  pending.swap(gpu.destructions);
  for (const Context::Destruction& item : pending) destroyNow(gpu, item.kind, item.index);
}

void destroyAll(Context& gpu) {
  // The queue has to be emptied first: its entries name slots that the sweeps below would also
  // destroy, and they would then run against released slots.
  runDestructions(gpu);
  const auto destroyEvery = [&gpu](auto& pool, Kind kind) {
    // A pool does not shrink on release, so size covers all slots ever made. The usable test
    // passes over free ones, including those that an earlier sweep destroyed along the way.
    for (uint16_t i = 0; i < pool.size(); ++i)
      if (pool.isUsable(i)) destroyNow(gpu, kind, i);
  };
  // Programs first so that shaders lose their users; frame buffers before the textures.
  destroyEvery(gpu.programs, Kind::Program);
  // No program is left to hold a shader by now, so giving up its own reference destroys it at
  // once.
  destroyEvery(gpu.shaders, Kind::Shader);
  destroyEvery(gpu.frameBuffers, Kind::FrameBuffer);
  destroyEvery(gpu.textures, Kind::Texture);
  destroyEvery(gpu.uniforms, Kind::Uniform);
  destroyEvery(gpu.vertexBuffers, Kind::VertexBuffer);
  destroyEvery(gpu.indexBuffers, Kind::IndexBuffer);
}

// --- Textures --------------------------------------------------------------------------------

TextureHandle createTexture2D(uint16_t width, uint16_t height, TextureFormat format, uint64_t flags,
                              const Memory* memory) {
  // Stands before the context test so that the block is given back even when there is no context.
  MemoryGuard guard(memory);
  Context* gpu = context();
  if (!gpu) return {};
  return makeTexture(*gpu, TextureDesc{width, height, format, flags, false}, memory);
}

TextureHandle createTexture2D(BackbufferRatio, TextureFormat format, uint64_t flags) {
  Context* gpu = context();
  if (!gpu) return {};
  // Clamped before the cast, which would otherwise turn a width of 70000 into 4464. The lower
  // bound of 1 keeps a back buffer of size 0 from being refused by makeTexture.
  const auto width = static_cast<uint16_t>(std::clamp<uint32_t>(gpu->settings.width, 1, 0xFFFF));
  const auto height = static_cast<uint16_t>(std::clamp<uint32_t>(gpu->settings.height, 1, 0xFFFF));
  return makeTexture(*gpu, TextureDesc{width, height, format, flags, true}, nullptr);
}

// All tests come before the back end call, so a refused update leaves the texture and the
// statistics as they were. A dying texture still takes updates, as it can be drawn with until it
// is destroyed.
void updateTexture2D(TextureHandle texture, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                     const Memory* memory, uint16_t pitch) {
  MemoryGuard guard(memory);
  Context* gpu = context();
  if (!gpu || !memory) return;
  if (!gpu->textures.isUsable(texture.idx)) {
    LOG_WARN << "Update of an invalid texture (" << texture.idx << ")";
    return;
  }
  const TextureDesc& desc = gpu->textures[texture.idx].desc;
  if (isDepthFormat(desc.format)) {
    LOG_WARN << "Depth textures cannot be updated";
    return;
  }
  if (width == 0 || height == 0) return;
  // Reaching the edge is allowed: in a texture 256 wide, x 192 with width 64 fits and x 193 does
  // not.
  if (uint32_t{x} + width > desc.width || uint32_t{y} + height > desc.height) {
    LOG_WARN << "Texture update " << x << ", " << y << ", " << width << " x " << height
             << " lies outside the texture of " << desc.width << " x " << desc.height;
    return;
  }
  const uint32_t rowBytes = uint32_t{width} * bytesPerTexel(desc.format);
  // A pitch of 0xFFFF means tightly packed rows. Other values are the distance between row starts
  // in bytes, and must hold a full row and a whole number of texels.
  const uint32_t stride = pitch == 0xFFFF ? rowBytes : pitch;
  if (stride < rowBytes || stride % bytesPerTexel(desc.format) != 0) {
    LOG_WARN << "Texture update pitch " << stride << " does not fit rows of " << rowBytes << " bytes";
    return;
  }
  // The last row needs no padding. With rows of 40 bytes, a stride of 64 and height 3, 64 * 2 + 40
  // = 168 bytes are enough, not 192. Height is at least 1 here, so height - 1 does not go below
  // zero.
  const uint64_t needed = uint64_t{stride} * (height - 1) + rowBytes;
  if (memory->size < needed) {
    LOG_WARN << "Texture update data holds " << memory->size << " bytes, " << needed << " needed";
    return;
  }
  gpu->backend->updateTexture(texture, x, y, width, height, memory->data, stride);
  // Counts texel bytes without the padding between rows: 120 in the example above.
  gpu->stats.uploadedBytes += uint64_t{rowBytes} * height;
}

TextureInfo getTextureInfo(TextureHandle texture) {
  Context* gpu = context();
  if (!gpu || !gpu->textures.isUsable(texture.idx)) return {};
  const TextureDesc& desc = gpu->textures[texture.idx].desc;
  return {desc.width, desc.height, desc.format};
}

bool readTexture(TextureHandle texture, void* data, uint32_t size) {
  Context* gpu = context();
  if (!gpu || !gpu->textures.isUsable(texture.idx) || !data) return false;
  const TextureDesc& desc = gpu->textures[texture.idx].desc;
  // The size must match exactly, since the back end is not told it and writes the full texture.
  if (size != uint32_t{desc.width} * desc.height * bytesPerTexel(desc.format)) return false;
  return gpu->backend->readTexture(texture, data);
}

// --- Frame buffers ---------------------------------------------------------------------------

FrameBufferHandle createFrameBuffer(uint8_t count, const TextureHandle* textures, bool destroyTextures) {
  Context* gpu = context();
  if (!gpu) return {};
  if (count == 0 || count > 2 || !textures) {
    LOG_WARN << "A frame buffer takes one or two textures, not " << count;
    return {};
  }
  TextureHandle color, depth;
  for (uint8_t i = 0; i < count; ++i) {
    // Alive rather than usable: a dying texture would be destroyed under the new frame buffer.
    if (!gpu->textures.isAlive(textures[i].idx)) {
      LOG_WARN << "Frame buffer attachment " << i << " is not a texture";
      return {};
    }
    const TextureDesc& desc = gpu->textures[textures[i].idx].desc;
    // The target is picked by format, so a second texture of the same kind finds it already valid
    // and is refused.
    TextureHandle& target = isDepthFormat(desc.format) ? depth : color;
    if (target.isValid()) {
      LOG_WARN << "A frame buffer takes at most one colour and one depth texture";
      return {};
    }
    target = textures[i];
  }
  if (count == 2) {
    const TextureDesc& a = gpu->textures[textures[0].idx].desc;
    const TextureDesc& b = gpu->textures[textures[1].idx].desc;
    // Equal sizes are not enough: a texture that follows the back buffer and one that does not are
    // refused as a pair even if they match now.
    if (a.width != b.width || a.height != b.height || a.followsBackbuffer != b.followsBackbuffer) {
      LOG_WARN << "Frame buffer textures differ in size";
      return {};
    }
  }
  const uint16_t index = allocateSlot(gpu->frameBuffers, "frame buffer");
  if (index == InvalidIndex) return {};
  FrameBufferSlot& slot = gpu->frameBuffers[index];
  slot.count = count;
  slot.ownsTextures = destroyTextures;
  for (uint8_t i = 0; i < count; ++i) slot.attachments[i] = textures[i];
  gpu->backend->createFrameBuffer(FrameBufferHandle{index}, color, depth);
  return FrameBufferHandle{index};
}

TextureHandle getTexture(FrameBufferHandle frameBuffer, uint8_t attachment) {
  Context* gpu = context();
  if (!gpu || !gpu->frameBuffers.isUsable(frameBuffer.idx)) return {};
  const FrameBufferSlot& slot = gpu->frameBuffers[frameBuffer.idx];
  return attachment < slot.count ? slot.attachments[attachment] : TextureHandle{};
}

void setName(FrameBufferHandle frameBuffer, std::string_view name) {
  Context* gpu = context();
  if (!gpu || !gpu->frameBuffers.isUsable(frameBuffer.idx)) return;
  gpu->frameBuffers[frameBuffer.idx].name = name;
  gpu->backend->setName(frameBuffer, name);
}

// --- Shaders, programs, uniforms --------------------------------------------------------------

ShaderHandle createShader(const Memory* memory, std::string_view name) {
  MemoryGuard guard(memory);
  Context* gpu = context();
  if (!gpu || !memory) return {};
  const uint16_t index = allocateSlot(gpu->shaders, "shader");
  if (index == InvalidIndex) return {};
  gpu->shaders[index].name = name;
  const auto* text = reinterpret_cast<const char*>(memory->data);
  // The text is passed with its length, so it needs no terminating zero. The view points into the
  // block and is good for this call alone.
  gpu->backend->createShader(ShaderHandle{index}, std::string_view(text, memory->size), name);
  return ShaderHandle{index};
}

ProgramHandle createProgram(ShaderHandle vertex, ShaderHandle fragment, bool destroyShaders) {
  Context* gpu = context();
  if (!gpu) return {};
  if (!gpu->shaders.isAlive(vertex.idx) || !gpu->shaders.isAlive(fragment.idx)) {
    LOG_WARN << "Program not made: its shaders are not valid";
    return {};
  }
  const uint16_t index = allocateSlot(gpu->programs, "program");
  if (index == InvalidIndex) return {};
  ProgramSlot& slot = gpu->programs[index];
  // The back end fills slot.reads with what the program reads. On failure the slot goes back to
  // the pool and the shaders remain the caller's to destroy, even with destroyShaders set, because
  // nothing has been counted yet.
  if (!gpu->backend->createProgram(ProgramHandle{index}, vertex, fragment, slot.reads)) {
    gpu->programs.release(index);
    return {};
  }
  slot.vertex = vertex;
  slot.fragment = fragment;
  slot.destroyShaders = destroyShaders;
  slot.linked = true;
  // One count for each role, so a single shader used for both gets 2, matching the two decrements
  // in destroyNow.
  ++gpu->shaders[vertex.idx].programs;
  ++gpu->shaders[fragment.idx].programs;
  for (const std::string& name : slot.reads.names) {
    auto found = gpu->uniformNames.find(name);
    if (found != gpu->uniformNames.end()) slot.uniforms.push_back(UniformHandle{found->second});
  }
  return ProgramHandle{index};
}

// Uniforms are shared by name. Creating a known name adds a reference and returns the first
// handle; the type and count given then are not looked at. Each successful call needs a destroy of
// its own.
UniformHandle createUniform(std::string_view name, UniformType type, uint16_t count) {
  Context* gpu = context();
  if (!gpu || name.empty()) return {};
  auto found = gpu->uniformNames.find(std::string(name));
  if (found != gpu->uniformNames.end()) {
    UniformSlot& slot = gpu->uniforms[found->second];
    ++slot.references;
    return UniformHandle{found->second};
  }
  const uint16_t index = allocateSlot(gpu->uniforms, "uniform");
  if (index == InvalidIndex) return {};
  UniformSlot& slot = gpu->uniforms[index];
  slot.name = name;
  slot.type = type;
  slot.count = std::max<uint16_t>(count, 1);
  slot.references = 1;
  gpu->uniformNames.emplace(slot.name, index);
  gpu->backend->createUniform(UniformHandle{index}, name, type, slot.count);
  // Comes after the name is stored, because the programs are matched by the name in the slot.
  attachUniformToPrograms(*gpu, UniformHandle{index});
  return UniformHandle{index};
}

// --- Buffers ----------------------------------------------------------------------------------

VertexBufferHandle createVertexBuffer(const Memory* memory, const VertexLayout& layout) {
  MemoryGuard guard(memory);
  Context* gpu = context();
  if (!gpu || !memory) return {};
  if (layout.stride == 0) {
    LOG_WARN << "Vertex buffer with an empty layout not made";
    return {};
  }
  const uint16_t index = allocateSlot(gpu->vertexBuffers, "vertex buffer");
  if (index == InvalidIndex) return {};
  VertexBufferSlot& slot = gpu->vertexBuffers[index];
  slot.layout = internLayout(*gpu, layout);
  // Whole vertices are counted and a rest is dropped: 100 bytes at stride 12 make 8 vertices, and
  // the back end gets 96 bytes.
  slot.vertexCount = memory->size / layout.stride;
  gpu->backend->createVertexBuffer(VertexBufferHandle{index}, memory->data, slot.vertexCount * layout.stride,
                                   slot.layout);
  return VertexBufferHandle{index};
}

IndexBufferHandle createIndexBuffer(const Memory* memory) {
  MemoryGuard guard(memory);
  Context* gpu = context();
  if (!gpu || !memory) return {};
  const uint16_t index = allocateSlot(gpu->indexBuffers, "index buffer");
  if (index == InvalidIndex) return {};
  IndexBufferSlot& slot = gpu->indexBuffers[index];
  // Indices take 2 bytes. An odd last byte is dropped, so 7 bytes give 3 indices and 6 bytes are
  // passed on.
  slot.indexCount = memory->size / 2;
  gpu->backend->createIndexBuffer(IndexBufferHandle{index}, memory->data, slot.indexCount * 2);
  return IndexBufferHandle{index};
}

// --- Destruction ------------------------------------------------------------------------------

void destroy(TextureHandle handle) {
  if (Context* gpu = context()) markForDestruction(*gpu, gpu->textures, Kind::Texture, handle.idx);
}

void destroy(FrameBufferHandle handle) {
  Context* gpu = context();
  if (!gpu || !markForDestruction(*gpu, gpu->frameBuffers, Kind::FrameBuffer, handle.idx)) return;
  // Owned textures are unusable from the same moment as their frame buffer.
  const FrameBufferSlot& slot = gpu->frameBuffers[handle.idx];
  // They are marked without requests of their own, since destroying the frame buffer takes them
  // along. One that is dying already keeps its earlier request.
  if (slot.ownsTextures)
    for (uint8_t i = 0; i < slot.count; ++i)
      if (gpu->textures.isAlive(slot.attachments[i].idx)) gpu->textures.markDying(slot.attachments[i].idx);
}

void destroy(ShaderHandle handle) {
  if (Context* gpu = context()) markForDestruction(*gpu, gpu->shaders, Kind::Shader, handle.idx);
}

void destroy(ProgramHandle handle) {
  if (Context* gpu = context()) markForDestruction(*gpu, gpu->programs, Kind::Program, handle.idx);
}

void destroy(UniformHandle handle) {
  Context* gpu = context();
  if (!gpu || !gpu->uniforms.isAlive(handle.idx)) return;
  // Every reference but the last is given back at once; the last one ends the uniform.
  UniformSlot& slot = gpu->uniforms[handle.idx];
  // After three creates of one name the count is 3: two destroys bring it to 1 with the handle
  // still alive, and the third asks for the destruction.
  if (slot.references > 1) {
    --slot.references;
    return;
  }
  markForDestruction(*gpu, gpu->uniforms, Kind::Uniform, handle.idx);
}

void destroy(VertexBufferHandle handle) {
  if (Context* gpu = context()) markForDestruction(*gpu, gpu->vertexBuffers, Kind::VertexBuffer, handle.idx);
}

void destroy(IndexBufferHandle handle) {
  if (Context* gpu = context()) markForDestruction(*gpu, gpu->indexBuffers, Kind::IndexBuffer, handle.idx);
}

}  // namespace torvo::gpu

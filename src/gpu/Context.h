#pragma once

// The front end's state: resource slots, the view settings, the frame being built and the draw
// being set up. One instance exists between `init` and `shutdown`.

#include "gpu/Backend.h"
#include "gpu/Pool.h"
#include "gpu/Recording.h"

#include <absl/container/flat_hash_map.h>

#include <memory>
#include <string>
#include <vector>

namespace torvo::gpu {

struct TextureSlot {
  TextureDesc desc;
};

struct FrameBufferSlot {
  TextureHandle attachments[2];
  uint8_t count = 0;
  bool ownsTextures = false;
  std::string name;
};

struct ShaderSlot {
  uint16_t programs = 0;   // programs linked from it that are not destroyed yet
  bool released = false;   // its own reference is given up (destroy was asked)
  std::string name;
};

struct ProgramSlot {
  ShaderHandle vertex;
  ShaderHandle fragment;
  bool destroyShaders = false;
  bool linked = false;
  ProgramUniforms reads;
  std::vector<UniformHandle> uniforms;  // the created uniforms it reads
};

struct UniformSlot {
  std::string name;
  UniformType type = UniformType::Vec4;
  uint16_t count = 1;
  uint16_t references = 0;
  std::vector<float> value;  // count elements
  bool hasValue = false;
  uint32_t version = 0;
  // Where the current value was last copied into the frame's uniform data.
  uint32_t copiedFrame = 0;
  uint32_t copiedVersion = 0;
  uint32_t copiedOffset = 0;
};

struct VertexBufferSlot {
  uint16_t layout = InvalidIndex;
  uint32_t vertexCount = 0;
};

struct IndexBufferSlot {
  uint32_t indexCount = 0;
};

using Kind = recording::Kind;

struct Context {
  std::unique_ptr<BackendBase> backend;
  Init settings;
  bool vsync = false;

  Pool<TextureSlot> textures;
  Pool<FrameBufferSlot> frameBuffers;
  Pool<ShaderSlot> shaders;
  Pool<ProgramSlot> programs;
  Pool<UniformSlot> uniforms;
  Pool<VertexBufferSlot> vertexBuffers;
  Pool<IndexBufferSlot> indexBuffers;
  absl::flat_hash_map<std::string, uint16_t> uniformNames;
  std::vector<uint16_t> uniformsWithValue;
  std::vector<VertexLayout> layouts;

  std::array<ViewState, MaxViews> views{};
  Stats stats;
  Frame frame;
  Draw draw;  // the draw being set up
  struct Destruction {
    Kind kind;
    uint16_t index;
  };
  std::vector<Destruction> destructions;  // asked for in this frame
};

// Null outside init .. shutdown.
Context* context();

// Interns a layout and returns its index; the back end hears of new ones.
uint16_t internLayout(Context& gpu, const VertexLayout& layout);
// Runs the destructions asked for in the frame just executed.
void runDestructions(Context& gpu);
// Destroys every live resource (shutdown).
void destroyAll(Context& gpu);

bool checkView(ViewId view);

}  // namespace torvo::gpu

// Start, stop, reset and the frame.

#include "base/log/Log.h"
#include "gpu/Context.h"

#include <SDL2/SDL.h>

#include <algorithm>

namespace torvo::gpu {
namespace {

std::unique_ptr<Context> current;
const Caps NoCaps{};

}  // namespace

Context* context() { return current.get(); }

// SDL reads these attributes when it creates the window, so they must be set before; the reset
// clears earlier settings. Returns null when SDL cannot create the window.
SDL_Window* createWindow(const char* title, int x, int y, int width, int height, uint32_t flags) {
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  return SDL_CreateWindow(title, x, y, width, height, flags | SDL_WINDOW_OPENGL);
}

// The context is published only after the back end has started. On failure it is freed and
// `context()` stays null, so init can be tried again.
bool init(const Init& init) {
  if (current) {
    LOG_WARN << "Graphics layer already started";
    return false;
  }
  auto gpu = std::make_unique<Context>();
  gpu->backend = init.backend == Backend::OpenGL ? makeGlBackend() : makeRecordingBackend();
  gpu->settings = init;
  gpu->settings.transientBufferSize = std::max<uint32_t>(init.transientBufferSize, 16);
  if (!gpu->backend->init(gpu->settings)) return false;
  // Counting starts at 1 because `frame()` returns 0 when nothing is started, and a new uniform
  // slot has 0 as its `copiedFrame`.
  gpu->frame.number = 1;
  gpu->frame.transient.resize(gpu->settings.transientBufferSize);
  current = std::move(gpu);
  // `reset` reaches the state through `context()`, so it must come after the move into `current`.
  reset(init.width, init.height, init.vsync);
  return true;
}

void shutdown() {
  if (!current) return;
  // Resources go first, while the back end that has to destroy them still runs. A second shutdown
  // does nothing.
  destroyAll(*current);
  current->backend->shutdown();
  current.reset();
}

bool isInitialized() { return current != nullptr; }

Stats getStats() { return current ? current->stats : Stats{}; }

void reset(uint32_t width, uint32_t height, bool vsync) {
  Context* gpu = context();
  if (!gpu) return;
  gpu->settings.width = width;
  gpu->settings.height = height;
  gpu->vsync = vsync;
  gpu->backend->reset(width, height, vsync);
  // Texture sizes are 16 bits and must not be zero: a 0 x 0 window gives 1 x 1 textures, and 70000
  // becomes 65535. The settings keep the size as given.
  const uint16_t clampedWidth = static_cast<uint16_t>(std::min<uint32_t>(std::max<uint32_t>(width, 1), 0xFFFF));
  const uint16_t clampedHeight = static_cast<uint16_t>(std::min<uint32_t>(std::max<uint32_t>(height, 1), 0xFFFF));
  for (uint16_t i = 0; i < gpu->textures.size(); ++i) {
    if (!gpu->textures.isUsable(i)) continue;
    TextureDesc& desc = gpu->textures[i].desc;
    // Textures of a fixed size, or already at the right one, are left alone.
    if (!desc.followsBackbuffer || (desc.width == clampedWidth && desc.height == clampedHeight)) continue;
    desc.width = clampedWidth;
    desc.height = clampedHeight;
    gpu->backend->resizeTexture(TextureHandle{i}, desc);
  }
}

// Executes what was recorded, then empties the frame for the next one. Returns the number of the
// frame just executed, or 0 when not started.
uint32_t frame() {
  Context* gpu = context();
  if (!gpu) return 0;
  Frame& frame = gpu->frame;
  frame.width = gpu->settings.width;
  frame.height = gpu->settings.height;
  frame.views = gpu->views;

  // Views in ascending id; inside a view, the order its mode gives (ties in submission order).
  frame.order.resize(frame.draws.size());
  // Sorts indices, so the draws stay where they are. In one view with ascending depth, depths 5,
  // 2, 2 give the order 1, 2, 0.
  for (uint32_t i = 0; i < frame.order.size(); ++i) frame.order[i] = i;
  std::sort(frame.order.begin(), frame.order.end(), [&frame](uint32_t a, uint32_t b) {
    const Draw& x = frame.draws[a];
    const Draw& y = frame.draws[b];
    if (x.view != y.view) return x.view < y.view;
    switch (frame.views[x.view].mode) {
      case ViewMode::DepthAscending:
        if (x.depth != y.depth) return x.depth < y.depth;
        break;
      case ViewMode::DepthDescending:
        if (x.depth != y.depth) return x.depth > y.depth;
        break;
      default: break;
    }
    // `std::sort` may reorder equal elements, so the sequence number decides ties.
    return x.sequence < y.sequence;
  });

  gpu->backend->execute(frame);
  // Must follow `execute`: the frame's draws may still use resources whose destruction was asked
  // for while recording.
  runDestructions(*gpu);
  gpu->stats.frames += 1;
  gpu->stats.draws += frame.draws.size();
  for (const Draw& draw : frame.draws) gpu->stats.instances += draw.instanceCount;

  const uint32_t finished = frame.number;
  frame.number += 1;
  // Clearing vectors keeps their memory for the next frame. The transient buffer keeps its size
  // too; just its fill mark goes back to 0.
  frame.used.fill(false);
  frame.draws.clear();
  frame.order.clear();
  frame.drawUniforms.clear();
  frame.uniformData.clear();
  frame.transientUsed = 0;
  frame.screenShot = nullptr;
  // State set for a draw that was never submitted does not leak into the next frame.
  gpu->draw = Draw{};
  return finished;
}

const Caps& getCaps() {
  const Context* gpu = context();
  // Returns a reference, so the fallback has to be an object that outlives the call.
  return gpu ? gpu->backend->caps() : NoCaps;
}

RendererType getRendererType() { return getCaps().rendererType; }

const char* getRendererName(RendererType type) {
  switch (type) {
    case RendererType::Noop: return "noop";
    case RendererType::OpenGL: return "gl";
  }
  return "";
}

bool isTextureValid(TextureFormat format, uint64_t flags) {
  const Context* gpu = context();
  return gpu && gpu->backend->isTextureValid(format, flags);
}

// Lasts for one frame. A second request before `frame()` replaces the first, and without a context
// the request is dropped.
void requestScreenShot(ScreenShotCallback callback) {
  if (Context* gpu = context()) gpu->frame.screenShot = std::move(callback);
}

bool checkView(ViewId view) {
  if (view < MaxViews) return true;
  LOG_WARN << "View " << view << " is out of range (" << MaxViews << " views)";
  return false;
}

}  // namespace torvo::gpu

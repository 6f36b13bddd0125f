/*
 * Owns the window, the GPU objects and the five render passes, and draws each frame by running the
 * layer callbacks pass by pass. BG, Illum, Main and UI draw into targets of the window's size, and
 * layers of the Final pass then composite three of these onto the back buffer. Slots 0 to 4 of
 * `targets_` match the pass types in order, which layer creation, resizing and compositing rely
 * on. The instance is created first and opens its window only in initialize; shutdown releases
 * everything while the GPU layer is still running.
 */
#include "system/render/Renderer.h"

#include "core/render/RenderComponent.h"

#include "base/log/Log.h"
#include "base/LuaState.h"
#include "base/Module.h"
#include "core/image/Atlases.h"
#include "core/resource/Resource.h"
#include "file/FileQueries.h"
#include "profiler/Profiler.h"
#include "scripting/Sol.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace torvo {
namespace {

// A function-local static is built on first use, so other static objects can ask for the instance
// during start-up whatever the order of initialization.
std::unique_ptr<Renderer>& rendererInstance() {
  static std::unique_ptr<Renderer> renderer;
  return renderer;
}

// Profiler zones of the passes, by pass type.
constexpr const char* PassZones[RenderPassCount] = {"Render BG pass", "Render Illum pass", "Render Main pass",
                                                    "Render UI pass", "Render Final pass"};

// SDL's desktop flag contains the plain fullscreen bit (0x1001 against 0x1), so telling the two
// modes apart takes an equality test, not a bit test.
constexpr uint32_t FullscreenFlag = SDL_WINDOW_FULLSCREEN;
constexpr uint32_t FullscreenDesktopFlag = SDL_WINDOW_FULLSCREEN_DESKTOP;

// "scripts/materials/ui.lua" -> "materials.ui"
std::string moduleOfPath(const std::string& path) {
  std::string module = file::stripRoot(path);
  // The extension goes before the slashes turn into dots. The other way round, a path without an
  // extension would lose its last part: "materials/ui" would end as "materials".
  if (const size_t dot = module.rfind('.'); dot != std::string::npos) module.resize(dot);
  std::replace(module.begin(), module.end(), '/', '.');
  return module;
}

// The GL driver stays loaded for the life of the process. SDL unloads it with its last window,
// while the driver still holds memory that leak checkers can then no longer attribute; unloading
// it at exit gains nothing. Opening a loaded library again with RTLD_NOLOAD | RTLD_NODELETE loads
// nothing, it only marks the library as never to be unloaded.
void keepGlDriverLoaded() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        // The main program is listed with an empty name and is skipped. The handle is dropped on
        // purpose, since only the mark matters, and returning 0 makes the walk go on to the next
        // library.
        if (info->dlpi_name && info->dlpi_name[0]) dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
}

// Whether drawing transparent black with the state leaves the target as it was: blending on,
// adding, and each destination factor 1 where the source is transparent black.
bool keepsTargetUnderTransparent(uint64_t state) {
  // The blend field holds four factors of four bits: source and destination for colour, then
  // source and destination for alpha. All zero means blending is off, so the draw would overwrite
  // the target; any equation bit means something other than adding.
  const uint64_t factors = (state & gpu::state::BlendMask) >> gpu::state::BlendShift;
  if (factors == 0 || (state & gpu::state::BlendEquationMask) != 0) return false;
  // With source (0, 0, 0, 0) the source term vanishes whatever its factor, and both inverse
  // factors become 1 - 0 = 1, so the sum is the old target value.
  auto keeps = [](uint64_t factor) {
    constexpr uint64_t One = gpu::state::BlendOne >> gpu::state::BlendShift;
    constexpr uint64_t InvSrcColor = gpu::state::BlendInvSrcColor >> gpu::state::BlendShift;
    constexpr uint64_t InvSrcAlpha = gpu::state::BlendInvSrcAlpha >> gpu::state::BlendShift;
    return factor == One || factor == InvSrcColor || factor == InvSrcAlpha;
  };
  // Only the destination factors count: from factors 0x4321 the shifts pick 2 for colour and 4 for
  // alpha. Both must pass, or one channel group would change.
  return keeps((factors >> 4) & 0xF) && keeps((factors >> 12) & 0xF);
}

}  // namespace

namespace modules {
// Inside this namespace the plain name Renderer means the module object, hence the qualified
// calls. Starting the module only makes the instance; the window waits for initialize.
Module Renderer("Renderer", {}, [] { torvo::Renderer::create(); }, [] { torvo::Renderer::destroy(); });
}  // namespace modules

Renderer* Renderer::instance() { return rendererInstance().get(); }

void Renderer::create() {
  if (!rendererInstance()) rendererInstance() = std::make_unique<Renderer>();
}

// Shutting down before the reset keeps instance() answering while layers and resources are
// released. The destructor then calls shutdown again, which finds nothing left to do.
void Renderer::destroy() {
  if (rendererInstance()) rendererInstance()->shutdown();
  rendererInstance().reset();
}

// The trailing parentheses zero-initialize the instance arrays, which are allocated once at full
// capacity.
Renderer::Renderer()
    : sprites_(new SpriteInstance[SpriteCapacity]()),
      sortedSprites_(new SpriteInstance[SpriteCapacity]()),
      spriteOrder_(new SpriteOrder[SpriteCapacity]()),
      rectangles_(new RectangleInstance[RectangleCapacity]()),
      lines_(new LineInstance[LineCapacity]()),
      circles_(new CircleInstance[CircleCapacity]()),
      tileBatches_(new TileBatch[TileBatchCapacity]()) {
  // A pass type doubles as its index in `passes_`, which is how later code finds a pass.
  for (size_t pass = 0; pass < RenderPassCount; ++pass) passes_[pass].type = static_cast<RenderPassTypes>(pass);
}

Renderer::~Renderer() { shutdown(); }

// Opens the window, starts the GPU layer and builds everything a frame needs, in an order where
// each step uses the one before. A second call while running returns true and ignores its
// arguments. Both failure paths return false with no window left, so the call can be repeated.
bool Renderer::initialize(const std::string& title, PixelVector size, uint32_t windowFlags, bool vsync, bool threaded,
                          gpu::Backend backend) {
  if (initialized_) return true;
  size_ = size;
  uint32_t flags = windowFlags;
  if (backend == gpu::Backend::OpenGL) {
    SDL_DisplayMode desktop{};
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
      // One side too large is enough to take the whole desktop size: a request for 2560 x 720 on a
      // 1920 x 1080 desktop gives 1920 x 1080. The fullscreen test below compares the request
      // itself, so such a window is not made fullscreen by it.
      if (desktop.w < size.x || desktop.h < size.y) size_ = PixelVector(desktop.w, desktop.h);
      if (desktop.w == size.x && desktop.h == size.y) flags |= FullscreenDesktopFlag;
    }
    flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    window_ = gpu::createWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size_.x, size_.y, flags);
    if (window_ == nullptr) {
      LOG_FAIL << "Failed to create SDL window: " << SDL_GetError();
      return false;
    }
    // The mask 0x1001 keeps just the mode bits of the flags: 0x1 for real fullscreen, 0x1001 for
    // desktop fullscreen.
    if (flags & (FullscreenFlag | 0x1000)) SDL_SetWindowFullscreen(window_, flags & FullscreenDesktopFlag);
  }

  gpu::Init init;
  init.backend = backend;
  init.window = window_;
  init.width = static_cast<uint32_t>(size_.x);
  init.height = static_cast<uint32_t>(size_.y);
  init.vsync = vsync;
  init.threaded = threaded;
  if (!gpu::init(init)) {
    LOG_FAIL << "Failed to start the renderer: no OpenGL 3.3 context";
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    return false;
  }
  // This has to follow gpu::init: marking works only on libraries that are already loaded.
  if (backend == gpu::Backend::OpenGL) keepGlDriverLoaded();
  vsync_ = vsync;
  // Set before the targets are built, because createRenderTarget refuses to work while this is
  // false.
  initialized_ = true;
  font::init();
  // Render components name their materials; the names resolve here from now on.
  setMaterialLookup([](HashedString name) -> uint16_t {
    // The lookup asks for the current instance instead of capturing `this`, since it can be called
    // after this renderer is gone; it then answers 0.
    Renderer* renderer = instance();
    return renderer != nullptr ? renderer->getMaterialHandle(name) : 0;
  });
  textureSampler_ = gpu::createUniform("s_texture", gpu::UniformType::Sampler);

  // These layouts must match the vertex structs in createGeometry field by field: three floats and
  // four colour bytes make 16 bytes, and two texture coordinates more make 24.
  posColor_ = {};
  posColor_.add(gpu::Attrib::Position, 3, gpu::AttribType::Float).add(gpu::Attrib::Color0, 4, gpu::AttribType::Uint8, true);
  posTexColor_ = {};
  posTexColor_.add(gpu::Attrib::Position, 3, gpu::AttribType::Float)
      .add(gpu::Attrib::TexCoord0, 2, gpu::AttribType::Float)
      .add(gpu::Attrib::Color0, 4, gpu::AttribType::Uint8, true);
  viewId_ = 0;
  // Created before any material script runs, because the first type given to a uniform name wins.
  getUniform(HashString("zoom"), UniformType::Vec4);
  // The static makes the listener register once per process, even when the renderer is shut down
  // and initialized again. It too goes through instance(), so it never holds an old renderer.
  static const bool listening = (resource::addReloadListener([](ResourceHandle previous, ResourceHandle current) {
    if (Renderer* renderer = instance()) renderer->relinkShader(previous, current);
  }), true);
  (void)listening;

  // The scripts create the materials, so they run before the handles below are looked up by name.
  loadMaterialScripts();
  rectangleMaterial_ = getMaterialHandle(HashString("rectangle"));
  lineMaterial_ = getMaterialHandle(HashString("line"));
  circleMaterial_ = getMaterialHandle(HashString("circle"));
  spriteIllumMaterial_ = getMaterialHandle(HashString("sprite_illum"));
  tileIllumMaterial_ = getMaterialHandle(HashString("tile_illum"));
  spriteMaterial_ = getMaterialHandle(HashString("sprite"));
  // The material is missing when its script failed, which is logged but does not stop the start.
  if (Material* tileIllum = getMaterial(tileIllumMaterial_)) {
    tileIllum->addUniform(HashString("illumination"), UniformType::Vec4);
  }

  createGeometry();
  createPassTargets();
  // Every pass starts with the window's size. A request larger than the desktop opened a smaller
  // window, and no resize event will say so: the passes take that size as a resize would.
  for (RenderPass& pass : passes_) {
    pass.camera = Rect(0, 0, static_cast<float>(size_.x), static_cast<float>(size_.y));
    pass.scale = 1.0f;
  }
  addCompositeLayers();
  return true;
}

void Renderer::loadMaterialScripts() {
  binding::State& lua = luaState();
  for (const file::FileInfo& script : file::getFiles("scripts/materials", "*.lua")) {
    // Only the folder itself: deeper files are the scripts' own modules.
    if (script.name.find('/', std::string_view("scripts/materials/").size()) != std::string::npos) continue;
    LOG_INFO << "Loading material: " << script.name;
    try {
      // An error is caught per script, so one broken material does not keep the others from
      // loading.
      requireModule(lua, moduleOfPath(script.name));
    } catch (const std::exception& error) {
      LOG_FAIL << "Failed to load material script " << script.name << ": " << error.what();
    }
  }
}

// Builds the static shapes that instanced draws reuse: quads as triangles, outlines as pairs of
// line indices. The vertices are white.
void Renderer::createGeometry() {
  struct PosColor {
    float x, y, z;
    uint32_t abgr;
  };
  struct PosTexColor {
    float x, y, z, u, v;
    uint32_t abgr;
  };
  constexpr uint32_t White = 0xFFFFFFFF;
  std::vector<uint16_t> quad(6 * QuadIndexCapacity);
  for (uint16_t k = 0; k < QuadIndexCapacity; ++k) {
    // Each quad takes four vertices and six indices. Quad 1 starts at vertex 4 and gets 6, 5, 4,
    // 7, 6, 4. Indices are 16 bits wide, so QuadIndexCapacity must not exceed 16384 or the vertex
    // numbers would wrap.
    const uint16_t v = static_cast<uint16_t>(4 * k);
    const uint16_t indices[6] = {static_cast<uint16_t>(v + 2), static_cast<uint16_t>(v + 1), v,
                                 static_cast<uint16_t>(v + 3), static_cast<uint16_t>(v + 2), v};
    std::memcpy(&quad[6 * k], indices, sizeof(indices));
  }
  quadIndices_ = gpu::createIndexBuffer(gpu::copy(quad.data(), static_cast<uint32_t>(quad.size() * 2)));

  const PosTexColor unit[4] = {{0, 0, 0, 0, 0, White}, {1, 0, 0, 1, 0, White}, {1, 1, 0, 1, 1, White}, {0, 1, 0, 0, 1, White}};
  const uint16_t unitIndices[6] = {2, 1, 0, 3, 2, 0};
  unitQuad_ = {gpu::createVertexBuffer(gpu::copy(unit, sizeof(unit)), posTexColor_),
               gpu::createIndexBuffer(gpu::copy(unitIndices, sizeof(unitIndices)))};

  const PosColor square[4] = {{0, 0, 0, White}, {1, 0, 0, White}, {1, 1, 0, White}, {0, 1, 0, White}};
  // Lines need both ends of every edge, so the four corners give eight indices, the last pair
  // leading back to corner 0.
  const uint16_t squareIndices[8] = {0, 1, 1, 2, 2, 3, 3, 0};
  rectangleOutline_ = {gpu::createVertexBuffer(gpu::copy(square, sizeof(square)), posColor_),
                       gpu::createIndexBuffer(gpu::copy(squareIndices, sizeof(squareIndices)))};

  const PosColor segment[2] = {{0, 0, 0, White}, {1, 1, 0, White}};
  const uint16_t segmentIndices[2] = {0, 1};
  line_ = {gpu::createVertexBuffer(gpu::copy(segment, sizeof(segment)), posColor_),
           gpu::createIndexBuffer(gpu::copy(segmentIndices, sizeof(segmentIndices)))};

  PosColor ring[36];
  uint16_t ringIndices[72];
  for (int i = 0; i < 36; ++i) {
    // One point every 10 degrees on a circle of radius 1, starting at (0, 1): point 9 lies at 90
    // degrees, that is (1, 0). The remainder below joins point 35 to point 0 and closes the ring.
    const double radians = 10.0 * i * M_PI / 180.0;
    ring[i] = {static_cast<float>(std::sin(radians)), static_cast<float>(std::cos(radians)), 0, White};
    ringIndices[2 * i] = static_cast<uint16_t>(i);
    ringIndices[2 * i + 1] = static_cast<uint16_t>((i + 1) % 36);
  }
  circleOutline_ = {gpu::createVertexBuffer(gpu::copy(ring, sizeof(ring)), posColor_),
                    gpu::createIndexBuffer(gpu::copy(ringIndices, sizeof(ringIndices)))};
}

void Renderer::createPassTargets() {
  // The order of the pushes fixes the slot numbers: starting from an empty list, the four names
  // take slots 0 to 3 and the back buffer takes slot 4.
  targets_.clear();
  // The pass targets follow the window: their regions are 1 x 1 until the target is made, also
  // when a renderer started before (tests) left its size in them.
  for (const char* name : {"bg_pass", "illum_pass", "main_pass", "ui_pass"}) {
    const uint16_t region = atlases::get(HashString(name));
    // A size of 1 x 1 is the sign by which createRenderTarget makes textures that follow the back
    // buffer instead of a fixed size.
    atlases::getRegion(region).textureRect = PixelRect(0, 0, 1, 1);
    createRenderTarget(region, Color(0, 0, 0, 0));
  }
  targets_.push_back({0, gpu::FrameBufferHandle{}, Color(44, 42, 60, 255)});
}

// True when the slot's target holds nothing but transparent black this frame: its clear colour is
// zero, it has been cleared and nothing was drawn into it. A target not cleared this frame does
// not count, since it may still hold an older picture.
bool Renderer::isBlank(uint16_t slot) const {
  if (slot >= targets_.size() || targets_[slot].region == 0xFFFF) return false;
  const RenderTarget& target = targets_[slot];
  const Color& clear = target.clear;
  return clear.r == 0 && clear.g == 0 && clear.b == 0 && clear.a == 0 &&
         clearedTargets_.contains(target.frameBuffer.idx) && !drawnTargets_.contains(target.frameBuffer.idx);
}

// Final layers 1, 2 and 3 show the BG, Main and UI targets when their pass has layers. A target
// left blank this frame (UI layers that had nothing to show) is not composited: blending
// transparent black over the back buffer is a full-screen pass that changes no pixel.
void Renderer::addCompositeLayers() {
  // Looked up once and captured by value, so the material scripts must have run by now.
  const uint16_t fullscreen = getMaterialHandle(HashString("fullscreen"));
  const struct {
    uint16_t index;
    RenderPassTypes pass;
    const char* region;
  } composites[] = {{1, RenderPassTypes::BG, "bg_pass"}, {2, RenderPassTypes::Main, "main_pass"}, {3, RenderPassTypes::UI, "ui_pass"}};
  for (const auto& composite : composites) {
    const uint16_t region = atlases::get(HashString(composite.region));
    const RenderPassTypes shown = composite.pass;
    const auto slot = static_cast<uint16_t>(shown);
    addLayer(composite.index, RenderPassTypes::Final,
             [shown, slot, region, fullscreen](Renderer& renderer, RenderLayer&, const PixelRect& area) {
               // The Final pass comes last in render(), so by now the sets of cleared and drawn
               // targets cover all the passes shown here.
               if (renderer.getPass(shown).layers.empty()) return;
               const Material* material = renderer.getMaterial(fullscreen);
               if (material && keepsTargetUnderTransparent(material->state) && renderer.isBlank(slot)) return;
               Sprite sprite(region, Vector(static_cast<float>(area.x), static_cast<float>(area.y)));
               sprite.material = fullscreen;
               renderer.draw(sprite, 0);
             });
  }
}

// Can be called repeatedly: after the first run the flag is false and the window is null. The
// short path handles a renderer that never got as far as initialize's success.
void Renderer::shutdown() {
  if (!initialized_) {
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    return;
  }
  initialized_ = false;
  font::shutdown();  // its atlas and program are GPU objects
  for (const auto& [key, program] : programs_) gpu::destroy(program);
  programs_.clear();
  for (const auto& [name, uniform] : uniforms_) gpu::destroy(uniform.handle);
  uniforms_.clear();
  for (RenderTarget& target : targets_) {
    // The back buffer's slot has an invalid handle, as there is no frame buffer of ours to
    // destroy.
    if (target.frameBuffer.isValid()) gpu::destroy(target.frameBuffer);
  }
  targets_.clear();
  targetTextures_.clear();
  for (gpu::VertexBufferHandle buffer : {unitQuad_.vertices, rectangleOutline_.vertices, line_.vertices, circleOutline_.vertices}) {
    gpu::destroy(buffer);
  }
  for (gpu::IndexBufferHandle buffer :
       {quadIndices_, unitQuad_.indices, rectangleOutline_.indices, line_.indices, circleOutline_.indices}) {
    gpu::destroy(buffer);
  }
  gpu::destroy(textureSampler_);
  // Dropping the layers releases their callbacks and whatever those captured, while the GPU layer
  // still runs.
  for (RenderPass& pass : passes_) pass.layers.clear();
  currentLayer_.reset();
  materials_.clear();
  reportedMaterials_.clear();
  materialNames_.clear();
  // Resources are released before gpu::shutdown, and the window goes last because the GPU layer
  // was started on it.
  resource::reset();
  gpu::shutdown();
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
}

// Adds a layer that draws into its pass's own target. Sorting waits until the next render(), so
// adding many layers costs one sort. An index may be used more than once.
RenderLayerPtr Renderer::addLayer(uint16_t index, RenderPassTypes pass, RenderCallback callback) {
  RenderPass& target = getPass(pass);
  target.needsSort = true;
  auto layer = std::make_shared<RenderLayer>(
      RenderLayer{index, pass, std::move(callback), static_cast<uint16_t>(pass), 0, true});
  target.layers.push_back(layer);
  return layer;
}

RenderLayerPtr Renderer::addLayer(uint16_t index, RenderPassTypes pass, RenderCallback callback, uint16_t region) {
  uint16_t slot = findRenderTarget(region);
  // Layers naming the same region share one target. A new one clears to opaque black; if it cannot
  // be made, the layer stays on its pass's own target.
  if (slot == 0xFFFF) slot = createRenderTarget(region, Color(0, 0, 0, 255));
  RenderLayerPtr layer = addLayer(index, pass, std::move(callback));
  if (slot != 0xFFFF) layer->target = slot;
  return layer;
}

void Renderer::removeLayer(RenderPassTypes pass, uint16_t index) {
  std::erase_if(getPass(pass).layers, [index](const RenderLayerPtr& layer) { return layer->index == index; });
}

void Renderer::removeLayer(const RenderLayerPtr& layer) {
  if (!layer) return;
  // render() walks a copy of the list, so erasing alone would not stop a layer removed in
  // mid-frame; the flag makes the copy skip it.
  layer->active = false;
  std::erase(getPass(layer->pass).layers, layer);
}

void Renderer::clearLayers(RenderPassTypes pass) { getPass(pass).layers.clear(); }

bool Renderer::hasLayer(uint16_t index, RenderPassTypes pass) const {
  const auto& layers = passes_[static_cast<size_t>(pass)].layers;
  return std::any_of(layers.begin(), layers.end(), [index](const RenderLayerPtr& layer) { return layer->index == index; });
}

// Makes a colour and a depth texture for an atlas region, joins them in a frame buffer and points
// the region at the colour texture, so sprites can draw the result. Returns the slot, or 0xFFFF
// for an unknown region or before initialize.
uint16_t Renderer::createRenderTarget(uint16_t regionId, const Color& clear) {
  AtlasRegion* region = atlases::find(regionId);
  if (region == nullptr || !initialized_) {
    LOG_FAIL << "Cannot make a render target of region " << regionId;
    return 0xFFFF;
  }
  constexpr uint64_t flags = gpu::texture::RenderTarget | gpu::sampler::Point;
  // Depth uses 32-bit floats where the device supports them as a render target, otherwise 24 bits.
  const gpu::TextureFormat depthFormat =
      gpu::isTextureValid(gpu::TextureFormat::D32F, flags) ? gpu::TextureFormat::D32F : gpu::TextureFormat::D24;
  gpu::TextureHandle textures[2];
  if (region->textureRect.width == 1 && region->textureRect.height == 1) {
    // The region takes the window's size in pixels, so sprites that show it cover the window.
    region->textureRect.width = size_.x;
    region->textureRect.height = size_.y;
    textures[0] = gpu::createTexture2D(gpu::BackbufferRatio::Equal, gpu::TextureFormat::RGBA8, flags);
    textures[1] = gpu::createTexture2D(gpu::BackbufferRatio::Equal, depthFormat, flags);
  } else {
    const auto width = static_cast<uint16_t>(region->textureRect.width);
    const auto height = static_cast<uint16_t>(region->textureRect.height);
    textures[0] = gpu::createTexture2D(width, height, gpu::TextureFormat::RGBA8, flags);
    textures[1] = gpu::createTexture2D(width, height, depthFormat, flags);
  }
  const gpu::FrameBufferHandle frameBuffer = gpu::createFrameBuffer(2, textures, true);
  if (region->key.str()) gpu::setName(frameBuffer, region->key.str());
  // Sprites read a target's rows the other way round (see Renderer::setSource).
  const gpu::TextureHandle colour = gpu::getTexture(frameBuffer, 0);
  if (colour.isValid()) {
    // The table is indexed by texture number and grows on demand; the entries in between start as
    // false.
    if (targetTextures_.size() <= colour.idx) targetTextures_.resize(size_t{colour.idx} + 1);
    targetTextures_[colour.idx] = true;
  }
  region->textureHandle = resource::registerTexture({colour.idx,
                                                     static_cast<uint32_t>(region->textureRect.width),
                                                     static_cast<uint32_t>(region->textureRect.height)});
  const RenderTarget target{regionId, frameBuffer, clear};
  // A freed slot is used again before the list grows. Slots never move, because layers store their
  // number.
  for (size_t slot = 0; slot < targets_.size(); ++slot) {
    if (targets_[slot].region == 0xFFFF) {
      targets_[slot] = target;
      return static_cast<uint16_t>(slot);
    }
  }
  targets_.push_back(target);
  return static_cast<uint16_t>(targets_.size() - 1);
}

void Renderer::destroyRenderTarget(uint16_t slot) {
  if (slot >= targets_.size()) return;
  RenderTarget& target = targets_[slot];
  if (target.frameBuffer.isValid()) {
    // The texture number must be read before the frame buffer is destroyed; clearing its entry
    // keeps a later texture with that number from being read upside down.
    const uint16_t colour = gpu::getTexture(target.frameBuffer, 0).idx;
    if (colour < targetTextures_.size()) targetTextures_[colour] = false;
    gpu::destroy(target.frameBuffer);
    // The region's texture went with the frame buffer: nothing may sample it any more.
    if (AtlasRegion* region = atlases::find(target.region)) {
      resource::freeHandle(region->textureHandle);
      region->textureHandle = {};
    }
  }
  // The slot is marked free rather than erased, which would shift the numbers that other layers
  // hold.
  target.region = 0xFFFF;
  target.frameBuffer = {};
}

size_t Renderer::renderTargetCount() const {
  return static_cast<size_t>(
      std::count_if(targets_.begin(), targets_.end(), [](const RenderTarget& target) { return target.region != 0xFFFF; }));
}

uint16_t Renderer::findRenderTarget(uint16_t region) const {
  for (size_t slot = 0; slot < targets_.size(); ++slot) {
    // The back buffer's slot holds region 0 only to mark it taken; atlas region 0 is not its own.
    if (slot == BackBufferSlot) continue;
    if (targets_[slot].region == region) return static_cast<uint16_t>(slot);
  }
  return 0xFFFF;
}

// Draws one frame: resets the per-frame records, then sorts each pass if needed, runs its active
// layers and submits what each of them drew before the next begins. gpu::frame ends the frame.
// Does nothing before initialize.
void Renderer::render() {
  if (!initialized_) return;
  clearedTargets_.clear();
  drawnTargets_.clear();
  viewId_ = 0;
  reportedViews_ = false;
  std::fill(std::begin(reportedFull_), std::end(reportedFull_), false);
  uint16_t view = 0;
  for (RenderPass& pass : passes_) {
    for (const RenderLayerPtr& layer : pass.layers) {
      if (!layer->active) continue;
      // Active layers are numbered two apart across all passes: 0, 2, 4 and so on. Inactive ones
      // take no number.
      layer->view = view;
      view = static_cast<uint16_t>(view + 2);
    }
  }
  for (RenderPass& pass : passes_) {
    if (pass.needsSort) {
      // Layers of one index draw in the order they were added.
      std::stable_sort(pass.layers.begin(), pass.layers.end(),
                       [](const RenderLayerPtr& a, const RenderLayerPtr& b) { return a->index < b->index; });
      pass.needsSort = false;
    }
    profiler::Zone zone(PassZones[static_cast<size_t>(pass.type)]);
    // A callback may add or remove layers: walk a copy.
    const std::vector<RenderLayerPtr> layers = pass.layers;
    for (const RenderLayerPtr& layer : layers) {
      // Tested per layer at its turn, since an earlier callback may have switched it off or
      // removed it.
      if (!layer->active) continue;
      currentLayer_ = layer;
      const PixelRect area(static_cast<int32_t>(pass.camera.x), static_cast<int32_t>(pass.camera.y),
                           static_cast<int32_t>(pass.camera.width), static_cast<int32_t>(pass.camera.height));
      try {
        // An exception ends only this callback: it is logged, what was drawn up to then is still
        // submitted, and the next layer runs.
        if (layer->callback) layer->callback(*this, *layer, area);
      } catch (const std::exception& error) {
        LOG_FAIL << "Failed to render layer " << layer->index << ": " << error.what();
      } catch (...) {
        LOG_FAIL << "Failed to render layer " << layer->index << ": unknown exception";
      }
      profiler::Zone submitting("Render submit");
      submitLayer(*layer);
    }
  }
  profiler::Zone zone("GPU frame");
  gpu::frame();
}

// Adapts targets and cameras to a new window size. The textures made with the Equal ratio follow
// gpu::reset; the regions and the registered sizes have to be updated by hand here.
void Renderer::resize(PixelVector size) {
  if (!initialized_) return;
  gpu::reset(static_cast<uint32_t>(size.x), static_cast<uint32_t>(size.y), vsync_);
  // Slots 0 to 3 are the window-sized pass targets, and the same number picks the pass. Targets
  // with a size of their own lie in later slots and stay as they are.
  for (uint16_t slot = 0; slot < 4 && slot < targets_.size(); ++slot) {
    if (AtlasRegion* region = atlases::find(targets_[slot].region)) {
      region->textureRect.width = size.x;
      region->textureRect.height = size.y;
      if (region->textureHandle.isValid()) resource::setTextureSize(region->textureHandle, size.x, size.y);
    }
    // This is the unscaled size; a zoomed pass gets its smaller or larger extent from the next
    // setCamera.
    passes_[slot].camera.width = static_cast<float>(size.x);
    passes_[slot].camera.height = static_cast<float>(size.y);
  }
  RenderPass& final = getPass(RenderPassTypes::Final);
  final.camera.width = static_cast<float>(size.x);
  final.camera.height = static_cast<float>(size.y);
  size_ = size;
  // Called last, so listeners already see the new size everywhere.
  onResize.invoke(size);
}

// Zooms the world passes about the centre of the view and keeps them inside the bounds. For view
// (100, 50, 800, 600) and zoom 2 the extent is 400 x 300 and the centre (500, 350), so the camera
// starts at (300, 200). UI and Final keep their cameras. Zoom must not be 0, as it divides.
void Renderer::setCamera(const Rect& view, float zoom, const Rect& bounds) {
  const float width = view.width / zoom;
  const float height = view.height / zoom;
  const float cx = std::floor(view.x + view.width / 2);
  const float cy = std::floor(view.y + view.height / 2);
  // The lower bound is applied last and wins when the view is wider than the world: width 400 in
  // bounds 0 to 300 gives max(0, -100) = 0. The floor keeps the camera on whole units.
  const float x = std::floor(std::max(bounds.x, std::min(cx - width / 2, bounds.x + bounds.width - width)));
  const float y = std::floor(std::max(bounds.y, std::min(cy - height / 2, bounds.y + bounds.height - height)));
  for (RenderPassTypes type : {RenderPassTypes::BG, RenderPassTypes::Illum, RenderPassTypes::Main}) {
    RenderPass& pass = getPass(type);
    pass.camera = Rect(x, y, width, height);
    pass.scale = zoom;
  }
}

PixelVector Renderer::getWindowSize() const {
  // In real fullscreen the display's current mode gives the size; otherwise, or if SDL fails, the
  // window is asked. Without a window the stored size is returned.
  if (windowMode_ == FullscreenFlag) {
    SDL_DisplayMode mode{};
    if (SDL_GetCurrentDisplayMode(0, &mode) == 0) return PixelVector(mode.w, mode.h);
  }
  if (window_ == nullptr) return size_;
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  return PixelVector(width, height);
}

// `mode` is an SDL mode index on display 0, and `flags` is 0 for a window or one of the two
// fullscreen flags. The flags are stored even without a window.
void Renderer::setDisplayMode(int mode, uint32_t flags) {
  windowMode_ = flags;
  if (window_ == nullptr) return;
  SDL_SetWindowFullscreen(window_, flags);
  // Desktop fullscreen uses the desktop's own resolution, so the mode index does not matter.
  if (flags == FullscreenDesktopFlag) return;
  int x = 0;
  int y = 0;
  SDL_GetWindowPosition(window_, &x, &y);
  SDL_DisplayMode display{};
  if (SDL_GetDisplayMode(0, mode, &display) == 0) {
    // Real fullscreen takes the mode as a display mode, a plain window only its size. The position
    // read before the change is put back afterwards.
    if (flags == FullscreenFlag) SDL_SetWindowDisplayMode(window_, &display);
    else if (flags == 0) SDL_SetWindowSize(window_, display.w, display.h);
  }
  SDL_SetWindowPosition(window_, x, y);
}

std::vector<DisplayMode> Renderer::getDisplayModes() {
  std::vector<DisplayMode> modes;
  const int count = SDL_GetNumDisplayModes(0);
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode mode{};
    // A mode SDL cannot describe is left out, so the list may be shorter than the count.
    if (SDL_GetDisplayMode(0, i, &mode) == 0) modes.push_back({mode.w, mode.h, mode.refresh_rate});
  }
  return modes;
}

void Renderer::setVSync(bool vsync) {
  if (vsync == vsync_) return;
  vsync_ = vsync;
  // Changing vsync means resetting the back buffer at its present size. Before initialize only the
  // flag is stored, and initialize replaces it with its own argument.
  if (initialized_) gpu::reset(static_cast<uint32_t>(size_.x), static_cast<uint32_t>(size_.y), vsync_);
}

}  // namespace torvo

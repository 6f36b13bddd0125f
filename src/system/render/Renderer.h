#pragma once

// The renderer: the window, five passes of render layers, the off-screen targets the passes draw
// into, materials, and the draw lists that layers fill.
//
// A frame walks the passes in order (BG, Illum, Main, UI, Final) and each pass's active layers
// in index order. A layer's callback queues drawing with `draw` (and the other queueing calls);
// right after it the renderer flushes the lists into the layer's views and empties them. So
// drawing calls belong inside a layer callback: they stamp the current layer's index into the
// depth of what they queue. The Final pass composites the BG, Main and UI targets onto the back
// buffer. Main thread only; the renderer talks to the GPU layer only.
//
// Public drawing API for other subsystems:
//   addLayer(index, pass, callback [, region])  a layer, drawn every frame while active
//   draw(Sprite [, source] [, depth]), draw(LineShape / RectangleShape / CircleShape / ConvexShape)
//   drawTiled, drawQuads, drawTileBatch, drawFullscreen
//   getMaterialHandle(name), createRenderTarget(region, clear), submitLayer(layer)

#include "base/math/Color.h"
#include "base/Event.h"
#include "base/HashedString.h"
#include "base/math/Rect.h"
#include "base/math/Vector.h"
#include "gpu/Gpu.h"
#include "system/render/Material.h"
#include "system/render/Shapes.h"
#include "system/text/Text.h"

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;

namespace torvo {

enum class RenderPassTypes : uint8_t { BG = 0, Illum = 1, Main = 2, UI = 3, Final = 4 };
inline constexpr size_t RenderPassCount = 5;

class Renderer;
struct RenderLayer;
struct TransformComponent;
struct RenderComponent;
struct IlluminationComponent;
struct Particle;
using RenderCallback = std::function<void(Renderer& renderer, RenderLayer& layer, const PixelRect& area)>;

struct RenderLayer {
  uint16_t index = 0;
  RenderPassTypes pass = RenderPassTypes::BG;
  RenderCallback callback;
  uint16_t target = 0;  // render-target slot
  uint16_t view = 0;    // view id handed out at the start of the frame (informational)
  bool active = true;
};
using RenderLayerPtr = std::shared_ptr<RenderLayer>;

struct RenderPass {
  RenderPassTypes type = RenderPassTypes::BG;
  Rect camera;       // the world rectangle the pass shows
  float scale = 1.0f;  // zoom: the view is camera size x scale pixels
  std::vector<RenderLayerPtr> layers;
  bool needsSort = false;
};

struct RenderTarget {
  uint16_t region = 0xFFFF;  // 0xFFFF: a free slot
  gpu::FrameBufferHandle frameBuffer;  // invalid: the back buffer
  Color clear;
};

struct DisplayMode {
  int32_t width = 0;
  int32_t height = 0;
  int32_t refreshRate = 0;
};

class Renderer {
public:
  static constexpr uint16_t SpriteCapacity = 8192;
  static constexpr uint16_t RectangleCapacity = 2048;
  static constexpr uint16_t LineCapacity = 16384;
  static constexpr uint16_t CircleCapacity = 2048;
  static constexpr uint16_t TileBatchCapacity = 512;
  // Quads the shared quad index buffer spans; tile batches longer than this draw in runs.
  static constexpr uint32_t QuadIndexCapacity = 1024;
  static constexpr uint16_t BackBufferSlot = 4;

  // The process-wide renderer (module "Renderer"); null before it starts and after it stops.
  static Renderer* instance();
  static void create();
  static void destroy();

  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Opens the window with its OpenGL 3.3 context, loads the material scripts and makes the pass
  // targets. False (logged) when the window or the context could not be made; nothing may draw
  // then, and shutdown stays harmless. `backend` Recording draws nothing (tests).
  bool initialize(const std::string& title, PixelVector size, uint32_t windowFlags, bool vsync, bool threaded,
                  gpu::Backend backend = gpu::Backend::OpenGL);
  bool isInitialized() const { return initialized_; }
  void shutdown();

  void render();
  void resize(PixelVector size);
  void setCamera(const Rect& view, float zoom, const Rect& bounds);

  RenderLayerPtr addLayer(uint16_t index, RenderPassTypes pass, RenderCallback callback);
  RenderLayerPtr addLayer(uint16_t index, RenderPassTypes pass, RenderCallback callback, uint16_t region);
  void removeLayer(RenderPassTypes pass, uint16_t index);
  // Takes this one layer out of its pass. It also stops at once: a frame already walking the pass
  // skips it, so its callback may refer to what is going away.
  void removeLayer(const RenderLayerPtr& layer);
  void clearLayers(RenderPassTypes pass);
  bool hasLayer(uint16_t index, RenderPassTypes pass) const;

  uint16_t createRenderTarget(uint16_t region, const Color& clear);
  void destroyRenderTarget(uint16_t slot);
  uint16_t findRenderTarget(uint16_t region) const;
  // Targets in use, the back buffer and the pass targets included.
  size_t renderTargetCount() const;
  const RenderTarget& getRenderTarget(uint16_t slot) const { return targets_[slot]; }
  // Whether the slot's target holds nothing but transparent black in the frame being drawn, so
  // far: it was cleared to that in this frame and nothing was submitted into it since.
  bool isBlank(uint16_t slot) const;

  RenderPass& getPass(RenderPassTypes pass) { return passes_[static_cast<size_t>(pass)]; }
  Rect& getViewport(RenderPassTypes pass) { return getPass(pass).camera; }
  PixelVector getSize() const { return size_; }
  SDL_Window* getWindow() const { return window_; }
  bool getVSync() const { return vsync_; }
  uint32_t getWindowFullscreen() const { return windowMode_; }
  PixelVector getWindowSize() const;
  void setDisplayMode(int mode, uint32_t flags);
  static std::vector<DisplayMode> getDisplayModes();
  void setVSync(bool vsync);

  // Materials. References stay valid for the renderer's life (materials never move).
  Material& createMaterial(const HashedString& name);
  // 0 for a name no script defined.
  uint16_t getMaterialHandle(const HashedString& name);
  // "sprite", the material of every new Sprite.
  uint16_t spriteMaterial() const { return spriteMaterial_; }
  // Null for an id that does not exist.
  Material* getMaterial(uint16_t id);
  size_t materialCount() const { return materials_.size(); }
  // Sets the material's state and uniforms for the next submit and returns its program; invalid
  // for an unknown id.
  gpu::ProgramHandle applyMaterial(uint16_t id);
  gpu::UniformHandle getUniform(const HashedString& name, UniformType type);
  gpu::ProgramHandle getProgram(ResourceHandle vertex, ResourceHandle fragment);

  // Queueing. A full list drops the new record (logged at most once per frame and list).
  // An entity's sprite: place from the transform, region, colour, material and depth (`layer`)
  // from the render component; nothing while its atlas is none. The illuminated form draws the
  // region's illumination image with "sprite_illum" at the component's value.
  void draw(const TransformComponent& transform, const RenderComponent& render);
  void draw(const TransformComponent& transform, const RenderComponent& render, const IlluminationComponent& illumination);
  void draw(const Sprite& sprite, uint8_t depth = 0);
  void draw(const Sprite& sprite, const Rect& source, uint8_t depth);
  // A particle as a sprite of its region: origin 0, scaled evenly, depth 0.
  void drawParticle(const Particle& particle, uint16_t material);
  void draw(const LineShape& line, uint8_t depth = 0);
  void draw(const RectangleShape& rectangle, uint8_t depth = 0);
  void draw(const CircleShape& circle, uint8_t depth = 0);
  void draw(const ConvexShape& shape, uint8_t depth = 0);
  // Text goes into per-font lists flushed into the layer's text view; a text whose font is not
  // loaded is not queued. The second form draws a copy moved by `offset`.
  void draw(const Text& text);
  void draw(const Text& text, const PixelVector& offset, uint8_t depth);
  // Tiles of one kind joined to their neighbours: atlases[mask] per tile (16 entries, mask bits
  // up 1, right 2, down 4, left 8); `decoration` (0xFFFF none) on the middle of every top run.
  void drawTiled(Sprite& sprite, const std::vector<TileVector>& tiles, const std::vector<uint16_t>& atlases,
                 uint16_t decoration);
  void drawQuads(const QuadList& list, const Vector& offset, uint8_t depth);
  void drawTileBatch(const TileBatch& batch);
  // Draws a region's texture over the whole layer at once, with the material.
  void drawFullscreen(RenderLayer& layer, uint16_t region, uint16_t material);

  // Flushes what is queued into the layer's world view (two view ids per call).
  void setupLayerView(const RenderLayer& layer);
  void submitLayer(RenderLayer& layer);

  // What is queued now (tests, and callers that need to know what fits).
  uint16_t spriteCount() const { return spriteCount_; }
  uint16_t rectangleCount() const { return rectangleCount_; }
  uint16_t lineCount() const { return lineCount_; }
  uint16_t circleCount() const { return circleCount_; }
  uint16_t tileBatchCount() const { return tileBatchCount_; }
  // The queued texts of a sized font (empty when none).
  const std::vector<Text>& queuedTexts(uint16_t font) const;
  const SpriteInstance* sprites() const { return sprites_.get(); }
  const LineInstance* lines() const { return lines_.get(); }

  // The layer being drawn (its index goes into the depth of queued drawing).
  void setCurrentLayer(RenderLayerPtr layer) { currentLayer_ = std::move(layer); }

  Event<PixelVector> onResize;

private:
  struct UniformRecord {
    HashedString name;
    gpu::UniformHandle handle;
    UniformType type;
  };
  struct Geometry {
    gpu::VertexBufferHandle vertices;
    gpu::IndexBufferHandle indices;
  };
  enum ListKind : uint8_t { Sprites, Rectangles, Lines, Circles, TileBatches, ListKinds };

  void loadMaterialScripts();
  void createGeometry();
  void createPassTargets();
  void addCompositeLayers();
  float currentDepth(uint8_t depth) const;
  bool reportFull(ListKind list);
  bool regionTexture(uint16_t region, uint16_t& gpuTexture, uint32_t& width, uint32_t& height) const;
  // Whether a GPU texture is the colour of a render target (its rows start at the bottom).
  bool isTargetTexture(uint16_t gpuTexture) const {
    return gpuTexture < targetTextures_.size() && targetTextures_[gpuTexture];
  }
  void setSource(SpriteInstance& record, const PixelRect& source, uint16_t texture, uint32_t width, uint32_t height) const;
  void queueSprite(const Sprite& sprite, const PixelRect* source, uint8_t depth, uint16_t material, float illumination);
  void sortSprites();
  void flushSprites(gpu::ViewId view);
  void submitInstances(const void* records, uint16_t stride, uint32_t count, const Geometry& geometry,
                       uint16_t material, gpu::ViewId view);
  void flushTileBatches(const RenderLayer& layer, gpu::ViewId view);
  void flushTexts(const RenderLayer& layer, gpu::ViewId view);
  void setupTextView(const RenderLayer& layer, gpu::ViewId view);
  void nextView();
  void relinkShader(ResourceHandle previous, ResourceHandle current);
  bool knownMaterial(uint16_t id);

  bool initialized_ = false;
  SDL_Window* window_ = nullptr;
  uint32_t windowMode_ = 0;
  bool vsync_ = false;
  PixelVector size_;
  std::vector<RenderTarget> targets_;
  absl::flat_hash_map<uint32_t, gpu::ProgramHandle> programs_;
  gpu::UniformHandle textureSampler_;
  absl::flat_hash_map<HashedString, uint16_t> materialNames_;
  std::deque<Material> materials_;
  absl::flat_hash_map<HashedString, UniformRecord> uniforms_;
  absl::flat_hash_set<uint16_t> clearedTargets_;
  absl::flat_hash_set<uint16_t> drawnTargets_;  // frame buffers drawn into this frame
  uint16_t viewTarget_ = 0xFFFF;  // frame buffer of the world view set up last
  std::vector<bool> targetTextures_;  // by GPU texture index
  RenderLayerPtr currentLayer_;
  gpu::ViewId viewId_ = 0;
  std::array<RenderPass, RenderPassCount> passes_;

  struct SpriteOrder {
    uint64_t key;
    uint32_t index;
  };
  std::unique_ptr<SpriteInstance[]> sprites_;
  std::unique_ptr<SpriteInstance[]> sortedSprites_;  // the sort's destination, swapped with sprites_
  std::unique_ptr<SpriteOrder[]> spriteOrder_;
  std::unique_ptr<RectangleInstance[]> rectangles_;
  std::unique_ptr<LineInstance[]> lines_;
  std::unique_ptr<CircleInstance[]> circles_;
  std::unique_ptr<TileBatch[]> tileBatches_;
  absl::flat_hash_map<uint16_t, std::vector<Text>> texts_;  // by sized font
  uint16_t spriteCount_ = 0;
  uint16_t rectangleCount_ = 0;
  uint16_t lineCount_ = 0;
  uint16_t circleCount_ = 0;
  uint16_t tileBatchCount_ = 0;
  bool reportedFull_[ListKinds] = {};
  absl::flat_hash_set<uint16_t> reportedMaterials_;  // unknown material ids already logged
  bool reportedViews_ = false;

  uint16_t spriteMaterial_ = 0;
  uint16_t rectangleMaterial_ = 0;
  uint16_t lineMaterial_ = 0;
  uint16_t circleMaterial_ = 0;
  uint16_t spriteIllumMaterial_ = 0;
  uint16_t tileIllumMaterial_ = 0;

  gpu::VertexLayout posColor_;
  gpu::VertexLayout posTexColor_;
  gpu::IndexBufferHandle quadIndices_;
  Geometry unitQuad_;
  Geometry rectangleOutline_;
  Geometry line_;
  Geometry circleOutline_;
};

}  // namespace torvo

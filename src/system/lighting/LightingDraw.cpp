// The GPU side of the lighting: the "lighting_target" texture, the materials of the chain and the
// eight Main-pass layers that turn the light grid into the lit image with bloom.

#include "core/image/Atlases.h"
#include "core/resource/Resource.h"
#include "profiler/Profiler.h"
#include "system/lighting/LightingLayer.h"

namespace torvo {

namespace {

constexpr uint32_t Point = DefaultSamplerFlags;
// Colour and Depth tell setSampler which image of a pass to read.
constexpr int Colour = 0;
constexpr int Depth = 1;

HashedString name(const char* text) { return HashString(text); }

uint16_t region(const char* key) { return atlases::get(HashString(key)); }

// texelSize of a blur material: one pixel of the view.
void setTexelSize(Renderer& renderer, uint16_t material, const PixelRect& view) {
  // Called at every draw, since the view's size may change. An empty view counts as one pixel,
  // which avoids a division by zero; 1280 × 720 gives 1/1280 and 1/720.
  if (Material* m = renderer.getMaterial(material)) {
    m->setUniform(name("texelSize"), 1.0f / static_cast<float>(std::max(view.width, 1)),
                  1.0f / static_cast<float>(std::max(view.height, 1)));
  }
}

}  // namespace

LightingLayer::~LightingLayer() {
  // The layers go before the texture: two of their callbacks hold this object, and step 3 draws
  // with the texture destroyed below.
  for (OwnedLayer& owned : layers_) owned.reset();
  Renderer* renderer = Renderer::instance();
  // The texture is destroyed only while an initialized renderer exists; otherwise the handle is
  // left alone.
  if (gpuTexture_ != resource::NoGpuHandle && renderer != nullptr && renderer->isInitialized()) {
    if (AtlasRegion* target = atlases::find(textureRegion_);
        target != nullptr && resource::isCurrent(target->textureHandle) &&
        resource::typeOf(target->textureHandle) == resource::ResourceType::Texture) {
      resource::TextureResource& texture = resource::getTexture(target->textureHandle);
      // The registered entry is emptied only if it still refers to this object's texture, so an
      // entry that has since been given another texture keeps it.
      if (texture.handle == gpuTexture_) texture.handle = resource::NoGpuHandle;
    }
    gpu::destroy(gpu::TextureHandle{gpuTexture_});
  }
}

// Has to run before setupMaterials, which binds textureRegion_ to the bloom material. The raw
// handle stays in gpuTexture_ for uploads and destruction, while materials and draws reach the
// same texture through the region.
void LightingLayer::createTexture() {
  const gpu::TextureHandle texture = gpu::createTexture2D(TextureSize, TextureSize, gpu::TextureFormat::RGBA8, 0);
  gpuTexture_ = texture.idx;
  const ResourceHandle handle = resource::registerTexture({texture.idx, TextureSize, TextureSize});
  textureRegion_ = atlases::registerRegion(HashString("lighting_target"), "", handle, PixelRect(0, 0, TextureSize, TextureSize));
}

void LightingLayer::setupMaterials(Renderer& renderer) {
  const uint16_t mainPass = region("main_pass");
  const uint16_t illumPass = region("illum_pass");
  // Kept as a member because draw sets this material's uniforms each frame and the apply_bloom
  // step copies them.
  applyLighting_ = renderer.getMaterialHandle(name("apply_lighting"));
  auto material = [&](const char* key) -> Material* { return renderer.getMaterial(renderer.getMaterialHandle(name(key))); };
  renderer.getMaterialHandle(name("explored_lighting"));
  // Each material is set up only if the renderer has it, so a missing one skips its own block and
  // leaves the others working. Sampler slots start at 1 here; the source given to drawFullscreen
  // is not among them.
  if (Material* m = material("apply_lighting")) {
    m->setSampler(name("main_texture"), mainPass, 1, Colour, Point);
    m->setSampler(name("illum_texture"), illumPass, 2, Colour, Point);
    m->setSampler(name("main_depth"), mainPass, 3, Depth, Point);
    m->setUniform(name("depthThreshold"), DepthThreshold);
  }
  if (Material* m = material("lighting_depth")) {
    m->setSampler(name("main_depth"), mainPass, 1, Depth, Point);
    m->setUniform(name("depthThreshold"), DepthThreshold);
  }
  if (Material* m = material("bloom")) {
    m->setSampler(name("main_texture"), mainPass, 1, Colour, Point);
    m->setSampler(name("main_depth"), mainPass, 2, Depth, Point);
    m->setSampler(name("illum_depth"), illumPass, 3, Depth, Point);
  }
  if (Material* m = material("apply_bloom")) {
    // The light texture is bound a second time here, as the source of this step is the blurred
    // glow. It is sampled with flags 0, unlike the pass images.
    m->setSampler(name("lighting_texture"), textureRegion_, 1, Colour, 0);
    m->setSampler(name("main_depth"), mainPass, 2, Depth, Point);
    m->setUniform(name("depthThreshold"), DepthThreshold);
  }
  for (const char* target : {"lighting_bloom", "vertical_blur", "horizontal_blur", "apply_bloom", "lighting_depth"}) {
    const uint16_t id = region(target);
    // An existing target is reused, so several lighting layers can share these names. The
    // transparent black clear colour matters: a glow step that is skipped relies on its target
    // holding exactly that.
    if (renderer.findRenderTarget(id) == 0xFFFF) renderer.createRenderTarget(id, Color(0, 0, 0, 0));
  }
}

// Builds a chain in which each step reads what an earlier one wrote. Steps 0 to 2 extract and blur
// the glow, step 3 computes and applies the light, steps 4 and 5 carry the lit image into
// "apply_bloom", step 6 adds the glow there and step 7 puts the result into the Main pass. Handles
// are looked up once and copied into the callbacks.
void LightingLayer::addLayers(Renderer& renderer) {
  const uint16_t bloom = renderer.getMaterialHandle(name("bloom"));
  const uint16_t verticalBlur = renderer.getMaterialHandle(name("vertical_blur"));
  const uint16_t horizontalBlur = renderer.getMaterialHandle(name("horizontal_blur"));
  const uint16_t lightingDepth = renderer.getMaterialHandle(name("lighting_depth"));
  const uint16_t fullscreenLighting = renderer.getMaterialHandle(name("fullscreen_lighting"));
  const uint16_t applyBloom = renderer.getMaterialHandle(name("apply_bloom"));
  const uint16_t illumPass = region("illum_pass");
  const uint16_t lightingBloom = region("lighting_bloom");
  const uint16_t vertical = region("vertical_blur");
  const uint16_t horizontal = region("horizontal_blur");
  const uint16_t output = region("lighting_output");
  const uint16_t depth = region("lighting_depth");
  const uint16_t bloomTarget = region("apply_bloom");
  constexpr RenderPassTypes Main = RenderPassTypes::Main;
  // The steps take consecutive indexes from the layer's own: layer 70 uses 70 to 77. Reordering
  // them would make a step read a target not yet filled this frame.
  auto index = [this](int step) { return static_cast<uint16_t>(layer + step); };
  auto fullscreen = [](uint16_t source, uint16_t material) {
    return [source, material](Renderer& r, RenderLayer& l, const PixelRect&) { r.drawFullscreen(l, source, material); };
  };
  // The glow is what the Illum pass drew, blurred. When its source holds nothing this frame, a
  // step of the glow has nothing to carry: its target keeps the transparent black it was cleared
  // to, which is what copying or blurring nothing gives, and adding it would add nothing. Three
  // full-screen passes and the addition are saved whenever nothing glows.
  auto glowing = [](Renderer& r, uint16_t source) { return !r.isBlank(r.findRenderTarget(source)); };
  layers_[0] = OwnedLayer(index(0), Main, [=](Renderer& r, RenderLayer& l, const PixelRect&) {
    if (glowing(r, illumPass)) r.drawFullscreen(l, illumPass, bloom);
  }, lightingBloom);
  layers_[1] = OwnedLayer(index(1), Main, [=](Renderer& r, RenderLayer& l, const PixelRect& view) {
    setTexelSize(r, verticalBlur, view);
    // A skipped step leaves its own target blank, so one blank Illum pass makes steps 1, 2 and 6
    // skip as well.
    if (glowing(r, lightingBloom)) r.drawFullscreen(l, lightingBloom, verticalBlur);
  }, vertical);
  layers_[2] = OwnedLayer(index(2), Main, [=](Renderer& r, RenderLayer& l, const PixelRect& view) {
    setTexelSize(r, horizontalBlur, view);
    if (glowing(r, vertical)) r.drawFullscreen(l, vertical, horizontalBlur);
  }, horizontal);
  // The only step that runs the CPU light computation. It also sets the uniforms that step 6
  // copies, so it must come before it.
  layers_[3] = OwnedLayer(index(3), Main, [this](Renderer& r, RenderLayer& l, const PixelRect& view) { draw(r, l, view); }, output);
  layers_[4] = OwnedLayer(index(4), Main, fullscreen(output, lightingDepth), depth);
  layers_[5] = OwnedLayer(index(5), Main, fullscreen(depth, fullscreenLighting), bloomTarget);
  // apply_bloom samples the same light texture as apply_lighting, so it needs the same mapping
  // from view to texture. Both uniforms are copied from this frame's values; one that is not set
  // yet is passed over. The target is shared with step 5, whose image has to be there first.
  layers_[6] = OwnedLayer(index(6), Main, [this, horizontal, applyBloom, glowing](Renderer& r, RenderLayer& l, const PixelRect&) {
    if (Material* m = r.getMaterial(applyBloom); m != nullptr && r.getMaterial(applyLighting_) != nullptr) {
      const Material& lighting = *r.getMaterial(applyLighting_);
      for (const char* uniform : {"lightingData", "subtile"}) {
        if (auto it = lighting.uniforms.find(name(uniform)); it != lighting.uniforms.end()) {
          const float* v = it->second.value;
          m->setUniform(name(uniform), v[0], v[1], v[2], v[3]);
        }
      }
    }
    if (glowing(r, horizontal)) r.drawFullscreen(l, horizontal, applyBloom);
  }, bloomTarget);
  // Has no region, so it draws into the Main pass itself and not into a target of its own.
  layers_[7] = OwnedLayer(index(7), Main, fullscreen(bloomTarget, fullscreenLighting));
}

void LightingLayer::draw(Renderer& renderer, RenderLayer& layer, const PixelRect& view) {
  profiler::Zone zone("LightingLayer draw");
  // Must come first: it sets window_ and fills colorGrid, which everything below reads.
  compute(view);
  const int32_t w = window_.width;
  const int32_t h = window_.height;
  if (w > 0 && h > 0 && gpuTexture_ != resource::NoGpuHandle) {
    // colorGrid is packed with rows of the window's width, 4 bytes a cell, so w × h × 4 bytes fill
    // the texture's top left corner. Texels outside that corner keep older content, and
    // lightingData keeps the view off them.
    gpu::updateTexture2D(gpu::TextureHandle{gpuTexture_}, 0, 0, static_cast<uint16_t>(w), static_cast<uint16_t>(h),
                         gpu::copy(colorGrid.data(), static_cast<uint32_t>(w * h * 4)));
  }
  if (Material* m = renderer.getMaterial(applyLighting_)) {
    constexpr float Extent = TextureSize * TilePixels;
    const float subtile = 0.00028835065f;
    m->setUniform(name("subtile"), subtile, subtile);
    // Offset and size of the view within the texture, as fractions of its full extent in pixels.
    // With 16-pixel tiles, a view at x = 1000 over a window starting at tile 16 has the offset
    // (1000 - 256) / Extent = 744 / Extent.
    m->setUniform(name("lightingData"), (static_cast<float>(view.x) - static_cast<float>(TilePixels * window_.x)) / Extent,
                  (static_cast<float>(view.y) - static_cast<float>(TilePixels * window_.y)) / Extent,
                  static_cast<float>(view.width) / Extent, static_cast<float>(view.height) / Extent);
  }
  renderer.drawFullscreen(layer, textureRegion_, applyLighting_);
}

}  // namespace torvo

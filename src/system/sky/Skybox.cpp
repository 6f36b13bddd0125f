/*
 * Feeds the sky shader and draws one stretched rectangle per altitude pair in view. The layer
 * callback made in initialize calls draw, which works from the colour map, band list and blend
 * timer that set stores. Until set has supplied colours, draw returns at once.
 */
#include "system/sky/Skybox.h"

#include "core/image/Atlases.h"
#include "core/resource/Resource.h"

#include <algorithm>

namespace torvo {

void Skybox::initialize(std::shared_ptr<const WorldClock> clock, uint16_t layer) {
  clock_ = std::move(clock);
  // The material is looked up just once, here, so without a running renderer the sprite keeps the
  // material it had.
  if (Renderer* renderer = Renderer::instance()) sprite.material = renderer->getMaterialHandle(HashString("sky_box"));
  // The callback captures this, so the object has to stay at its address for as long as layer_
  // holds the callback.
  layer_ = OwnedLayer(layer, RenderPassTypes::BG,
                      [this](Renderer& renderer, RenderLayer&, const PixelRect& view) { draw(renderer, view); });
}

void Skybox::set(uint16_t colormap, uint32_t duration, std::vector<SkyboxColor> newColors) {
  if (Renderer* renderer = Renderer::instance()) {
    if (Material* material = renderer->getMaterial(renderer->getMaterialHandle(HashString("sky_box")))) {
      // Has to be read before sprite.atlas is overwritten below. On the first call there is no
      // earlier map, so the new one serves as both and the blend shows no change.
      const uint16_t previous = sprite.atlas != atlases::None ? sprite.atlas : colormap;
      material->setSampler(HashString("previousColormap"), previous, 1, 0, DefaultSamplerFlags);
      material->setSampler(HashString("currentColormap"), colormap, 2, 0, DefaultSamplerFlags);
    }
  }
  sprite.atlas = colormap;
  change.reset(std::max(duration, 1u));
  colors = std::move(newColors);
}

void Skybox::draw(Renderer& renderer, const PixelRect& view) {
  // The altitudes are expected in ascending order: the last one is the sky's lower edge, and a
  // view starting below it shows no band.
  if (colors.empty() || view.y > colors.back().altitude) return;
  const AtlasRegion* region = atlases::find(sprite.atlas);
  if (region == nullptr || resource::typeOf(region->textureHandle) != resource::ResourceType::Texture) return;
  const resource::TextureResource& texture = resource::getTexture(region->textureHandle);
  if (texture.width == 0 || texture.height == 0) return;
  if (Material* material = renderer.getMaterial(sprite.material); material != nullptr && clock_) {
    const auto width = static_cast<float>(texture.width);
    // Hours become texture coordinates: hour 6 in a region at x 0 of a 24 pixel wide texture gives
    // 0.25. Minute 30 gives 0.5, the fraction of the way to the next hour's column.
    material->setUniform(HashString("time"), static_cast<float>(clock_->getHour() + region->textureRect.x) / width,
                         static_cast<float>(clock_->getMinute()) / 60.0f,
                         static_cast<float>(clock_->getNextHour() + region->textureRect.x) / width, change.percentage());
  }
  const size_t count = colors.size();
  const auto first = std::find_if(colors.begin(), colors.end(), [&](const SkyboxColor& c) { return c.altitude >= view.y; });
  // Steps back to the band that contains the view's top. With altitudes 0, 100 and 200 and a view
  // at 150 the search stops at index 2, so drawing starts with band 1, from 100 to 200. A view
  // above the first altitude is clamped to band 0.
  size_t j = static_cast<size_t>(std::max<std::ptrdiff_t>(first - colors.begin() - 1, 0));
  for (; j + 1 < count; ++j) {
    const SkyboxColor& top = colors[j];
    const SkyboxColor& bottom = colors[j + 1];
    // Not a tint: red and green carry the texture rows of the band's two edges and blue the
    // texture's height.
    sprite.color = Color(top.index + region->textureRect.y, bottom.index + region->textureRect.y,
                         static_cast<int32_t>(texture.height), 255);
    sprite.position = Vector(static_cast<float>(view.x), static_cast<float>(top.altitude));
    renderer.draw(sprite, Rect(0, 0, static_cast<float>(view.width), static_cast<float>(bottom.altitude - top.altitude)), 0);
    // Later bands start lower still, so none of them can reach into the view.
    if (top.altitude > view.y + view.height) break;
  }
}

}  // namespace torvo

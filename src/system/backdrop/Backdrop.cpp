/*
 * Draws the distant scenery as two sets of slices, the current one and the one it replaced, and
 * cross-fades them by alpha. A transition or hide moves the current set into previous and starts
 * the fade timer; update turns the timer into the two alphas; the layer callback made in
 * initialize draws both sets. Drawing is not read-only: each set remembers which slice its
 * parallax is anchored to, and drawSet refreshes that anchor as the view moves.
 */
#include "system/backdrop/Backdrop.h"

#include "base/log/Log.h"
#include "core/image/Atlases.h"
#include "scripting/Sol.h"

#include <algorithm>
#include <cmath>

namespace torvo {

namespace {

float regionHeight(uint16_t atlas) {
  const AtlasRegion* region = atlases::find(atlas);
  return region != nullptr ? static_cast<float>(region->textureRect.height) : 0.0f;
}

}  // namespace

// The layer callback captures this, so the object must keep its address while layer_ lives. The
// clock may be null.
void Backdrop::initialize(std::shared_ptr<const WorldClock> clock) {
  clock_ = std::move(clock);
  layer_ = OwnedLayer(layer, RenderPassTypes::BG,
                      [this](Renderer& renderer, RenderLayer&, const PixelRect& view) { draw(renderer, view); });
}

void Backdrop::transition(const TileRect& area, uint32_t value, uint16_t colorAtlas, const binding::Object& source,
                          uint32_t duration) {
  // The copy takes start and cachedIndex along, so the outgoing scenery keeps its parallax anchor
  // while it fades. A change during a running fade drops the older set.
  previous = current;
  current.slices.clear();
  if (std::optional<std::vector<BackdropSlice>> slices =
          callLuaMethod<std::vector<BackdropSlice>>(source, "getSlices", area, value)) {
    current.slices = std::move(*slices);
  }
  if (current.slices.empty()) {
    LOG_WARN << "Failed to retrieve backdrop slices. Hiding backdrop!";
    previous.slices.clear();
    fade = Timer();
    return;
  }
  const binding::Object data = detail::fieldOf(source, "data");
  current.scroll = detail::fieldOf(data, "scroll").as<Vector>();
  current.start = Vector();
  // No slice has index -1, so the next drawSet computes start for the new slices.
  current.cachedIndex = -1;
  const binding::Object vertical = detail::fieldOf(data, "verticalAtlas");
  // Anything but a Lua number, nil included, means no downward continuation.
  current.verticalAtlas = vertical.type() == LUA_TNUMBER ? static_cast<uint16_t>(vertical.as<double>()) : atlases::None;
  current.colorAtlas = colorAtlas;
  fade = Timer(static_cast<float>(duration));
}

void Backdrop::hide(uint32_t duration) {
  previous = current;
  current.slices.clear();
  fade = Timer(static_cast<float>(duration));
}

void Backdrop::update(FrameTime frameTime) {
  if (!(fade.remaining() > 0)) return;
  fade.update(frameTime);
  // With a total of 1000 and 250 remaining, progress is 0.75, previous.alpha 63 and current.alpha
  // 192; the two add up to 255. Clamping remaining at 0 stops progress at 1 when a frame oversteps
  // the end.
  const float progress = fade.total() <= 0 ? 0.0f : 1.0f - std::max(fade.remaining(), 0.0f) / fade.total();
  previous.alpha = static_cast<uint8_t>(static_cast<int32_t>((1.0f - progress) * 255.0f));
  current.alpha = static_cast<uint8_t>(255 - previous.alpha);
}

void Backdrop::draw(Renderer& renderer, const PixelRect& view) {
  if (previous.alpha != 0) drawSet(renderer, previous, view, 0);
  // The sets get separate depth ranges, which hold as long as the previous set draws at most 128
  // slices.
  drawSet(renderer, current, view, 128);
}

void Backdrop::drawSet(Renderer& renderer, BackdropData& set, const PixelRect& view, uint8_t depth) {
  const std::vector<BackdropSlice>& slices = set.slices;
  if (slices.empty()) return;
  Sprite sprite;
  sprite.color = Color(255, 255, 255, set.alpha);
  sprite.material = renderer.getMaterialHandle(HashString("backdrop"));
  if (Material* material = renderer.getMaterial(sprite.material)) {
    material->setSampler(HashString("colormap"), set.colorAtlas, 1, 0, DefaultSamplerFlags);
    const float hour = clock_ ? static_cast<float>(clock_->getHour()) : 0.0f;
    const float minute = clock_ ? static_cast<float>(clock_->getMinute()) : 0.0f;
    // At 18:30 the uniform is 0.75, 0.5 and 24; without a clock it stands at midnight.
    material->setUniform(HashString("time"), hour / 24.0f, minute / 60.0f, 24.0f);
  }
  // Subtracting the negative half gives the view's centre: x 540 and width 1920 make 1500.
  const float cx = static_cast<float>(view.x - static_cast<int32_t>(static_cast<float>(view.width) * -0.5f));
  const float cy = static_cast<float>(view.y - static_cast<int32_t>(static_cast<float>(view.height) * -0.5f));
  // Counting works as a search because the slices are ordered by x: with slices at 0, 1000 and
  // 2000 and a centre of 1500 the count is 2, so j is 1.
  const auto leading = std::count_if(slices.begin(), slices.end(), [cx](const BackdropSlice& s) { return s.position.x <= cx; });
  // A centre left of the first slice uses the first slice.
  auto j = static_cast<int32_t>(std::max<std::ptrdiff_t>(leading - 1, 0));
  if (j != set.cachedIndex) {
    set.start = Vector(slices[j].position.x, slices[j].position.y + regionHeight(slices[j].atlas));
    set.cachedIndex = j;
  }
  // A scroll factor of 0 leaves the slice at its world position, 1 moves it along with the camera.
  // With start.x 1000, centre 1500 and factor 0.5, u is 1250.
  float u = std::floor((cx - set.start.x) * set.scroll.x + slices[j].position.x);
  const float dy = (cy - set.start.y) * set.scroll.y;
  const auto left = static_cast<float>(view.x);
  const auto right = static_cast<float>(view.x + view.width);
  // Steps back until the slices cover the view's left edge or the first one is reached. From u
  // 1250 with a previous slice 1000 wide, the step is 952 and u becomes 298.
  while (j > 0 && u + static_cast<float>(slices[j].textureWidth - BackdropSlice::Overlap) > left) {
    --j;
    u -= static_cast<float>(slices[j].textureWidth - BackdropSlice::Overlap);
  }
  if (u >= right) return;
  const float tileHeight = regionHeight(set.verticalAtlas);
  for (; j < static_cast<int32_t>(slices.size()); ++j) {
    const BackdropSlice& slice = slices[static_cast<size_t>(j)];
    const float y = std::floor(dy + slice.position.y);
    sprite.atlas = slice.atlas;
    sprite.position = Vector(u, y);
    renderer.draw(sprite, depth);
    if (set.verticalAtlas != atlases::None && tileHeight > 0) {
      const float top = y + tileHeight;
      // Skips the rows wholly above the view. With top 300, rows 200 high and a view from 1000 to
      // 2080, skipped is 3, the first row starts at 900 and n is 6. If top lies below the view, n
      // is not positive and nothing is drawn.
      const float skipped = std::floor(std::max(static_cast<float>(view.y) - top, 0.0f) / tileHeight);
      const auto n = static_cast<int32_t>(std::ceil((static_cast<float>(view.y + view.height) - (skipped * tileHeight + top)) / tileHeight));
      sprite.atlas = set.verticalAtlas;
      for (int32_t l = 0; l < n; ++l) {
        sprite.position = Vector(u, skipped * tileHeight + top + static_cast<float>(l) * tileHeight);
        renderer.draw(sprite, depth);
      }
    }
    u += static_cast<float>(slice.textureWidth - BackdropSlice::Overlap);
    depth = static_cast<uint8_t>(depth + 1);
    if (u >= right) break;
  }
}

}  // namespace torvo

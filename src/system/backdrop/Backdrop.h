#pragma once

// The distant scenery behind the world: wide images ("slices") side by side with a 48-pixel
// overlap, moved against the camera by a parallax factor, optionally continued downward by a
// repeated image, and tinted by a colour map by the time of day. Scripts choose the slices through
// a source table's getSlices; on a change the old scenery fades out while the new one fades in.
// The BG-pass layer belongs to the object.

#include "base/math/Rect.h"
#include "base/math/Vector.h"
#include "base/time/Time.h"
#include "base/time/Timer.h"
#include "binding/Binding.h"
#include "system/layers/OwnedLayer.h"
#include "system/layers/WorldClock.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace torvo {

struct BackdropSlice {
  static constexpr int32_t Overlap = 48;

  BackdropSlice() = default;
  BackdropSlice(uint16_t atlas, Vector position, float width, int32_t textureWidth)
      : atlas(atlas), position(position), width(width), textureWidth(textureWidth) {}

  uint16_t atlas = 0xFFFF;
  Vector position;  // x orders the slices; y is the height offset
  float width = 0.0f;  // for scripts
  int32_t textureWidth = 0;
};

struct BackdropData {
  Vector scroll;  // parallax factors against the camera's distance from `start`
  std::vector<BackdropSlice> slices;
  uint16_t verticalAtlas = 0xFFFF;  // repeated below every slice; 0xFFFF none
  Vector start;
  uint8_t alpha = 255;
  uint16_t colorAtlas = 0xFFFF;
  int32_t cachedIndex = -1;  // the slice `start` was computed for
};

class Backdrop {
public:
  explicit Backdrop(uint16_t layer) : layer(layer) {}

  void initialize(std::shared_ptr<const WorldClock> clock);
  // Asks source:getSlices(area, value) for the new scenery and fades over `duration` ms. Without
  // slices (no function, a Lua error, an empty answer) the backdrop empties at once, logged.
  void transition(const TileRect& area, uint32_t value, uint16_t colorAtlas, const binding::Object& source, uint32_t duration);
  void hide(uint32_t duration);
  void update(FrameTime frameTime);
  void draw(Renderer& renderer, const PixelRect& view);
  // Queues one set's sprites from `depth` on.
  void drawSet(Renderer& renderer, BackdropData& set, const PixelRect& view, uint8_t depth);

  uint16_t layer = 0;
  BackdropData current;
  BackdropData previous;
  Timer fade;

private:
  std::shared_ptr<const WorldClock> clock_;
  OwnedLayer layer_;
};

}  // namespace torvo

#pragma once

// The sky behind the backdrop: a vertical gradient over the world's height, one stretched band per
// pair of neighbouring altitudes, coloured by the shader of "sky_box" from a colour map whose rows
// are the altitudes' colours and whose columns are the hours of the day. A change of colour map
// blends from the previous map to the new one on the game clock. The layer belongs to the object.

#include "base/time/Timer.h"
#include "system/layers/OwnedLayer.h"
#include "system/layers/WorldClock.h"
#include "system/render/Shapes.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace torvo {

struct SkyboxColor {
  int32_t index = 0;  // colour-map row
  int32_t altitude = 0;  // world y, pixels
};

class Skybox {
public:
  void initialize(std::shared_ptr<const WorldClock> clock, uint16_t layer);
  // A duration of 0 counts as 1 ms.
  void set(uint16_t colormap, uint32_t duration, std::vector<SkyboxColor> colors);
  void draw(Renderer& renderer, const PixelRect& view);

  Sprite sprite;
  std::vector<SkyboxColor> colors;
  GameTimer change;

private:
  std::shared_ptr<const WorldClock> clock_;
  OwnedLayer layer_;
};

}  // namespace torvo

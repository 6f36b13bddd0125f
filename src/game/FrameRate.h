#pragma once

// The frame-rate text shown while `showDebugInfo` is on: frames counted over one-second windows,
// drawn as "FPS: n" near the bottom-right corner by a UI layer of its own.

#include "system/render/Renderer.h"
#include "system/text/Text.h"

#include <cstdint>

namespace torvo {

class FrameRate {
public:
  // Adds the UI layer 300 that draws the text; the font is loaded (and waited for) here.
  explicit FrameRate(Renderer& renderer);
  ~FrameRate();

  // Once a frame, after the update: the layer follows `show`; while shown, the frame's
  // microseconds are sampled and the text is placed against the window's size.
  void update(float microseconds, bool show, PixelVector windowSize);

  uint32_t framesPerSecond() const { return framesPerSecond_; }
  const Text& text() const { return text_; }

private:
  Renderer& renderer_;
  Text text_;
  RenderLayerPtr layer_;
  float accumulator_ = 0;
  uint32_t frames_ = 0;
  uint32_t framesPerSecond_ = 0;
};

}  // namespace torvo

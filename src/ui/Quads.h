#pragma once

// Builders of the quad lists framed widgets draw their backgrounds with (Renderer::drawQuads): a
// nine-slice frame from ExpandData and a horizontal three-slice strip from SpanData. Quads are
// placed relative to the widget's top-left corner in scaled pixels and cut from one atlas region.
//
// Both builders lay the frame out in unscaled pixels and finish by scaling the destination of
// every quad in the list, so give each call an emptied list of its own.

#include "base/math/Rect.h"
#include "system/render/Shapes.h"
#include "ui/Layout.h"

#include <vector>

namespace torvo::ui {

// Background (when filled) first, then the corners, then the top, left, right and bottom edges,
// stretched or tiled. `scale` 0 means the current UI scale.
void appendNineSlice(std::vector<UIQuad>& quads, const ExpandData& data, const PixelRect& destination,
                     bool fillBackground, bool repeatSides, float scale = 0.0f);

// Left cap, the middle (when there is room) and right cap, at the current UI scale.
void appendThreeSlice(std::vector<UIQuad>& quads, const SpanData& data, const PixelRect& destination);

}  // namespace torvo::ui

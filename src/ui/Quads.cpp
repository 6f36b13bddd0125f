/*
 * Cuts a frame or strip into quads that pair a destination rectangle with a source rectangle of
 * the atlas. Each builder divides the destination by the scale, places the slices at their atlas
 * sizes in that unscaled space, and multiplies the finished list back at the end. Edges go through
 * one helper that stretches or tiles them.
 */
#include "ui/Quads.h"

#include "base/log/Log.h"
#include "ui/UIEnums.h"

#include <algorithm>

namespace torvo::ui {
namespace {

constexpr Color White{255, 255, 255, 255};

// Both conversions cut toward zero, so a round trip can lose pixels: 101 at scale 2 becomes 50 and
// returns as 100.
int32_t unscale(int32_t value, float scale) { return static_cast<int32_t>(static_cast<float>(value) / scale); }
int32_t rescale(int32_t value, float scale) { return static_cast<int32_t>(static_cast<float>(value) * scale); }

void add(std::vector<UIQuad>& quads, int32_t x, int32_t y, int32_t width, int32_t height, const PixelRect& source) {
  quads.push_back({PixelVector(x, y), PixelVector(width, height), source, White});
}

void rescaleAll(std::vector<UIQuad>& quads, float scale) {
  for (UIQuad& quad : quads) {
    // Only the destination is scaled; the source stays in atlas pixels.
    quad.position = {rescale(quad.position.x, scale), rescale(quad.position.y, scale)};
    quad.size = {rescale(quad.size.x, scale), rescale(quad.size.y, scale)};
  }
}

// One edge along its run: whole copies of the edge, then one copy cut to what is left. A tile
// length of 0 (possible from style data) cannot be tiled: the edge is stretched instead.
void addEdge(std::vector<UIQuad>& quads, const PixelRect& edge, int32_t x, int32_t y, int32_t run, bool horizontal,
             bool repeat) {
  // A frame no larger than its two corners leaves no run, and the edge is dropped.
  if (run <= 0) return;
  const int32_t tile = horizontal ? edge.width : edge.height;
  if (repeat && tile <= 0) {
    // One flag serves all edges for the life of the process, so the warning appears once and not
    // on every rebuild.
    static bool reported = false;
    if (!reported) {
      reported = true;
      LOG_WARN << "A tiled frame edge has no length; it is stretched instead";
    }
    repeat = false;
  }
  if (!repeat) {
    if (horizontal) add(quads, x, y, run, edge.height, edge);
    else add(quads, x, y, edge.width, run, edge);
    return;
  }
  // A run of 130 with a tile of 32 gives 4 whole copies covering 128, then a rest of 2 at offset
  // 128.
  const int32_t whole = run / tile;
  for (int32_t i = 0; i < whole; ++i) {
    if (horizontal) add(quads, x + i * tile, y, edge.width, edge.height, edge);
    else add(quads, x, y + i * tile, edge.width, edge.height, edge);
  }
  const int32_t rest = run % tile;
  if (rest == 0) return;
  const int32_t at = whole * tile;
  // The source is cut to the same length as the destination, so the last copy is cropped and not
  // squeezed.
  if (horizontal) add(quads, x + at, y, rest, edge.height, PixelRect(edge.x, edge.y, rest, edge.height));
  else add(quads, x, y + at, edge.width, rest, PixelRect(edge.x, edge.y, edge.width, rest));
}

}  // namespace

void appendNineSlice(std::vector<UIQuad>& quads, const ExpandData& data, const PixelRect& destination,
                     bool fillBackground, bool repeatSides, float scale) {
  // The result is a divisor below, so 0 cannot be used as a scale itself.
  const float s = scale != 0.0f ? scale : uiScale();
  const int32_t x = unscale(destination.x, s);
  const int32_t y = unscale(destination.y, s);
  const int32_t w = unscale(destination.width, s);
  const int32_t h = unscale(destination.height, s);
  if (w <= 0 || h <= 0) return;

  if (fillBackground) {
    const PixelVector inset = data.backgroundOffset;
    // The fill runs from the inset to where the right and bottom edges begin. It is added first so
    // that the frame pieces come after it in the list.
    add(quads, x + inset.x, y + inset.y, w - data.middleRight.width - inset.x, h - data.bottom.height - inset.y,
        data.background);
  }
  // The top corners set the columns and the left corners set the rows; the other corners are
  // placed on those lines. With a width of 150 and corners 10 wide, the middle is 130 and the
  // right column starts 140 from the left.
  const int32_t middleWidth = w - data.topLeft.width - data.topRight.width;
  const int32_t middleHeight = h - data.topLeft.height - data.bottomLeft.height;
  const int32_t inner = x + data.topLeft.width;
  const int32_t right = inner + middleWidth;
  const int32_t top = y + data.topLeft.height;
  const int32_t bottom = top + middleHeight;

  add(quads, x, y, data.topLeft.width, data.topLeft.height, data.topLeft);
  add(quads, right, y, data.topRight.width, data.topRight.height, data.topRight);
  add(quads, x, bottom, data.bottomLeft.width, data.bottomLeft.height, data.bottomLeft);
  add(quads, right, bottom, data.bottomRight.width, data.bottomRight.height, data.bottomRight);

  addEdge(quads, data.top, inner, y, middleWidth, true, repeatSides);
  addEdge(quads, data.middleLeft, x, top, middleHeight, false, repeatSides);
  addEdge(quads, data.middleRight, right, top, middleHeight, false, repeatSides);
  addEdge(quads, data.bottom, inner, bottom, middleWidth, true, repeatSides);

  rescaleAll(quads, s);
}

void appendThreeSlice(std::vector<UIQuad>& quads, const SpanData& data, const PixelRect& destination) {
  const float s = uiScale();
  const int32_t x = unscale(destination.x, s);
  const int32_t y = unscale(destination.y, s);
  const int32_t w = unscale(destination.width, s);
  const int32_t h = unscale(destination.height, s);
  // The left cap is served first, the right cap gets what remains and the middle the rest. Caps of
  // 20 in a width of 30 become 20 and 10 with no middle. A narrowed cap still uses its whole
  // source rectangle, and each slice takes the full destination height.
  const int32_t leftWidth = std::min(data.left.width, w);
  const int32_t rightWidth = std::max(std::min(data.right.width, w - leftWidth), 0);
  const int32_t middleWidth = std::max(w - leftWidth - rightWidth, 0);
  add(quads, x, y, leftWidth, h, data.left);
  if (middleWidth > 0) add(quads, x + leftWidth, y, middleWidth, h, data.middle);
  add(quads, x + leftWidth + middleWidth, y, rightWidth, h, data.right);
  rescaleAll(quads, s);
}

}  // namespace torvo::ui

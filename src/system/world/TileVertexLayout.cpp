/*
 * Describes the vertex format shared by tile buffers and turns a view edge into a range of chunks.
 */
#include "system/world/TileVertexLayout.h"

#include <algorithm>
#include <cmath>

namespace torvo {

const gpu::VertexLayout& tileVertexLayout() {
  static const gpu::VertexLayout layout = gpu::VertexLayout()
                                              .add(gpu::Attrib::Position, 3, gpu::AttribType::Float)
                                              .add(gpu::Attrib::TexCoord0, 2, gpu::AttribType::Float)
                                              .add(gpu::Attrib::Color0, 4, gpu::AttribType::Uint8, true);
  return layout;
}

// The extra chunk covers a view that starts inside one: with 256-pixel chunks, start 200 and
// extent 256 give {0, 2}. Clamping comes before the casts because converting an out-of-range float
// to an integer is undefined.
std::pair<int32_t, int32_t> chunkSpan(float start, float extent, float chunkPixels, int32_t chunks) {
  const float first = std::floor(start / chunkPixels);
  const int32_t from = std::isfinite(first) ? static_cast<int32_t>(std::clamp(first, 0.0f, static_cast<float>(chunks))) : 0;
  const float count = std::ceil(extent / chunkPixels) + 1.0f;
  const int32_t span = std::isfinite(count) ? static_cast<int32_t>(std::clamp(count, 0.0f, static_cast<float>(chunks))) : 0;
  return {from, std::min(from + span, chunks)};
}

}  // namespace torvo

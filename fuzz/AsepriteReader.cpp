// Arbitrary bytes against the sprite-file reader: nothing may read outside the data, allocate
// without bound, crash or trip a sanitizer; a damaged file gives an empty content.

#include "core/image/Aseprite.h"

#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const torvo::AsepriteContent content = torvo::aseprite::readContent(std::span(data, size), "fuzz.aseprite");
  // Touch what a builder would walk.
  size_t cels = 0;
  for (const auto& layer : content.layers) cels += layer.cels.size();
  return cels > content.layers.size() * content.frameCount ? 1 : 0;
}

#include "system/world/TileVertexLayout.h"

namespace torvo {

const gpu::VertexLayout& tileVertexLayout() {
  static const gpu::VertexLayout layout = gpu::VertexLayout()
                                              .add(gpu::Attrib::Position, 3, gpu::AttribType::Float)
                                              .add(gpu::Attrib::TexCoord0, 2, gpu::AttribType::Float)
                                              .add(gpu::Attrib::Color0, 4, gpu::AttribType::Uint8, true);
  return layout;
}

}  // namespace torvo

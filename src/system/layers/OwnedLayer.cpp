/*
 * Registers a layer with the renderer on construction and takes that same layer out again in
 * reset, which both move assignment and the destructor go through.
 */
#include "system/layers/OwnedLayer.h"

#include <algorithm>

namespace torvo {

OwnedLayer::OwnedLayer(uint16_t index, RenderPassTypes pass, RenderCallback callback) {
  if (Renderer* renderer = Renderer::instance(); renderer != nullptr) {
    layer_ = renderer->addLayer(index, pass, std::move(callback));
  }
}

OwnedLayer::OwnedLayer(uint16_t index, RenderPassTypes pass, RenderCallback callback, uint16_t region) {
  if (Renderer* renderer = Renderer::instance()) layer_ = renderer->addLayer(index, pass, std::move(callback), region);
}

OwnedLayer& OwnedLayer::operator=(OwnedLayer&& other) noexcept {
  if (this != &other) {
    // The old layer has to leave the renderer before layer_ is overwritten, as layer_ is what
    // reset finds it by.
    reset();
    layer_ = std::move(other.layer_);
  }
  return *this;
}

void OwnedLayer::reset() {
  if (!layer_) return;
  // The renderer may be walking a copy of its list this frame: the emptied callback is skipped.
  layer_->callback = nullptr;
  layer_->active = false;
  if (Renderer* renderer = Renderer::instance()) {
    std::erase_if(renderer->getPass(layer_->pass).layers, [this](const RenderLayerPtr& layer) { return layer == layer_; });
  }
  // Comes last, because the search above compares against layer_.
  layer_.reset();
}

}  // namespace torvo

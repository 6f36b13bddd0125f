#pragma once

// A render layer that belongs to one drawing object. The object's draw callback may point at the
// object itself; dropping the OwnedLayer (with the object, when Lua collects or destroys it) takes
// exactly that layer out of the renderer and empties its callback, so no frame can call into a
// dead object, and other layers of the same index stay.
//
//   layer_ = OwnedLayer(70, RenderPassTypes::Main, [this](Renderer& r, RenderLayer& l, const PixelRect& v) {...});

#include "system/render/Renderer.h"

namespace torvo {

class OwnedLayer {
public:
  OwnedLayer() = default;
  // Adds the layer to the running renderer; holds nothing when there is none.
  OwnedLayer(uint16_t index, RenderPassTypes pass, RenderCallback callback);
  // Drawing into the render target of the region (made when missing).
  OwnedLayer(uint16_t index, RenderPassTypes pass, RenderCallback callback, uint16_t region);
  OwnedLayer(OwnedLayer&& other) noexcept : layer_(std::move(other.layer_)) {}
  OwnedLayer& operator=(OwnedLayer&& other) noexcept;
  OwnedLayer(const OwnedLayer&) = delete;
  OwnedLayer& operator=(const OwnedLayer&) = delete;
  ~OwnedLayer() { reset(); }

  // Removes the layer now.
  void reset();
  explicit operator bool() const { return layer_ != nullptr; }
  RenderLayer* operator->() const { return layer_.get(); }
  const RenderLayerPtr& get() const { return layer_; }

  bool isActive() const { return layer_ && layer_->active; }
  void setActive(bool active) {
    if (layer_) layer_->active = active;
  }

private:
  RenderLayerPtr layer_;
};

}  // namespace torvo

/*
 * Counts shown frames until their summed time fills the sample window, then publishes the count
 * and starts again; a UI layer draws the text.
 */
#include "game/FrameRate.h"

#include "base/HashedString.h"
#include "core/resource/Resource.h"

#include <fmt/format.h>

namespace torvo {
namespace {

constexpr float SampleWindow = 1'000'000.0f;
constexpr uint16_t LayerIndex = 300;
// The game's own text font (the data folder ships DejaVu Sans with its licence).
constexpr const char* FontPath = "fonts/DejaVuSans.ttf";

}  // namespace

FrameRate::FrameRate(Renderer& renderer) : renderer_(renderer) {
  text_.handle = resource::loadByKey(resource::ResourceType::Font, HashString(FontPath));
  text_.color = Color(255, 255, 255, 255);
  text_.size = 14;
  // The callback keeps this object's address, so it must not move before the destructor removes
  // the layer.
  layer_ = renderer.addLayer(LayerIndex, RenderPassTypes::UI,
                             [this](Renderer& target, RenderLayer&, const PixelRect&) { target.draw(text_); });
  layer_->active = false;
}

FrameRate::~FrameRate() { renderer_.removeLayer(RenderPassTypes::UI, LayerIndex); }

void FrameRate::update(float microseconds, bool show, PixelVector windowSize) {
  layer_->active = show;
  // Hidden frames are not sampled; a part-filled window resumes later.
  if (!show) return;
  accumulator_ += microseconds;
  ++frames_;
  // At 16,667 microseconds a frame, the 60th reaches 1,000,020 and publishes 60.
  if (accumulator_ >= SampleWindow) {
    framesPerSecond_ = frames_;
    accumulator_ = 0;
    frames_ = 0;
  }
  text_.value = fmt::format("FPS: {}", framesPerSecond_);
  text_.position = PixelVector(windowSize.x - 70, windowSize.y - 20);
}

}  // namespace torvo

/*
 * Collects texts during the frame in lists keyed by sized font and draws them all into one view.
 * Both draw overloads resolve the font first and append a copy to texts_, while flushTexts sets up
 * the view and passes each non-empty list to the font cache. Flushing only reads the queue, it
 * does not empty it.
 */
#include "system/render/Renderer.h"

#include <cmath>

namespace torvo {

void Renderer::draw(const Text& text) {
  const font::FontHandle font = font::sizedFontOf(text);
  // A text whose face is not loaded is dropped, not held back: it shows only if it is drawn again
  // after loading.
  if (font == font::InvalidHandle) return;
  texts_[font].push_back(text);
}

void Renderer::draw(const Text& text, const PixelVector& offset, uint8_t depth) {
  const font::FontHandle font = font::sizedFontOf(text);
  if (font == font::InvalidHandle) return;
  std::vector<Text>& list = texts_[font];
  // UI layers queue many texts a frame: room for them up front.
  if (list.empty() && list.capacity() < 500) list.reserve(500);
  Text& copy = list.emplace_back(text);
  // Only the queued copy is shifted, so the caller can draw the same text again at another offset.
  copy.position = copy.position + offset;
  copy.depth = depth;
}

const std::vector<Text>& Renderer::queuedTexts(uint16_t font) const {
  static const std::vector<Text> none;
  auto it = texts_.find(font);
  return it != texts_.end() ? it->second : none;
}

void Renderer::flushTexts(const RenderLayer& layer, gpu::ViewId view) {
  bool any = false;
  for (const auto& [font, texts] : texts_) any = any || !texts.empty();
  // With nothing queued the view is not set up and its target is not recorded as drawn.
  if (!any || view >= gpu::MaxViews) return;
  setupTextView(layer, view);
  // The same fallback as in setupTextView, so the frame buffer recorded is the one the view is
  // bound to.
  drawnTargets_.insert(targets_[layer.target < targets_.size() ? layer.target : BackBufferSlot].frameBuffer.idx);
  for (const auto& [font, texts] : texts_) {
    if (!texts.empty()) font::submitTexts(font, texts, view);
  }
}

// Like the layer's world view, but unfloored bounds, depth 0 to 100 and submission order.
void Renderer::setupTextView(const RenderLayer& layer, gpu::ViewId view) {
  const RenderPass& pass = passes_[static_cast<size_t>(layer.pass)];
  const float eye[3] = {0.0f, 0.0f, -0.9f};
  const float at[3] = {0.0f, 0.0f, 0.0f};
  const float up[3] = {0.0f, 1.0f, 0.0f};
  float lookAt[16];
  gpu::lookAt(lookAt, eye, at, up);
  const Rect& camera = pass.camera;
  float projection[16];
  gpu::orthographic(projection, camera.x, camera.x + camera.width, camera.y + camera.height, camera.y, 0.0f, 100.0f,
                    0.0f, gpu::getCaps().homogeneousDepth);
  const RenderTarget& target = targets_[layer.target < targets_.size() ? layer.target : BackBufferSlot];
  gpu::setViewFrameBuffer(view, target.frameBuffer);
  gpu::setViewTransform(view, lookAt, projection);
  // The projection spans the unscaled camera: at scale 2 a 640 wide camera fills 1280 pixels,
  // which doubles the text's size on screen.
  gpu::setViewRect(view, 0, 0, static_cast<uint16_t>(pass.scale * camera.width),
                   static_cast<uint16_t>(pass.scale * camera.height));
  gpu::touch(view);
}

}  // namespace torvo

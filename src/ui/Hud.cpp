/*
 * Runs a window-sized view that keeps its widgets in a map by hashed name, beside the elements it
 * inherits from its base. Adding a widget stores it in that map and, if it has no parent yet,
 * makes it a child in the index; removing undoes both. Events visit the map, while scale changes
 * visit the element list.
 */
#include "ui/Hud.h"

#include "system/render/Renderer.h"

#include <vector>

namespace torvo {
namespace {
PixelVector windowSize() {
  const Renderer* renderer = Renderer::instance();
  return renderer != nullptr ? renderer->getSize() : PixelVector();
}
}  // namespace

// The window size is already in pixels: the UI scale does not apply to it.
Hud::Hud(const std::string& name, DialogPlacement placement) : View(name, placement, PixelVector()) {
  const PixelVector size = windowSize();
  area_.width = size.x;
  area_.height = size.y;
  unscaledSize_ = size;
}

bool Hud::handleEvent(PixelVector mouse, const SDL_Event& event) {
  // A widget's handler may remove widgets: walk a copy.
  std::vector<std::shared_ptr<View>> widgets;
  widgets.reserve(widgets_.size());
  for (const auto& [id, widget] : widgets_) widgets.push_back(widget);
  // Visibility is tested when a widget's turn comes, so an earlier handler can still hide a later
  // one. The first widget to return true ends the walk; the order is that of the hash map and must
  // not be relied on.
  for (const std::shared_ptr<View>& widget : widgets) {
    if (widget->isVisible() && widget->handleEvent(mouse, event)) return true;
  }
  return false;
}

void Hud::onScaleChanged(float scale) {
  // Children rescale before the HUD is fitted to them. The loop walks a copy, so a child may
  // change the list meanwhile.
  for (const ElementPtr& child : std::vector<ElementPtr>(elements_)) child->onScaleChanged(scale);
  resizeToElements(true);
}

void Hud::clear() {
  for (const auto& [id, widget] : widgets_) widget->clear();
}

void Hud::addWidget(const binding::Object& model, const std::shared_ptr<View>& view) {
  if (!view) return;
  widgets_.insert_or_assign(view->getId(), view);
  view->setLuaTable(model);
  // A view that already has a parent keeps it, along with its layer.
  if (view->getParent()) return;
  elementIndex_.insert_or_assign(view->getId(), view);
  // Needs the HUD to be owned by a shared pointer already. The refresh comes last because style
  // selectors look names up along the parent chain.
  view->setParent(shared_from_this());
  view->setLayer(static_cast<uint16_t>(getLayer() + 1));
  view->refreshAttributes();
}

std::shared_ptr<View> Hud::getWidget(const std::string& name) const {
  const auto found = widgets_.find(HashString(name));
  return found != widgets_.end() ? found->second : nullptr;
}

bool Hud::hasWidget(const std::string& name) const { return widgets_.contains(HashString(name)); }

void Hud::removeWidget(const std::string& name) {
  const auto found = widgets_.find(HashString(name));
  if (found == widgets_.end()) return;
  // Keeps the widget alive past the erase, which invalidates the iterator.
  const std::shared_ptr<View> widget = found->second;
  widgets_.erase(found);
  remove(widget);
}

}  // namespace torvo

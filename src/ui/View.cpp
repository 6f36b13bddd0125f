/*
 * Runs one screen by placing the script's model table beside the work of the base group. An update
 * calls the script first and the element tree second, so the tree's update sees what the script
 * has just changed. Events go the other way: elements come first, then the script, and a button
 * press inside the view is consumed at the end. Drawing walks the tree twice, with the overlay
 * pass second.
 */
#include "ui/View.h"

#include "scripting/SdlEvents.h"
#include "scripting/Sol.h"
#include "ui/Model.h"
#include "ui/Stylesheet.h"

#include <SDL2/SDL_events.h>

namespace torvo {
namespace {

// The model table's method `name`, when it has one.
binding::ProtectedFunction method(const binding::Object& table, const char* name) {
  // A missing table, or a field that is not a function, gives an empty function, which the callers
  // hand to callLua unchecked.
  if (!table.valid()) return {};
  const binding::Object field = detail::fieldOf(table, name);
  return field.type() == LUA_TFUNCTION ? binding::ProtectedFunction(field) : binding::ProtectedFunction();
}

void drawPass(Renderer& renderer, const std::shared_ptr<Element>& root, bool overlay) {
  DrawQueue queue;
  queue.push_back({root, PixelVector(), 0});
  ui::drawQueued(renderer, queue, overlay);
}

}  // namespace

View::View(const std::string& name, DialogPlacement placement, PixelVector size)
    : ElementGroup(name, size, Padding()), name_(name), placement_(placement) {
  stylesheet_ = std::make_shared<Stylesheet>();
}

HashedString View::typeName() {
  static const HashedString name = HashString("view");
  return name;
}

std::shared_ptr<View> View::getView() { return std::static_pointer_cast<View>(shared_from_this()); }

void View::update(PixelVector mouse, const FrameTime& time) {
  callLua("Failed to update UI View", method(luaTable_, "update"), luaTable_, time);
  // A changed tree can move under a pointer that stands still, with no motion event to refresh
  // hover. The flag waits until the view has keyboard focus.
  if (hoverRetest_ && focus_ == FocusTypes::KeyboardFocus) {
    ElementGroup::updateHover(mouse);
    hoverRetest_ = false;
  }
  ElementGroup::update(mouse, time);
}

void View::updateFixed(const FrameTime& time) {
  callLua("Failed to update UI View", method(luaTable_, "updateFixed"), luaTable_, time);
}

void View::handleScaleChange() { callLua("Failed to handle scale change", method(luaTable_, "handleScaleChange"), luaTable_); }

bool View::handleEvent(PixelVector mouse, const SDL_Event& event) {
  // Keep the view alive while scripts run: a handler may drop it from the manager.
  const std::shared_ptr<Element> self = shared_from_this();
  if (event.type == SDL_MOUSEMOTION) {
    ElementGroup::updateHover(mouse);
  } else if (ElementGroup::handleEvent(mouse, event)) {
    return true;
  }
  if (luaTable_.valid() &&
      handleEventInLua(luaTable_, Vector(static_cast<float>(mouse.x), static_cast<float>(mouse.y)), event)) {
    return true;
  }
  if (event.type == SDL_MOUSEBUTTONDOWN && event.button.state == SDL_PRESSED) return containsPoint(mouse);
  return false;
}

void View::saveToModel(const binding::Object& model) {
  ElementGroup::saveToModel(model);
  ui::setModelField(model, "position", getPosition());
}

void View::loadFromModel(const binding::Object& model) {
  ElementGroup::loadFromModel(model);
  const binding::Object position = ui::modelField(model, "position");
  // A missing position, or one of another type, leaves the view where it is.
  if (position.type() == LUA_TUSERDATA && position.is<PixelVector>()) setPosition(position.as<PixelVector>());
}

void View::render(Renderer& renderer, RenderLayer&) {
  // Both sides must be zero: a view 0 wide and 50 high is still drawn.
  if (area_.width == 0 && area_.height == 0) return;
  const std::shared_ptr<Element> self = shared_from_this();
  drawPass(renderer, self, false);
  drawPass(renderer, self, true);
}

}  // namespace torvo

/*
 * Implements the default behaviour of a UI node: state bits, events, geometry, styled attributes
 * and the links to its parent. State changes pass through setState, which re-evaluates the
 * attributes of a visible element; the callers then fire the matching events with the element's
 * Lua object. Questions that need the surroundings, such as the absolute position or the view,
 * climb the weak parent links until an override answers or no parent is left.
 */
#include "ui/Element.h"

#include "base/LuaState.h"
#include "system/render/Renderer.h"
#include "ui/Model.h"

#include <cmath>

namespace torvo {

Element::Element(const std::string& name) : id_(HashString(name)) {}

Element::Element(const std::string& name, PixelVector size)
    : id_(HashString(name)), area_(0, 0, ui::scaled(size.x), ui::scaled(size.y)), unscaledSize_(size) {}

HashedString Element::typeName() {
  static const HashedString name = HashString("element");
  return name;
}

binding::Object Element::getLuaObject() {
  lua_State* L = luaState();
  // The push leaves the value on top of the stack, the object is taken from there, and the pop
  // restores the stack height. shared_from_this throws if no shared_ptr owns the element, so this
  // cannot be called from a constructor.
  binding::detail::pushArgument<std::shared_ptr<Element>>(L, shared_from_this());
  binding::Object object(L, -1);
  lua_pop(L, 1);
  return object;
}

void Element::fire(UiEvent& event) {
  if (event.empty()) return;
  event.invoke(getLuaObject());
}

void Element::update(PixelVector, const FrameTime&) {}

bool Element::handleEvent(PixelVector, const SDL_Event&) { return false; }

void Element::setId(const std::string& name) { id_ = HashString(name); }

void Element::refreshAttributes() {
  // Both refreshes run before the test; joined directly by ||, the second would be skipped
  // whenever the first reports a change.
  const bool cursorChanged = cursorOffset.refresh();
  const bool grabbedChanged = grabbedOffset.refresh();
  if (cursorChanged || grabbedChanged) markChanged();
}

void Element::applyStyles() {
  resolveAttribute(HashString("cursorOffset"), cursorOffset);
  resolveAttribute(HashString("grabbedOffset"), grabbedOffset);
}

// The class goes into the model exactly (a 64-bit hash does not fit a Lua number), the state as a
// number.
void Element::saveToModel(const binding::Object& model) {
  ui::setModelWide(model, "class", classHash_);
  ui::setModelField(model, "state", static_cast<double>(state_));
}

void Element::loadFromModel(const binding::Object& model) {
  if (!ui::isModel(model)) return;
  if (std::optional<uint64_t> hash = ui::modelWide(model, "class")) classHash_ = *hash;
  // Starts from the current state, so a missing or non-numeric field makes the setState below do
  // nothing.
  uint8_t state = state_;
  const binding::Object field = ui::modelField(model, "state");
  if (field.type() == LUA_TNUMBER) {
    const double number = field.as<double>();
    // Only whole numbers are states; anything else clears every bit.
    state = std::trunc(number) == number ? static_cast<uint8_t>(binding::detail::toInteger(number)) : 0;
  }
  setState(state);
}

void Element::setClass(const std::string& name) { setClass(hash_str(name)); }

void Element::setClass(uint64_t hash) {
  if (hash == classHash_) return;
  classHash_ = hash;
  refreshAttributes();
  markChanged();
}

void Element::setState(uint8_t state) {
  if (state == state_) return;
  state_ = state;
  // The new bits are stored before this test. Showing an element therefore refreshes it and
  // catches up on states that changed while it was hidden, whereas hiding it skips the refresh.
  if (isVisible()) refreshAttributes();
}

// The early returns keep a repeated call silent, with no event and no change mark. They also
// settle the current value of the bit, so the XOR can only flip it the intended way; the highlight
// and enable methods rely on the same pattern.
void Element::setVisible(bool visible) {
  if (visible) {
    if (!isHidden()) return;
    setState(state_ ^ ElementState::Visible);
    fire(onShow);
  } else {
    if (!isVisible()) return;
    // Comes before the Visible bit is cleared, so the highlight is dropped while attributes still
    // refresh, and onMouseLeave fires ahead of onHide.
    unhighlight();
    setState(state_ ^ ElementState::Visible);
    fire(onHide);
  }
  markChanged();
}

void Element::unhighlight() {
  if (!isHighlighted()) return;
  setState(state_ ^ ElementState::Highlighted);
  fire(onMouseLeave);
}

void Element::highlight() {
  if (isHighlighted()) return;
  setState(state_ ^ ElementState::Highlighted);
  fire(onMouseEnter);
}

void Element::enable() {
  if (!isDisabled()) return;
  setState(state_ ^ ElementState::Disabled);
  markChanged();
}

void Element::disable() {
  if (isDisabled()) return;
  setState(state_ ^ ElementState::Disabled);
  markChanged();
}

void Element::draw(Renderer&, DrawQueue&, PixelVector, uint8_t) {}

void Element::drawOverlay(Renderer&, DrawQueue&, PixelVector, uint8_t) {}

void Element::debugDraw(Renderer& renderer, PixelVector origin) {
  RectangleShape outline;
  outline.area = Rect(static_cast<float>(origin.x + area_.x), static_cast<float>(origin.y + area_.y),
                      static_cast<float>(area_.width), static_cast<float>(area_.height));
  outline.color = Color(255, 255, 0, 128);
  renderer.draw(outline);
}

// Computes from the unscaled size, not the current area, so rounding does not build up over
// several changes. The cast truncates: 25 at scale 1.5 gives 37. A side whose unscaled size is 0
// is left alone.
void Element::onScaleChanged(float scale) {
  if (unscaledSize_.x != 0) area_.width = static_cast<int32_t>(static_cast<float>(unscaledSize_.x) * scale);
  if (unscaledSize_.y != 0) area_.height = static_cast<int32_t>(static_cast<float>(unscaledSize_.y) * scale);
}

void Element::setPosition(int32_t x, int32_t y) {
  area_.x = x;
  area_.y = y;
}

// The parent is told only after the new size is stored, so it can read it. An unchanged size
// returns early, which also ends the exchange when a parent answers by setting the same size
// again.
void Element::resize(int32_t width, int32_t height) {
  if (width == 0) width = area_.width;
  if (height == 0) height = area_.height;
  if (width == area_.width && height == area_.height) return;
  area_.width = width;
  area_.height = height;
  if (std::shared_ptr<Element> parent = getParent()) parent->onChildResized(shared_from_this());
}

// Adds up the positions along the parent chain: an element at (5, 5) in a root at (10, 20) gives
// (15, 25).
PixelVector Element::getAbsolutePosition() const {
  PixelVector position = getPosition();
  if (std::shared_ptr<Element> parent = getParent()) position = position + parent->getAbsolutePosition();
  return position;
}

PixelRect Element::getViewArea() const {
  if (std::shared_ptr<Element> parent = getParent()) return parent->getViewArea();
  return area_;
}

// Relative to the element's own corner, as area_.x and area_.y are not added. With no offset and a
// height of 40 the point is (4, 20).
PixelVector Element::getCursorPoint(PixelVector) { return {cursorOffset.get().x + 4, area_.height / 2 + cursorOffset.get().y}; }

PixelVector Element::getGrabbedPoint() { return {area_.width / 2 + grabbedOffset.get().x, grabbedOffset.get().y - 6}; }

// Acts only when the mouse crosses the edge, so a resting mouse does not repeat the events. An
// element that is hidden contains no point.
void Element::updateHover(PixelVector mouse) {
  if (containsPoint(mouse)) {
    if (!isHighlighted()) hoverEnter(mouse);
  } else if (isHighlighted()) {
    hoverLeave(mouse);
  }
}

bool Element::containsPoint(PixelVector mouse) const {
  // The far edges are excluded: x 10 with width 20 covers 10 to 29, so neighbours that touch never
  // both claim a pixel.
  return isVisible() && mouse.x >= area_.x && mouse.x < area_.x + area_.width && mouse.y >= area_.y &&
         mouse.y < area_.y + area_.height;
}

void Element::hoverEnter(PixelVector) {
  highlight();
  fire(onShowTooltip);
}

void Element::hoverLeave(PixelVector) {
  unhighlight();
  fire(onHideTooltip);
}

void Element::activate(PixelVector) { fire(onActivate); }

void Element::secondaryActivate(PixelVector) { fire(onSecondaryActivate); }

void Element::confirm(PixelVector) { fire(onConfirm.empty() ? onActivate : onConfirm); }

void Element::action1(PixelVector) { fire(onAction1); }

void Element::action2(PixelVector) { fire(onAction2); }

// Shares the Highlighted bit with hovering, so onMouseEnter also fires here unless the element was
// highlighted already.
void Element::select(PixelVector) {
  highlight();
  fire(onSelect);
  fire(onShowTooltip);
}

void Element::deselect(PixelVector) {
  unhighlight();
  fire(onDeselect);
  fire(onHideTooltip);
}

std::shared_ptr<View> Element::getView() {
  if (std::shared_ptr<Element> parent = getParent()) return parent->getView();
  return nullptr;
}

void Element::markChanged() {
  if (std::shared_ptr<Element> parent = getParent()) parent->markChanged();
}

}  // namespace torvo

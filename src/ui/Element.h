#pragma once

// The node of the UI tree. Views, containers and widgets derive from it; it carries the id and
// class, the state bits and the events they fire, the area in the parent's coordinates (scaled
// pixels), the draw layer, the placement a container remembers, and the weak link to the parent.
//
// Elements are always owned by std::shared_ptr: containers hold their children strongly, a child
// holds its parent weakly, and events, the cascade and Lua take shared pointers from the element.

#include "base/Event.h"
#include "base/HashedString.h"
#include "base/math/Rect.h"
#include "base/math/Vector.h"
#include "base/time/Time.h"
#include "binding/Binding.h"
#include "ui/DrawQueue.h"
#include "ui/ElementAttribute.h"
#include "ui/Layout.h"
#include "ui/UIEnums.h"

#include <cstdint>
#include <memory>
#include <string>

union SDL_Event;

namespace torvo {

class Renderer;
class Stylesheet;
class View;

using UiEvent = Event<binding::Object>;

class Element : public std::enable_shared_from_this<Element> {
public:
  Element() = default;
  explicit Element(const std::string& name);
  Element(const std::string& name, PixelVector size);
  virtual ~Element() = default;
  Element(const Element&) = delete;
  Element& operator=(const Element&) = delete;

  static HashedString typeName();
  virtual HashedString getTypeName() const { return typeName(); }
  // The element as a Lua value of its most-derived usertype (sharing ownership).
  virtual binding::Object getLuaObject();

  virtual void update(PixelVector mouse, const FrameTime& time);
  virtual bool handleEvent(PixelVector mouse, const SDL_Event& event);

  HashedString getId() const { return id_; }
  void setId(const std::string& name);

  // Re-evaluates the styled attributes against the current states; widgets add theirs.
  virtual void refreshAttributes();
  // Resolves the styled attributes from the stylesheet (the element must have one).
  virtual void applyStyles();
  virtual void saveToModel(const binding::Object& model);
  virtual void loadFromModel(const binding::Object& model);
  virtual bool isStyled() const { return styled_; }

  // The low 32 bits of the class hash: what selectors compare.
  uint32_t getClass() const { return static_cast<uint32_t>(classHash_); }
  uint64_t getClassHash() const { return classHash_; }
  void setClass(const std::string& name);
  void setClass(uint64_t hash);
  void clearClass() { setClass(uint64_t{0}); }

  void setState(uint8_t state);
  uint8_t getState() const { return state_; }
  bool isVisible() const { return (state_ & ElementState::Visible) != 0; }
  bool isHighlighted() const { return (state_ & ElementState::Highlighted) != 0; }
  bool isDisabled() const { return (state_ & ElementState::Disabled) != 0; }
  bool isEnabled() const { return !isDisabled(); }
  bool isHidden() const { return !isVisible(); }

  virtual void setVisible(bool visible);
  virtual void show() { setVisible(true); }
  virtual void hide() { setVisible(false); }
  virtual void parentShown() {}
  virtual void parentHidden() {}
  virtual void unhighlight();
  virtual void highlight();
  void setEnable(bool enabled) { enabled ? enable() : disable(); }
  virtual void enable();
  virtual void disable();

  virtual void setLayer(uint16_t layer) { layer_ = layer; }
  uint16_t getLayer() const { return static_cast<uint16_t>(layerOffset + layer_ + layoutBump); }

  // Two passes: widgets draw in the first, overlays (text over frames) in the second.
  virtual void draw(Renderer& renderer, DrawQueue& queue, PixelVector origin, uint8_t layer);
  virtual void drawOverlay(Renderer& renderer, DrawQueue& queue, PixelVector origin, uint8_t layer);
  // The element's outline, translucent yellow.
  virtual void debugDraw(Renderer& renderer, PixelVector origin);

  virtual void onScaleChanged(float scale);
  virtual void onTextScaleChanged(float) {}

  const PixelRect& getArea() const { return area_; }
  PixelVector getPosition() const { return {area_.x, area_.y}; }
  PixelVector getSize() const { return {area_.width, area_.height}; }
  PixelVector getUnscaledSize() const { return unscaledSize_; }
  // Dialogs clamp to the window and dialogues keep a world anchor instead.
  virtual void setPosition(int32_t x, int32_t y);
  void setPosition(PixelVector position) { setPosition(position.x, position.y); }
  void move(int32_t dx, int32_t dy) { setPosition(area_.x + dx, area_.y + dy); }
  void move(PixelVector delta) { move(delta.x, delta.y); }
  // 0 keeps a side; a change tells the parent.
  virtual void resize(int32_t width, int32_t height);
  void resize(PixelVector size) { resize(size.x, size.y); }
  virtual void resizeToElements(bool) {}
  virtual void onChildResized(const std::shared_ptr<Element>&) {}

  virtual PixelVector getAbsolutePosition(PixelVector) { return getAbsolutePosition(); }
  PixelVector getAbsolutePosition() const;
  virtual PixelRect getViewArea() const;
  virtual PixelVector getItemOrigin() const { return itemOrigin_; }
  virtual void setItemOrigin(PixelVector origin) { itemOrigin_ = origin; }
  virtual uint64_t getItemCount() const { return 0; }
  virtual bool hasItems() const { return false; }
  virtual PixelVector getCursorPoint(PixelVector item);
  virtual PixelVector getGrabbedPoint();

  virtual void updateHover(PixelVector mouse);
  virtual bool containsPoint(PixelVector mouse) const;
  virtual void hoverEnter(PixelVector mouse);
  virtual void hoverLeave(PixelVector mouse);
  virtual void activate(PixelVector position);
  virtual void secondaryActivate(PixelVector position);
  virtual void confirm(PixelVector position);
  virtual void action1(PixelVector position);
  virtual void action2(PixelVector position);
  virtual void select(PixelVector item);
  virtual void deselect(PixelVector item);

  virtual std::shared_ptr<View> getView();
  // Something visible changed: climbs to the view, which redraws and tests hover again.
  virtual void markChanged();

  std::shared_ptr<Element> getParent() const { return parent_.lock(); }
  void setParent(const std::shared_ptr<Element>& parent) { parent_ = parent; }
  const std::shared_ptr<Stylesheet>& getStylesheet() const { return stylesheet_; }
  void setStylesheet(std::shared_ptr<Stylesheet> stylesheet) { stylesheet_ = std::move(stylesheet); }

  // Resolves one attribute from the element's stylesheet; true (also ORed into the styled flag)
  // when a candidate depends on an ancestor.
  template <class T>
  bool resolveAttribute(HashedString name, ElementAttribute<T>& attribute);

  friend bool operator==(const Element& a, const Element& b) { return a.id_.hash == b.id_.hash; }

  UiEvent onShow;
  UiEvent onHide;
  UiEvent onMouseEnter;
  UiEvent onMouseLeave;
  UiEvent onActivate;
  UiEvent onSecondaryActivate;
  UiEvent onConfirm;
  UiEvent onAction1;
  UiEvent onAction2;
  UiEvent onSelect;
  UiEvent onDeselect;
  UiEvent onShowTooltip;
  UiEvent onHideTooltip;

  bool floating = false;  // left out when the container sizes itself to its children
  uint8_t layerOffset = 0;
  uint16_t layoutBump = 0;  // layers the container's layout adds to avoid overlapping a sibling

  // Placement remembered by the container for relayout.
  bool layoutPending = false;
  Alignment alignment = Alignment::None;
  std::shared_ptr<Element> relativeTo;
  Padding offset;
  ContainerAlignment containerAlignment = ContainerAlignment::ContainerNone;

  ElementAttribute<PixelVector> cursorOffset;
  ElementAttribute<PixelVector> grabbedOffset;

protected:
  // Fires an event with the element's Lua object; nothing to do without listeners.
  void fire(UiEvent& event);
  void setStyled(bool styled) { styled_ = styled_ || styled; }

  HashedString id_;
  uint64_t classHash_ = 0;
  uint8_t state_ = ElementState::Visible;
  std::shared_ptr<Stylesheet> stylesheet_;
  std::weak_ptr<Element> parent_;
  PixelRect area_;
  PixelVector unscaledSize_;
  PixelVector itemOrigin_;
  uint16_t layer_ = 0;
  bool styled_ = false;
};

}  // namespace torvo

#include "ui/Stylesheet.h"

template <class T>
bool torvo::Element::resolveAttribute(HashedString name, ElementAttribute<T>& attribute) {
  if (!stylesheet_) return false;
  const bool dependent = stylesheet_->resolve(shared_from_this(), name, attribute);
  setStyled(dependent);
  return dependent;
}

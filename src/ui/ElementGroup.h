#pragma once

// The container element. It owns its children (the order of `elements` is the update, hit-test,
// event, draw and layout order), indexes them by id, places each one by an Alignment inside itself
// or beside another element, and passes updates, hover tests, events, draw requests and state
// changes down the tree.
//
//   auto column = std::make_shared<ElementGroup>("column", PixelVector(), Padding(4));
//   column->addRelative(title, Alignment::TopLeft, Padding(), Alignment::Bottom);
//   column->addRelative(body, Alignment::TopLeft, Padding(), Alignment::Bottom);  // below the title
//
// Walks that can reach scripts (events, updates, hover) run over a copy of the child list, so a
// listener may add or remove children while the walk goes on.

#include "ui/Element.h"

#include <absl/container/flat_hash_map.h>

#include <memory>
#include <string>
#include <vector>

namespace torvo {

class ElementGroup : public Element {
public:
  using ElementPtr = std::shared_ptr<Element>;

  explicit ElementGroup(const std::string& name) : ElementGroup(name, PixelVector()) {}
  ElementGroup(const std::string& name, PixelVector size) : ElementGroup(name, size, Padding()) {}
  ElementGroup(const std::string& name, PixelVector size, const Padding& padding);

  static HashedString typeName();
  HashedString getTypeName() const override { return typeName(); }

  // Registers a child (index, parent link, stylesheet, styling) without placing it. An element
  // that a live group still holds is left alone.
  ElementPtr associate(const ElementPtr& child);
  // Associates and appends the child; an element that another group holds is refused (logged).
  ElementPtr add(const ElementPtr& child);
  ElementPtr add(const ElementPtr& child, Alignment alignment, const Padding& offset = {});
  ElementPtr add(const ElementPtr& child, Alignment alignment, const ElementPtr& target, const Padding& offset = {},
                 ContainerAlignment containerAlignment = ContainerAlignment::ContainerNone);
  // Beside the previously added child (by `relativeAlignment` when given), or inside the group
  // for the first one.
  ElementPtr addRelative(const ElementPtr& child, Alignment alignment, const Padding& offset = {},
                         Alignment relativeAlignment = Alignment::None,
                         ContainerAlignment containerAlignment = ContainerAlignment::ContainerNone);
  // One placement, not remembered.
  void layoutRelative(const ElementPtr& child, Alignment alignment, const ElementPtr& target, const Padding& offset = {},
                      ContainerAlignment containerAlignment = ContainerAlignment::ContainerNone);
  void layoutInContainer(const ElementPtr& child, Alignment alignment, const Padding& offset = {});
  // Places every child again from what it remembers.
  virtual void relayout();

  // The number of index entries erased (0 or 1).
  virtual size_t remove(const ElementPtr& child);
  virtual void clear();
  bool hasElement(const std::string& id) const;
  // The child with the id, or the group itself when there is none.
  ElementPtr getElement(HashedString id);
  bool holds(const Element& child) const;
  const std::vector<ElementPtr>& getElements() const { return elements_; }

  const Padding& getPadding() const { return padding_; }
  void setPadding(const Padding& padding) { padding_ = padding; }
  // Unscaled; 0 clears that side so that resizeToElements fits it again.
  void resizeInitial(int32_t width, int32_t height);
  const PixelVector& getInitialSize() const { return initialSize_; }
  void setTransparency(bool transparent) { transparency_ = transparent; }
  virtual void onChildAdded(const ElementPtr&) {}

  void update(PixelVector mouse, const FrameTime& time) override;
  bool handleEvent(PixelVector mouse, const SDL_Event& event) override;
  void refreshAttributes() override;
  void saveToModel(const binding::Object& model) override;
  void loadFromModel(const binding::Object& model) override;
  bool isStyled() const override { return true; }
  void show() override;
  void hide() override;
  void parentShown() override;
  void parentHidden() override;
  void unhighlight() override;
  void setLayer(uint16_t layer) override;
  void draw(Renderer& renderer, DrawQueue& queue, PixelVector origin, uint8_t layer) override;
  void drawOverlay(Renderer& renderer, DrawQueue& queue, PixelVector origin, uint8_t layer) override;
  void debugDraw(Renderer& renderer, PixelVector origin) override;
  void onScaleChanged(float scale) override;
  void onTextScaleChanged(float scale) override;
  void resize(int32_t width, int32_t height) override;
  using Element::resize;
  void resizeToElements(bool recurse) override;
  void onChildResized(const ElementPtr& child) override;
  void updateHover(PixelVector mouse) override;
  bool containsPoint(PixelVector point) const override;

protected:
  void queueChildren(DrawQueue& queue, PixelVector origin) const;
  void layoutChild(const ElementPtr& child);
  void bump(Element& child) const;
  PixelVector local(PixelVector mouse) const { return mouse - getPosition(); }

  absl::flat_hash_map<HashedString, ElementPtr> elementIndex_;
  std::vector<ElementPtr> elements_;
  ElementPtr lastAdded_;
  Padding padding_;
  PixelVector initialSize_;
  bool transparency_ = false;
};

}  // namespace torvo

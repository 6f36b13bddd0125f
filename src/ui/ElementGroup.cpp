/*
 * Keeps the membership of a container in the UI tree and passes calls on to the children.
 * associate enters a child in the id index, and add also appends it to elements_, the list that
 * updates, events, model values, visibility and drawing walk over. Mouse positions are made local
 * to the group on the way down, while draw origins become absolute. A group has to be owned by a
 * shared_ptr before it takes a child, since the parent link comes from shared_from_this.
 */
#include "ui/ElementGroup.h"

#include "base/log/Log.h"
#include "ui/Model.h"

#include <SDL2/SDL_events.h>

#include <algorithm>

namespace torvo {

// The size goes to Element unscaled, while initialSize_ keeps it in scaled pixels. A side given as
// 0 stays open, and resizeToElements fits it to the children.
ElementGroup::ElementGroup(const std::string& name, PixelVector size, const Padding& padding)
    : Element(name, size), padding_(padding), initialSize_(ui::scaled(size.x), ui::scaled(size.y)) {}

HashedString ElementGroup::typeName() {
  static const HashedString name = HashString("elementgroup");
  return name;
}

// Looks in elements_ first and then in the index, because a child that was only associated is
// found in the index alone. The final pointer comparison matters: another element may sit under
// the same id.
bool ElementGroup::holds(const Element& child) const {
  if (std::any_of(elements_.begin(), elements_.end(), [&](const ElementPtr& e) { return e.get() == &child; })) return true;
  const auto indexed = elementIndex_.find(child.getId());
  return indexed != elementIndex_.end() && indexed->second.get() == &child;
}

namespace {
// The live group that holds the element, or null (a removed child keeps its parent link but is
// free to join a group again).
ElementGroup* holder(const Element& child) {
  const std::shared_ptr<Element> parent = child.getParent();
  auto* group = dynamic_cast<ElementGroup*>(parent.get());
  return group != nullptr && group->holds(child) ? group : nullptr;
}
}  // namespace

ElementGroup::ElementPtr ElementGroup::associate(const ElementPtr& child) {
  if (!child || holder(*child) != nullptr) return child;
  // A second child with the same id takes over the index entry; the first stays in elements_ and
  // is still updated and drawn.
  elementIndex_.insert_or_assign(child->getId(), child);
  child->setParent(shared_from_this());
  child->setStylesheet(stylesheet_);
  child->applyStyles();
  child->refreshAttributes();
  return child;
}

ElementGroup::ElementPtr ElementGroup::add(const ElementPtr& child) {
  if (!child) return child;
  if (ElementGroup* other = holder(*child); other != nullptr && other != this) {
    LOG_WARN << "Element \"" << (child->getId().text ? child->getId().text : "") << "\" already belongs to \""
             << (other->getId().text ? other->getId().text : "") << "\"; remove it there first";
    return child;
  }
  associate(child);
  // Settles the child's size before anything places it, since the layout methods read its width
  // and height.
  child->resizeToElements(false);
  // Added twice to the same group, an element is still held, drawn and hit once.
  if (std::find(elements_.begin(), elements_.end(), child) == elements_.end()) elements_.push_back(child);
  lastAdded_ = child;
  onChildAdded(child);
  markChanged();
  return child;
}

ElementGroup::ElementPtr ElementGroup::add(const ElementPtr& child, Alignment alignment, const Padding& offset) {
  add(child);
  // A refused child is still held by the other group, so its alignment and offset there must stay
  // as they are.
  if (!child || !holds(*child)) return child;
  child->alignment = alignment;
  child->offset = offset;
  layoutInContainer(child, alignment, offset);
  return child;
}

ElementGroup::ElementPtr ElementGroup::add(const ElementPtr& child, Alignment alignment, const ElementPtr& target,
                                           const Padding& offset, ContainerAlignment containerAlignment) {
  if (!child || (holder(*child) != nullptr && holder(*child) != this)) return add(child);
  // relayout later places the child from these fields. They are set ahead of add, so onChildAdded
  // already sees them.
  child->relativeTo = target;
  child->alignment = alignment;
  child->offset = offset;
  child->containerAlignment = containerAlignment;
  add(child);
  if (target) layoutRelative(child, alignment, target, offset, containerAlignment);
  return child;
}

ElementGroup::ElementPtr ElementGroup::addRelative(const ElementPtr& child, Alignment alignment, const Padding& offset,
                                                   Alignment relativeAlignment, ContainerAlignment containerAlignment) {
  if (!lastAdded_) return add(child, alignment);
  // The copy is needed because add takes the target by reference and sets lastAdded_ to the new
  // child before it places it. Passing lastAdded_ itself would leave the child being placed beside
  // itself.
  const ElementPtr target = lastAdded_;
  return add(child, relativeAlignment != Alignment::None ? relativeAlignment : alignment, target, offset,
             containerAlignment);
}

size_t ElementGroup::remove(const ElementPtr& child) {
  if (!child) return 0;
  const auto found = std::find(elements_.begin(), elements_.end(), child);
  if (found != elements_.end()) {
    elements_.erase(found);
    markChanged();
  }
  return elementIndex_.erase(child->getId());
}

void ElementGroup::clear() {
  lastAdded_.reset();
  elementIndex_.clear();
  elements_.clear();
  markChanged();
}

bool ElementGroup::hasElement(const std::string& id) const { return elementIndex_.contains(HashString(id)); }

ElementGroup::ElementPtr ElementGroup::getElement(HashedString id) {
  const auto found = elementIndex_.find(id);
  return found != elementIndex_.end() ? found->second : shared_from_this();
}

void ElementGroup::update(PixelVector mouse, const FrameTime& time) {
  const PixelVector inside = local(mouse);
  // The copy holds references too, so a child removed by a listener stays alive until the walk
  // ends.
  for (const ElementPtr& child : std::vector<ElementPtr>(elements_)) {
    if (child->isVisible()) child->update(inside, time);
  }
}

bool ElementGroup::handleEvent(PixelVector mouse, const SDL_Event& event) {
  const PixelVector inside = local(mouse);
  const std::vector<ElementPtr> children(elements_);
  for (const ElementPtr& child : children) {
    // The first pass offers the raw event to the children, so a nested group settles clicks on its
    // own children before this group activates it.
    if (child->isVisible() && child->isEnabled() && child->handleEvent(inside, event)) return true;
  }
  // The type is tested first because event.button is meaningful only for mouse button events in
  // SDL's union.
  if (event.type != SDL_MOUSEBUTTONUP || event.button.state != SDL_RELEASED) return false;
  for (const ElementPtr& child : children) {
    if (!child->isVisible() || !child->isEnabled() || !child->containsPoint(inside)) continue;
    if (event.button.button == SDL_BUTTON_LEFT) {
      // Children under the pointer are activated in order up to the first that listens.
      const bool listened = !child->onActivate.empty();
      // listened is read before this call because a listener may change onActivate.
      child->activate(inside);
      if (listened) return true;
    } else if (event.button.button == SDL_BUTTON_RIGHT && !child->onSecondaryActivate.empty()) {
      child->secondaryActivate(inside);
      return true;
    }
  }
  return false;
}

void ElementGroup::refreshAttributes() {
  Element::refreshAttributes();
  for (const ElementPtr& child : elements_) {
    if (child->isStyled()) child->refreshAttributes();
  }
}

// Each child's values go under its id in model.children; children without an id have no key.
void ElementGroup::saveToModel(const binding::Object& model) {
  Element::saveToModel(model);
  if (!ui::isModel(model)) return;
  lua_State* L = model.lua();
  // Popping straight after wrapping leaves the Lua stack level, so the loop below does not pile up
  // one table per child.
  lua_newtable(L);
  const binding::Object children(L, -1);
  lua_pop(L, 1);
  ui::setModelField(model, "children", children);
  for (const ElementPtr& child : std::vector<ElementPtr>(elements_)) {
    const char* id = child->getId().text;
    if (id == nullptr || *id == '\0') continue;
    lua_newtable(L);
    const binding::Object values(L, -1);
    lua_pop(L, 1);
    ui::setModelField(children, id, values);
    child->saveToModel(values);
  }
}

void ElementGroup::loadFromModel(const binding::Object& model) {
  Element::loadFromModel(model);
  const binding::Object children = ui::modelField(model, "children");
  if (!ui::isModel(children)) return;
  for (const ElementPtr& child : std::vector<ElementPtr>(elements_)) {
    const char* id = child->getId().text;
    if (id == nullptr || *id == '\0') continue;
    const binding::Object values = ui::modelField(children, id);
    if (values.valid()) child->loadFromModel(values);
  }
}

void ElementGroup::show() {
  Element::show();
  // Direct children are told whether or not they are visible themselves, and nested groups forward
  // it through parentShown.
  for (const ElementPtr& child : std::vector<ElementPtr>(elements_)) child->parentShown();
}

void ElementGroup::hide() {
  Element::hide();
  for (const ElementPtr& child : std::vector<ElementPtr>(elements_)) child->parentHidden();
}

void ElementGroup::parentShown() {
  for (const ElementPtr& child : std::vector<ElementPtr>(elements_)) child->parentShown();
}

void ElementGroup::parentHidden() {
  for (const ElementPtr& child : std::vector<ElementPtr>(elements_)) child->parentHidden();
}

void ElementGroup::unhighlight() {
  Element::unhighlight();
  for (const ElementPtr& child : std::vector<ElementPtr>(elements_)) child->unhighlight();
}

void ElementGroup::setLayer(uint16_t layer) {
  Element::setLayer(layer);
  // Read back through getLayer rather than taken from the argument, so the children stand one
  // above the layer the group reports. Nested groups repeat this one level down.
  const auto childLayer = static_cast<uint16_t>(getLayer() + 1);
  for (const ElementPtr& child : elements_) child->setLayer(childLayer);
}

void ElementGroup::queueChildren(DrawQueue& queue, PixelVector origin) const {
  // With origin (100, 50) and the group at (10, 20), the children get the origin (110, 70).
  const PixelVector at = origin + getPosition();
  for (const ElementPtr& child : elements_) {
    if (child->isVisible()) queue.push_back({child, at, static_cast<uint8_t>(child->getLayer())});
  }
}

// A group draws nothing itself: its children follow it in the view's breadth-first queue, each
// with the group's absolute position as its origin.
void ElementGroup::draw(Renderer&, DrawQueue& queue, PixelVector origin, uint8_t) { queueChildren(queue, origin); }

void ElementGroup::drawOverlay(Renderer&, DrawQueue& queue, PixelVector origin, uint8_t) { queueChildren(queue, origin); }

void ElementGroup::debugDraw(Renderer& renderer, PixelVector origin) {
  const PixelVector at = origin + getPosition();
  // Goes straight down the tree instead of through the queue, so the group's own debug drawing
  // comes after that of its children.
  for (const ElementPtr& child : elements_) {
    if (child->isVisible()) child->debugDraw(renderer, at);
  }
  Element::debugDraw(renderer, origin);
}

void ElementGroup::updateHover(PixelVector mouse) {
  Element::updateHover(mouse);
  const PixelVector inside = local(mouse);
  for (const ElementPtr& child : std::vector<ElementPtr>(elements_)) {
    if (child->isVisible()) child->updateHover(inside);
  }
}

bool ElementGroup::containsPoint(PixelVector point) const {
  if (!Element::containsPoint(point)) return false;
  // An opaque group is hit wherever the Element test passes. A transparent one also needs a child
  // at the point, so a click in a gap between its children moves on to the next sibling in the
  // parent's walk.
  if (!transparency_) return true;
  const PixelVector inside = local(point);
  return std::any_of(elements_.begin(), elements_.end(), [&](const ElementPtr& child) { return child->containsPoint(inside); });
}

}  // namespace torvo

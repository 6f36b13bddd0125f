/*
 * Places children by setting their positions in the group's own coordinates, and fits the group's
 * size to them. relayout marks the children pending and sends each through layoutChild, which
 * settles its target first and then uses layoutInContainer or layoutRelative. Sizing runs the
 * other way: resizeToElements measures the placed children, and resize places them again when the
 * size changed. A nonzero side in initialSize_ is kept by that fit, and 0 leaves the side to the
 * children.
 */
#include "base/log/Log.h"
#include "ui/ElementGroup.h"

#include <algorithm>
#include <vector>

// Placement and sizing of a group's children. Offsets and paddings are unscaled and scaled at
// every placement, so that relayout after a scale change reproduces the layout.
namespace torvo {
namespace {

struct Shift {
  int32_t h;
  int32_t v;
};

// A left or top offset pushes the child right or down, and a right or bottom one pushes it back:
// left 8 and right 3 give h = 5 at scale 1.
Shift shiftOf(const Padding& offset) {
  return {ui::scaled(offset.left) - ui::scaled(offset.right), ui::scaled(offset.top) - ui::scaled(offset.bottom)};
}

}  // namespace

void ElementGroup::layoutRelative(const ElementPtr& child, Alignment alignment, const ElementPtr& target,
                                  const Padding& offset, ContainerAlignment containerAlignment) {
  if (!child || !target) return;
  PixelRect t = target->getArea();
  const bool attached = getParent() != nullptr;
  if (containerAlignment == ContainerAlignment::X) {
    t.x = attached ? area_.x : 0;
    t.width = area_.width;
  } else if (containerAlignment == ContainerAlignment::Y) {
    t.y = attached ? area_.y : 0;
    t.height = area_.height;
  }
  const auto [h, v] = shiftOf(offset);
  const int32_t cw = child->getArea().width;
  const int32_t ch = child->getArea().height;
  // For a target at x = 10 that is 100 wide and a child 40 wide, without offset, left is -30,
  // right is 110 and centreX is 10 + 50 - 20 = 40.
  const int32_t left = t.x - cw + h, right = t.x + t.width + h, centreX = t.x + t.width / 2 - cw / 2 + h;
  const int32_t above = t.y - ch + v, below = t.y + t.height + v, centreY = t.y + t.height / 2 - ch / 2 + v;
  // The first word of an alignment names the side of the target, the second the edges that line
  // up: LeftTop stands to the left with the tops level, TopLeft stands above with the left edges
  // level.
  switch (alignment) {
    case Alignment::Left: child->setPosition(left, centreY); break;
    case Alignment::Top: child->setPosition(centreX, above); break;
    case Alignment::Right: child->setPosition(right, centreY); break;
    case Alignment::Bottom: child->setPosition(centreX, below); break;
    case Alignment::LeftTop: child->setPosition(left, t.y + v); break;
    case Alignment::RightTop: child->setPosition(right, t.y + v); break;
    case Alignment::LeftBottom: child->setPosition(left, t.y + t.height - ch + v); break;
    case Alignment::RightBottom: child->setPosition(right, t.y + t.height - ch + v); break;
    case Alignment::TopLeft: child->setPosition(t.x + h, above); break;
    case Alignment::TopRight: child->setPosition(t.x + t.width - cw + h, above); break;
    case Alignment::BottomLeft: child->setPosition(t.x + h, below); break;
    case Alignment::BottomRight: child->setPosition(t.x + t.width - cw + h, below); break;
    case Alignment::Center: child->setPosition(centreX, centreY); break;
    default: break;
  }
  bump(*child);
  child->setLayer(static_cast<uint16_t>(layer_ + 1));
}

void ElementGroup::layoutInContainer(const ElementPtr& child, Alignment alignment, const Padding& offset) {
  if (!child) return;
  const auto [h, v] = shiftOf(offset);
  const int32_t pl = ui::scaled(padding_.left), pr = ui::scaled(padding_.right);
  const int32_t pt = ui::scaled(padding_.top), pb = ui::scaled(padding_.bottom);
  const int32_t w = area_.width, hg = area_.height;
  const int32_t cw = child->getArea().width;
  const int32_t ch = child->getArea().height;
  // In a group 200 wide with a scaled padding of 4 on both sides, a child 50 wide gets left 4,
  // right 200 - 50 - 4 = 146 and centreX 100 - 25 = 75. Padding plays no part in centring.
  const int32_t left = pl + h, right = w - cw - pr + h, centreX = w / 2 - cw / 2 + h;
  const int32_t top = pt + v, bottom = hg - ch - pb + v, centreY = hg / 2 - ch / 2 + v;
  switch (alignment) {
    case Alignment::Left: child->setPosition(left, centreY); break;
    case Alignment::Top: child->setPosition(centreX, top); break;
    case Alignment::Right: child->setPosition(right, centreY); break;
    case Alignment::Bottom: child->setPosition(centreX, bottom); break;
    case Alignment::LeftTop:
    case Alignment::TopLeft: child->setPosition(left, top); break;
    case Alignment::RightTop:
    case Alignment::TopRight: child->setPosition(right, top); break;
    case Alignment::LeftBottom:
    case Alignment::BottomLeft: child->setPosition(left, bottom); break;
    case Alignment::RightBottom:
    case Alignment::BottomRight: child->setPosition(right, bottom); break;
    case Alignment::Center: child->setPosition(centreX, centreY); break;
    default: break;
  }
  bump(*child);
  child->setLayer(static_cast<uint16_t>(layerOffset + 1 + layer_));
}

// A child overlapping an earlier-drawn sibling goes one layer above it (touching edges do not
// overlap).
void ElementGroup::bump(Element& child) const {
  const PixelRect& a = child.getArea();
  for (const ElementPtr& other : elements_) {
    if (other.get() == &child) continue;
    const PixelRect& b = other->getArea();
    const bool overlaps = std::max(a.x, b.x) < std::min(a.x + a.width, b.x + b.width) &&
                          std::max(a.y, b.y) < std::min(a.y + a.height, b.y + b.height);
    // The bump is only raised here: over siblings with bumps 0 and 1 the child ends at 2. relayout
    // sets it back to 0.
    if (overlaps && child.layoutBump <= other->layoutBump) child.layoutBump = static_cast<uint16_t>(other->layoutBump + 1);
  }
}

void ElementGroup::relayout() {
  const auto childLayer = static_cast<uint16_t>(layerOffset + 1 + layer_);
  for (const ElementPtr& child : elements_) {
    // All children are reset before the first is placed, because placing one may reach a target
    // further down the list, and bump reads the siblings' bumps.
    child->layoutPending = true;
    child->setLayer(childLayer);
    child->layoutBump = 0;
  }
  for (const ElementPtr& child : std::vector<ElementPtr>(elements_)) layoutChild(child);
  for (const ElementPtr& child : std::vector<ElementPtr>(elements_)) {
    if (auto* group = dynamic_cast<ElementGroup*>(child.get())) group->relayout();
  }
}

// Targets are placed before the children beside them. A hidden target hands its own placement on
// to the child, through any chain of hidden targets; a chain that loops ends where it repeats.
void ElementGroup::layoutChild(const ElementPtr& child) {
  // Cleared before the target is visited, which ends a loop of targets. If A stands beside B and B
  // beside A, laying out A visits B, B finds A no longer pending, and the recursion stops there.
  child->layoutPending = false;
  const ElementPtr target = child->relativeTo;
  if (!target) {
    if (child->alignment != Alignment::None) layoutInContainer(child, child->alignment, child->offset);
    return;
  }
  if (target->layoutPending) layoutChild(target);
  if (!target->isHidden()) {
    layoutRelative(child, child->alignment, target, child->offset, child->containerAlignment);
    return;
  }
  std::vector<const Element*> seen{target.get()};
  // Each step uses the hidden target's own alignment and offset, not the child's. With C below
  // hidden B, and B to the right of visible A, C takes the place to the right of A.
  for (ElementPtr current = target;;) {
    const ElementPtr next = current->relativeTo;
    if (!next) {
      layoutInContainer(child, current->alignment, current->offset);
      return;
    }
    if (next->isVisible()) {
      layoutRelative(child, current->alignment, next, current->offset, current->containerAlignment);
      return;
    }
    if (std::find(seen.begin(), seen.end(), next.get()) != seen.end()) {
      // A relayout may run often, so the warning is logged once per run of the program.
      static bool reported = false;
      if (!reported) {
        reported = true;
        LOG_WARN << "Hidden layout targets form a cycle; \"" << (child->getId().text ? child->getId().text : "")
                 << "\" keeps its place";
      }
      return;
    }
    seen.push_back(next.get());
    current = next;
  }
}

void ElementGroup::resizeToElements(bool recurse) {
  if (isHidden() || elements_.empty()) return;
  if (recurse) {
    for (const ElementPtr& child : std::vector<ElementPtr>(elements_)) {
      if (child->isVisible()) child->resizeToElements(true);
    }
  }
  // Comes after the recursion, so that the children of a group with two fixed sides are still
  // fitted.
  if (initialSize_.x != 0 && initialSize_.y != 0) return;
  int32_t minX = 9999, minY = 9999, maxX = -9999, maxY = -9999;
  bool counted = false;
  for (const ElementPtr& child : elements_) {
    if (child->isHidden() || child->floating) continue;
    const PixelRect& a = child->getArea();
    minX = std::min(minX, a.x);
    minY = std::min(minY, a.y);
    maxX = std::max(maxX, a.x + a.width);
    maxY = std::max(maxY, a.y + a.height);
    counted = true;
  }
  // With nothing to measure the group keeps its size.
  if (!counted) return;
  // Padding is unscaled and the children's areas are already in scaled pixels, so only the padding
  // is multiplied: 4 + 4 at scale 1.5 with children spanning 100 gives 112.
  const float s = ui::uiScale();
  const int32_t width = initialSize_.x != 0 ? initialSize_.x
                                            : static_cast<int32_t>(s * static_cast<float>(padding_.left + padding_.right) +
                                                                   static_cast<float>(maxX - minX));
  const int32_t height = initialSize_.y != 0 ? initialSize_.y
                                             : static_cast<int32_t>(s * static_cast<float>(padding_.top + padding_.bottom) +
                                                                    static_cast<float>(maxY - minY));
  if (width != area_.width || height != area_.height) resize(width, height);
}

void ElementGroup::resize(int32_t width, int32_t height) {
  if (width == area_.width && height == area_.height) return;
  Element::resize(width, height);
  relayout();
}

void ElementGroup::resizeInitial(int32_t width, int32_t height) {
  initialSize_ = {ui::scaled(width), ui::scaled(height)};
  // A zero side keeps its current extent for now, until resizeToElements next fits it.
  resize(width != 0 ? initialSize_.x : area_.width, height != 0 ? initialSize_.y : area_.height);
}

void ElementGroup::onChildResized(const ElementPtr&) {
  const PixelVector before = getSize();
  resizeToElements(false);
  // A changed size has already led to a relayout through resize. Otherwise it is done here, since
  // siblings may be placed beside the child that changed.
  if (getSize() == before) relayout();
}

void ElementGroup::onScaleChanged(float scale) {
  // Scaled from unscaledSize_ rather than from the current size, so rounding does not add up: 33
  // at 1.5 gives 49, and going back to 1.0 gives 33 again.
  if (unscaledSize_.x != 0) area_.width = initialSize_.x = static_cast<int32_t>(static_cast<float>(unscaledSize_.x) * scale);
  if (unscaledSize_.y != 0) area_.height = initialSize_.y = static_cast<int32_t>(static_cast<float>(unscaledSize_.y) * scale);
  for (const ElementPtr& child : std::vector<ElementPtr>(elements_)) child->onScaleChanged(scale);
  resizeToElements(true);
}

void ElementGroup::onTextScaleChanged(float scale) {
  for (const ElementPtr& child : std::vector<ElementPtr>(elements_)) child->onTextScaleChanged(scale);
  resizeToElements(true);
}

}  // namespace torvo

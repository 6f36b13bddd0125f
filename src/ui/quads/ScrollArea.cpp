/*
 * Shows a movable window onto content that may be larger than the area. The children are drawn by
 * a renderer layer of their own into a texture of the viewport's size, and the area then draws
 * that texture as a sprite with the scrollbars over it. The viewport size comes first: tracks,
 * thumbs, texture and scroll range derive from it. Scrolling changes one offset, which drawing
 * subtracts from child positions and input adds to the pointer. The texture is set up at the first
 * attribute refresh, when the styles that give the bars their thickness are known.
 */
#include "ui/quads/ScrollArea.h"

#include "core/image/Atlases.h"
#include "ui/Quads.h"
#include "ui/quads/Truncate.h"

#include <SDL2/SDL_events.h>

#include <algorithm>
#include <string>
#include <vector>

namespace torvo {
namespace {

// Layers of scroll areas are numbered from here upwards; setupLayer takes the first index that is
// free in the UI pass.
constexpr uint16_t FirstLayerIndex = 100;

// Atlas regions are never removed, so the regions of areas that are gone wait here for new ones.
std::vector<uint16_t>& freeRegions() {
  static std::vector<uint16_t> regions;
  return regions;
}

// A returned region is preferred to a new one, so the number of regions follows the most areas
// alive at once, not the number ever made. New names count up: "scrollArea#0", then
// "scrollArea#1".
uint16_t takeRegion() {
  std::vector<uint16_t>& free = freeRegions();
  if (!free.empty()) {
    const uint16_t region = free.back();
    free.pop_back();
    return region;
  }
  static uint32_t made = 0;
  return atlases::get(HashString("scrollArea#" + std::to_string(made++)));
}

// Axis 0 is horizontal and 1 vertical throughout, which lets one routine serve both directions.
// The overload for a non-const vector returns a reference, so that scroll can write the offset
// through it.
int32_t& along(PixelVector& v, int axis) { return axis == 0 ? v.x : v.y; }
int32_t along(const PixelVector& v, int axis) { return axis == 0 ? v.x : v.y; }
int32_t startOf(const PixelRect& r, int axis) { return axis == 0 ? r.x : r.y; }
int32_t lengthOf(const PixelRect& r, int axis) { return axis == 0 ? r.width : r.height; }

Vector toVector(PixelVector v) { return Vector(static_cast<float>(v.x), static_cast<float>(v.y)); }

}  // namespace

ScrollArea::ScrollArea(const std::string& name, PixelVector size, ScrollAxes scroll, ScrollAxes bars)
    : ElementGroup(name, size), scrollAxes_(scroll), barAxes_(bars) {
  // No atlas on the sprite means that the area is not set up; refreshAttributes and onScaleChanged
  // both test for it.
  sprite_.atlas = atlases::None;
  for (Scrollbar& bar : bars_) {
    bar.trackQuads.material = bar.thumbQuads.material = 0xFFFF;
  }
}

ScrollArea::~ScrollArea() {
  // Layer and render target must go before the region is handed back, or the next area to take the
  // region would find this one's target still attached to it.
  cleanup();
  if (textureRegion_ != atlases::None) freeRegions().push_back(textureRegion_);
}

HashedString ScrollArea::typeName() {
  static const HashedString name = HashString("scrollArea");
  return name;
}

// The first child alone defines the content size. Further children are drawn and receive input,
// but do not extend the scroll range.
PixelVector ScrollArea::getContentSize() const { return elements_.empty() ? PixelVector() : elements_.front()->getSize(); }

// ---------------------------------------------------------------------------------------------
// Geometry

// The bar's thickness across its axis, from the track's slices.
int32_t ScrollArea::barThickness(int axis) const {
  // Slice heights of 2, 8 and 2 at a scale of 1.5 give a bar 18 pixels thick.
  const float s = ui::uiScale();
  if (axis == 0) {
    const ExpandData& track = horizontalScroll.get();
    return ui::truncate(s * static_cast<float>(track.topLeft.height + track.middleLeft.height + track.bottomRight.height));
  }
  const ExpandData& track = verticalScroll.get();
  return ui::truncate(s * static_cast<float>(track.topLeft.width + track.top.width + track.topRight.width));
}

// An area of 300 by 200 with both bars 12 thick leaves a viewport of 288 by 188. Room is reserved
// by the bar axes, not the scroll axes: an area that scrolls without a bar keeps its full size.
void ScrollArea::computeViewSize() {
  viewSize_ = getSize();
  // The horizontal bar lies below the viewport, the vertical one right of it.
  if (scrolls(barAxes_, 0)) viewSize_.y = ui::truncate(static_cast<float>(area_.height) - static_cast<float>(barThickness(0)));
  if (scrolls(barAxes_, 1)) viewSize_.x = ui::truncate(static_cast<float>(area_.width) - static_cast<float>(barThickness(1)));
  layoutTracks();
}

void ScrollArea::layoutTracks() {
  const float s = ui::uiScale();
  const bool both = barAxes_ == ScrollAxes::ScrollXY;
  if (scrolls(barAxes_, 0)) {
    const ExpandData& track = horizontalScroll.get();
    const float corner = both ? -static_cast<float>(barThickness(1)) : 0.0f;
    Scrollbar& bar = bars_[0];
    bar.trackPosition = PixelVector(0, viewSize_.y);
    // The inner rectangle, where the thumb runs, is relative to the area, as input tests it. With
    // the horizontal bar alone, a viewport of 300 by 188, scale 1, end slices 10 wide and a top
    // slice 2 high, it starts at (10, 190) and is 280 wide.
    bar.trackInner = PixelRect(
        ui::truncate(static_cast<float>(bar.trackPosition.x) + s * static_cast<float>(track.topLeft.width)),
        ui::truncate(static_cast<float>(bar.trackPosition.y) + s * static_cast<float>(track.top.height)),
        ui::truncate(static_cast<float>(viewSize_.x) -
                     s * static_cast<float>(track.middleLeft.width + track.middleRight.width) + corner),
        ui::truncate(s * static_cast<float>(track.middleLeft.height)));
  }
  if (scrolls(barAxes_, 1)) {
    const ExpandData& track = verticalScroll.get();
    const float corner = both ? -static_cast<float>(barThickness(0)) : 0.0f;
    Scrollbar& bar = bars_[1];
    bar.trackPosition = PixelVector(viewSize_.x, 0);
    bar.trackInner = PixelRect(
        ui::truncate(static_cast<float>(bar.trackPosition.x) + s * static_cast<float>(track.topLeft.width)),
        ui::truncate(static_cast<float>(bar.trackPosition.y) + s * static_cast<float>(track.top.height)),
        ui::truncate(s * static_cast<float>(track.top.width)),
        ui::truncate(static_cast<float>(viewSize_.y) - s * static_cast<float>(track.top.height + track.bottom.height) +
                     corner));
  }
  // Quads are not built here but at the next draw, so several layout changes within a frame cost
  // one rebuild.
  tracksDirty_ = true;
  for (int axis = 0; axis < 2; ++axis) layoutThumb(axis);
}

// The thumb's length shows the visible share of the content and its place the scroll offset.
// Content that fits the viewport (or no content at all) has no thumb: there is nothing to divide.
void ScrollArea::layoutThumb(int axis) {
  if (!scrolls(barAxes_, axis)) return;
  Scrollbar& bar = bars_[axis];
  const PixelVector content = getContentSize();
  const int32_t contentLength = along(content, axis);
  const int32_t view = along(viewSize_, axis);
  const int32_t inner = lengthOf(bar.trackInner, axis);
  const PixelRect previous = bar.thumb;
  // Past this test the content is longer than the viewport, so both divisions below have a
  // positive divisor.
  if (contentLength <= 0 || contentLength <= view) {
    bar.thumb = PixelRect(bar.trackInner.x, bar.trackInner.y, 0, 0);
  } else {
    const float s = ui::uiScale();
    const ExpandData& art = axis == 0 ? horizontalFillScroll.get() : verticalFillScroll.get();
    const int32_t minimum =
        axis == 0 ? ui::truncate(s * static_cast<float>(art.topLeft.width + art.top.width + art.topRight.width))
                  : ui::truncate(s * static_cast<float>(art.topLeft.height + art.middleLeft.height + art.bottomLeft.height));
    const double range = static_cast<double>(contentLength) - view;
    // For content 1000, viewport 250 and a track of 200 the length is 200 / 1000 * 200 = 40. The
    // scroll range is 750, so an offset of 375 puts the thumb 375 / 750 * (200 - 40) = 80 pixels
    // into the track.
    int32_t length = ui::truncate(static_cast<double>(inner) / contentLength * inner);
    // The minimum is applied last and wins over the viewport limit, so the thumb is never shorter
    // than its end slices and one middle slice.
    length = std::max(std::min(length, view), minimum);
    const int32_t at =
        ui::truncate(along(scrollOffset_, axis) / range * (static_cast<double>(inner) - length)) + startOf(bar.trackInner, axis);
    bar.thumb = axis == 0 ? PixelRect(at, bar.trackInner.y, length, bar.trackInner.height)
                          : PixelRect(bar.trackInner.x, at, bar.trackInner.width, length);
  }
  // Only a new size needs new quads. A thumb that merely moves is placed by its position when
  // drawn, so plain scrolling rebuilds nothing.
  if (bar.thumb.width != previous.width || bar.thumb.height != previous.height) thumbsDirty_ = true;
}

void ScrollArea::scroll(int axis, int32_t delta) {
  if (!scrolls(scrollAxes_, axis)) return;
  // Computed in 64 bits, so that a large delta added to the offset cannot overflow before it is
  // clamped.
  const int64_t range = int64_t{along(getContentSize(), axis)} - along(viewSize_, axis);
  int32_t& offset = along(scrollOffset_, axis);
  // The lower bound is applied last because the range can be negative: content 200 in a viewport
  // of 250 gives -50, and the offset must then be 0. With a range of 750, an offset of 700 plus
  // 100 stops at 750.
  offset = static_cast<int32_t>(std::max<int64_t>(0, std::min<int64_t>(int64_t{offset} + delta, range)));
  layoutThumb(axis);
}

// The content grew or shrank: keep the offset in range and the thumbs in proportion.
void ScrollArea::contentChanged() {
  const PixelVector content = getContentSize();
  // Draw calls this each time, so an unchanged size has to return at once.
  if (content == thumbsContent_) return;
  thumbsContent_ = content;
  // A delta of 0 moves nothing but clamps the offset to the new range.
  scroll(0, 0);
  scroll(1, 0);
  // Needed besides the two calls above, since scroll returns early on an axis that has a bar but
  // does not scroll.
  for (int axis = 0; axis < 2; ++axis) layoutThumb(axis);
}

void ScrollArea::onChildAdded(const ElementPtr& child) {
  ElementGroup::onChildAdded(child);
  contentChanged();
}

void ScrollArea::onChildResized(const ElementPtr& child) {
  ElementGroup::onChildResized(child);
  contentChanged();
}

void ScrollArea::scrollX(int32_t dx) { scroll(0, dx); }

void ScrollArea::scrollY(int32_t dy) { scroll(1, dy); }

// ---------------------------------------------------------------------------------------------
// Texture, render target and layer

void ScrollArea::setupLayer() {
  Renderer* renderer = Renderer::instance();
  // Without a renderer or a region this does nothing.
  if (renderer == nullptr || !renderer->isInitialized() || textureRegion_ == atlases::None) return;
  // An empty viewport has nothing to show and no texture can be that small.
  if (viewSize_.x <= 0 || viewSize_.y <= 0) return;
  atlases::getRegion(textureRegion_).textureRect = PixelRect(0, 0, viewSize_.x, viewSize_.y);
  // An existing target is kept whatever its size, so a caller that has changed the viewport must
  // run cleanup first.
  if (renderer->findRenderTarget(textureRegion_) == 0xFFFF) renderer->createRenderTarget(textureRegion_, Color(0, 0, 0, 0));
  // The area's own old layer goes before the search, which frees its index for reuse.
  if (layer_) renderer->removeLayer(layer_);
  uint16_t index = FirstLayerIndex;
  while (renderer->hasLayer(index, RenderPassTypes::UI)) ++index;
  // The callback holds a weak pointer; a strong one would keep the area alive for as long as the
  // callback exists. shared_from_this needs a shared owner, so this method cannot run from the
  // constructor.
  const std::weak_ptr<ScrollArea> self = std::static_pointer_cast<ScrollArea>(shared_from_this());
  layer_ = renderer->addLayer(
      index, RenderPassTypes::UI,
      [self](Renderer& r, RenderLayer&, const PixelRect&) {
        if (const std::shared_ptr<ScrollArea> area = self.lock()) area->drawContent(r);
      },
      textureRegion_);
}

void ScrollArea::cleanup() {
  Renderer* renderer = Renderer::instance();
  if (layer_) {
    if (renderer != nullptr) renderer->removeLayer(layer_);
    // Anyone else still holding the layer sees it switched off.
    layer_->active = false;
    layer_.reset();
  }
  // The region itself is kept, so setupLayer can attach a new target to it. Calling cleanup twice
  // is harmless, as layer and target are each checked first.
  if (renderer == nullptr || textureRegion_ == atlases::None) return;
  const uint16_t slot = renderer->findRenderTarget(textureRegion_);
  if (slot != 0xFFFF) renderer->destroyRenderTarget(slot);
}

void ScrollArea::resetup() {
  // The viewport is measured first because setupLayer sizes the texture by it.
  computeViewSize();
  cleanup();
  setupLayer();
}

// The children land in the texture at their own positions less the scroll offset, in the same
// two passes a view draws.
void ScrollArea::drawContent(Renderer& renderer) {
  // Taking off the area's position makes the viewport's corner the texture's corner. An area at
  // (40, 20) scrolled by (0, 150) gives the origin (-40, -170), so a child at (0, 150) inside it
  // lands at (0, 0).
  const PixelVector origin(-(area_.x + scrollOffset_.x), -(area_.y + scrollOffset_.y));
  DrawQueue queue;
  queueChildren(queue, origin);
  ui::drawQueued(renderer, queue, false);
  queueChildren(queue, origin);
  ui::drawQueued(renderer, queue, true);
}

// ---------------------------------------------------------------------------------------------
// Styles

void ScrollArea::applyStyles() {
  ElementGroup::applyStyles();
  resolveAttribute(HashString("image"), image);
  resolveAttribute(HashString("material"), material);
  resolveAttribute(HashString("canDragScroll"), canDragScroll);
  resolveAttribute(HashString("horizontalScroll"), horizontalScroll);
  resolveAttribute(HashString("horizontalFillScroll"), horizontalFillScroll);
  resolveAttribute(HashString("verticalScroll"), verticalScroll);
  resolveAttribute(HashString("verticalFillScroll"), verticalFillScroll);
}

void ScrollArea::refreshAttributes() {
  ElementGroup::refreshAttributes();
  bool changed = false;
  if (image.refresh()) {
    for (Scrollbar& bar : bars_) bar.trackQuads.atlas = bar.thumbQuads.atlas = image.atlas;
    changed = true;
  }
  if (material.refresh()) {
    Renderer* renderer = Renderer::instance();
    // Without a renderer the handle stays 0xFFFF, which draw later replaces with the sprite
    // material.
    const uint16_t handle = renderer ? renderer->getMaterialHandle(HashString(material.get())) : uint16_t{0xFFFF};
    for (Scrollbar& bar : bars_) bar.trackQuads.material = bar.thumbQuads.material = handle;
    changed = true;
  }
  canDragScroll.refresh();  // content dragging is always on; the value is kept for scripts' styles
  // The single | is deliberate: || would skip the second refresh whenever the first reports a
  // change, leaving that attribute stale.
  const bool tracks = horizontalScroll.refresh() | verticalScroll.refresh();
  const bool thumbs = horizontalFillScroll.refresh() | verticalFillScroll.refresh();
  if (sprite_.atlas == atlases::None) {
    // The first refresh, once the area is adopted and styled.
    computeViewSize();
    // The region has to be taken before setupLayer, which returns early without one, and the
    // sprite can show it only afterwards.
    textureRegion_ = takeRegion();
    setupLayer();
    sprite_.atlas = textureRegion_;
    // The content is a render target, which holds its picture premultiplied by alpha.
    if (Renderer* renderer = Renderer::instance()) sprite_.material = renderer->getMaterialHandle(HashString("fullscreen"));
  } else if (tracks) {
    layoutTracks();  // and the thumbs inside them
  } else if (thumbs) {
    for (int axis = 0; axis < 2; ++axis) layoutThumb(axis);
  }
  // New art may leave the thumb the same size, which layoutThumb does not report as a change, so
  // the quads are marked here.
  if (thumbs) thumbsDirty_ = true;
  if (changed) markChanged();
}

void ScrollArea::onScaleChanged(float scale) {
  ElementGroup::onScaleChanged(scale);
  if (sprite_.atlas == atlases::None) return;  // not set up yet: the first refresh does it
  computeViewSize();
  cleanup();
  setupLayer();
}

void ScrollArea::parentShown() {
  // Only the flag changes: layer and texture are kept while the parent is hidden.
  if (layer_) layer_->active = true;
}

void ScrollArea::parentHidden() {
  if (layer_) layer_->active = false;
}

// ---------------------------------------------------------------------------------------------
// Drawing

void ScrollArea::draw(Renderer& renderer, DrawQueue&, PixelVector origin, uint8_t layer) {
  const PixelVector at = origin + getPosition();
  sprite_.position = toVector(at);
  if (sprite_.atlas != atlases::None) renderer.draw(sprite_, layer);
  // Catches a content size that changed without one of the child hooks above.
  contentChanged();
  const uint16_t fallback = renderer.spriteMaterial();
  for (Scrollbar& bar : bars_) {
    if (bar.trackQuads.material == 0xFFFF) bar.trackQuads.material = bar.thumbQuads.material = fallback;
  }
  // The quads are built around (0, 0) and shifted when drawn, so moving the area does not make
  // them stale.
  if (tracksDirty_) {
    const bool both = barAxes_ == ScrollAxes::ScrollXY;
    if (scrolls(barAxes_, 0)) {
      const int32_t corner = both ? -barThickness(1) : 0;
      bars_[0].trackQuads.quads.clear();
      ui::appendNineSlice(bars_[0].trackQuads.quads, horizontalScroll.get(),
                          PixelRect(0, 0, viewSize_.x + corner, barThickness(0)), true, false, 0.0f);
    }
    if (scrolls(barAxes_, 1)) {
      const int32_t corner = both ? -barThickness(0) : 0;
      bars_[1].trackQuads.quads.clear();
      ui::appendNineSlice(bars_[1].trackQuads.quads, verticalScroll.get(),
                          PixelRect(0, 0, barThickness(1), viewSize_.y + corner), true, false, 0.0f);
    }
    tracksDirty_ = false;
  }
  if (thumbsDirty_) {
    if (scrolls(barAxes_, 0)) {
      bars_[0].thumbQuads.quads.clear();
      ui::appendNineSlice(bars_[0].thumbQuads.quads, horizontalFillScroll.get(),
                          PixelRect(0, 0, bars_[0].thumb.width, bars_[0].trackInner.height), true, false, 0.0f);
    }
    if (scrolls(barAxes_, 1)) {
      bars_[1].thumbQuads.quads.clear();
      ui::appendNineSlice(bars_[1].thumbQuads.quads, verticalFillScroll.get(),
                          PixelRect(0, 0, bars_[1].trackInner.width, bars_[1].thumb.height), true, false, 0.0f);
    }
    thumbsDirty_ = false;
  }
  const PixelVector content = getContentSize();
  for (int axis = 0; axis < 2; ++axis) {
    // A bar whose content fits is not drawn, although the viewport still leaves room for it.
    if (!scrolls(barAxes_, axis) || along(content, axis) <= along(viewSize_, axis)) continue;
    const Scrollbar& bar = bars_[axis];
    // The track lies one layer above the content sprite and the thumb one above the track.
    renderer.drawQuads(bar.trackQuads, toVector(at + bar.trackPosition), static_cast<uint8_t>(layer + 1));
    renderer.drawQuads(bar.thumbQuads, toVector(at + PixelVector(bar.thumb.x, bar.thumb.y)), static_cast<uint8_t>(layer + 2));
  }
}

void ScrollArea::debugDraw(Renderer& renderer, PixelVector origin) {
  const PixelVector at = origin + getPosition() - scrollOffset_;
  for (const ElementPtr& child : elements_) {
    if (child->isVisible()) child->debugDraw(renderer, at);
  }
  // Element's version rather than the group's, as the children were handled above at their
  // scrolled places.
  Element::debugDraw(renderer, origin);
}

// ---------------------------------------------------------------------------------------------
// Input

// The area's own bounds decide whether it holds the point; its children (when it is transparent)
// are asked in content coordinates.
bool ScrollArea::containsPoint(PixelVector point) const {
  if (!Element::containsPoint(point)) return false;
  if (!transparency_) return true;
  // For an area at (40, 20) scrolled by (0, 150), the point (50, 30) is (10, 10) locally and (10,
  // 160) in the content.
  const PixelVector inside = local(point) + scrollOffset_;
  return std::any_of(elements_.begin(), elements_.end(), [&](const ElementPtr& child) { return child->containsPoint(inside); });
}

bool ScrollArea::handleEvent(PixelVector mouse, const SDL_Event& event) {
  // Comes before the bounds test, so that a button released outside the area ends the drag too.
  if (event.type == SDL_MOUSEBUTTONUP) {
    dragAnchor_ = PixelVector();
    dragMode_ = NoDrag;
  }
  if (!area_.contains(mouse.x, mouse.y)) return false;
  // The children see content coordinates, and only where they show: not under the bars.
  if (viewport().contains(mouse.x, mouse.y) && ElementGroup::handleEvent(mouse + scrollOffset_, event)) return true;
  if (event.type != SDL_MOUSEBUTTONDOWN) return false;
  const PixelVector l = local(mouse);
  const auto startDrag = [&](int32_t mode) {
    dragMode_ = mode;
    dragAnchor_ = mouse;
    return true;
  };
  // The thumb lies inside the track, so it must be tested first, or grabbing it would page
  // instead.
  if (bars_[0].thumb.contains(l.x, l.y)) return startDrag(HorizontalThumb);
  if (bars_[0].trackInner.contains(l.x, l.y)) {
    scrollX(l.x <= bars_[0].thumb.x ? -area_.width : area_.width);  // a page of the area's width
    return true;
  }
  if (bars_[1].thumb.contains(l.x, l.y)) return startDrag(VerticalThumb);
  if (bars_[1].trackInner.contains(l.x, l.y)) {
    scrollY(l.y <= bars_[1].thumb.y ? -area_.height : area_.height);
    return true;
  }
  // A press that no child and no bar took grabs the content itself.
  return startDrag(Content);
}

void ScrollArea::updateHover(PixelVector mouse) {
  // During a drag the pointer moves the content and hover is left as it was.
  if (dragMode_ == NoDrag) {
    Element::updateHover(mouse);
    // Content outside the viewport is clipped away: it cannot be under the pointer.
    const PixelVector inside = viewport().contains(mouse.x, mouse.y) ? local(mouse) + scrollOffset_
                                                                    : PixelVector(INT32_MIN / 2, INT32_MIN / 2);
    // Loops over a copy, so that a hover reaction that adds or removes children cannot invalidate
    // the iteration.
    for (const ElementPtr& child : std::vector<ElementPtr>(elements_)) {
      if (child->isVisible()) child->updateHover(inside);
    }
    return;
  }
  // Anchor minus pointer, so the content follows the hand: moving the pointer up by 10 scrolls
  // down by 10.
  const PixelVector d = dragAnchor_ - mouse;
  int32_t dx = d.x;
  int32_t dy = d.y;
  if (dragMode_ != Content) {
    // The thumb follows the pointer; the content moves by the ratio of content to track.
    const PixelVector content = getContentSize();
    // Content 1000 in an area 300 wide gives the whole factor 1300 / 300 = 4. Moving the thumb
    // right by 5 makes d.x -5, and the reversed sign below turns that into a scroll of 20.
    const int32_t fx = area_.width > 0 ? (content.x + area_.width) / area_.width : 0;
    const int32_t fy = area_.height > 0 ? (content.y + area_.height) / area_.height : 0;
    dx = -d.x * fx;
    dy = -d.y * fy;
  }
  // Modes are tested as bits, so one that carries both scrolls on both axes.
  if ((dragMode_ & HorizontalThumb) != 0) scrollX(dx);
  if ((dragMode_ & VerticalThumb) != 0) scrollY(dy);
  // The anchor moves along, so that each call scrolls by the latest step only and not by the whole
  // distance since the press.
  dragAnchor_ = mouse;
}

}  // namespace torvo

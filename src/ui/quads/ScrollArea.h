#pragma once

// A container whose content (its first child) may be larger than the room it takes. The children
// are drawn into a texture of the area's own, through a UI-pass render layer, and the view shows
// that texture as one sprite: so the content is clipped to the viewport and shifted by the scroll
// offset. Beside the viewport it can show a horizontal and a vertical bar, each a nine-slice
// track with a nine-slice thumb, styled from the stylesheet ("horizontalScroll",
// "horizontalFillScroll", "verticalScroll", "verticalFillScroll", with "image" and "material").
//
//   auto area = std::make_shared<ScrollArea>("log", PixelVector(200, 100), ScrollAxes::ScrollY, ScrollAxes::ScrollY);
//   panel->add(area);           // styled and set up: texture, render target and layer
//   area->add(column);          // the content
//   area->scrollY(40);
//
// Every area owns its render target and atlas region: both go when the area goes (the region is
// handed to the next area made), so areas built on every dialog open do not pile up textures.

#include "system/render/Renderer.h"
#include "system/render/Shapes.h"
#include "ui/ElementGroup.h"

#include <cstdint>
#include <string>

namespace torvo {

// Bit 1 the horizontal axis, bit 2 the vertical one.
enum class ScrollAxes : int32_t { ScrollNone = 0, ScrollX = 1, ScrollY = 2, ScrollXY = 3 };

class ScrollArea : public ElementGroup {
public:
  ScrollArea(const std::string& name, PixelVector size, ScrollAxes scroll, ScrollAxes bars);
  ~ScrollArea() override;

  static HashedString typeName();
  HashedString getTypeName() const override { return typeName(); }

  // Moves the content by a number of pixels, kept within [0, content - viewport]; nothing along an
  // axis the area does not scroll.
  void scrollX(int32_t dx);
  void scrollY(int32_t dy);
  // Takes the layer out of the UI pass and destroys the render target.
  void cleanup();
  // Makes the texture again at the current size (after a resize).
  void resetup();

  bool handleEvent(PixelVector mouse, const SDL_Event& event) override;
  void refreshAttributes() override;
  void applyStyles() override;
  // The layer stops and starts with an ancestor; the children are not told (they draw through the
  // layer, which no longer runs).
  void parentShown() override;
  void parentHidden() override;
  void draw(Renderer& renderer, DrawQueue& queue, PixelVector origin, uint8_t layer) override;
  void drawOverlay(Renderer&, DrawQueue&, PixelVector, uint8_t) override {}
  void debugDraw(Renderer& renderer, PixelVector origin) override;
  void onScaleChanged(float scale) override;
  void updateHover(PixelVector mouse) override;
  bool containsPoint(PixelVector point) const override;
  void onChildAdded(const ElementPtr& child) override;
  void onChildResized(const ElementPtr& child) override;

  // The first child's size; (0, 0) without a child.
  PixelVector getContentSize() const;
  PixelVector getViewSize() const { return viewSize_; }
  PixelVector getScrollOffset() const { return scrollOffset_; }
  uint16_t getTextureRegion() const { return textureRegion_; }
  const RenderLayerPtr& getRenderLayer() const { return layer_; }
  // Per axis (0 horizontal, 1 vertical), relative to the area; an empty thumb when the content
  // fits the viewport.
  PixelVector getTrackPosition(int axis) const { return bars_[axis].trackPosition; }
  const PixelRect& getTrackInner(int axis) const { return bars_[axis].trackInner; }
  const PixelRect& getThumb(int axis) const { return bars_[axis].thumb; }
  const QuadList& getTrackQuads(int axis) const { return bars_[axis].trackQuads; }
  const QuadList& getThumbQuads(int axis) const { return bars_[axis].thumbQuads; }

  AtlasElementAttribute image;
  ElementAttribute<std::string> material;
  ElementAttribute<bool> canDragScroll;
  ElementAttribute<ExpandData> horizontalScroll;
  ElementAttribute<ExpandData> verticalScroll;
  ElementAttribute<ExpandData> horizontalFillScroll;
  ElementAttribute<ExpandData> verticalFillScroll;

private:
  enum DragMode : int32_t { NoDrag = 0, HorizontalThumb = 1, VerticalThumb = 2, Content = 3 };

  struct Scrollbar {
    PixelVector trackPosition;
    PixelRect trackInner;  // where the thumb moves
    PixelRect thumb;
    QuadList trackQuads;
    QuadList thumbQuads;
  };

  bool scrolls(ScrollAxes axes, int axis) const { return (static_cast<int32_t>(axes) & (1 << axis)) != 0; }
  void scroll(int axis, int32_t delta);
  int32_t barThickness(int axis) const;
  // Where the content shows, in the parent's coordinates.
  PixelRect viewport() const { return PixelRect(area_.x, area_.y, viewSize_.x, viewSize_.y); }
  void computeViewSize();
  void layoutTracks();
  void layoutThumb(int axis);
  void contentChanged();
  void setupLayer();
  void drawContent(Renderer& renderer);

  ScrollAxes scrollAxes_;
  ScrollAxes barAxes_;
  PixelVector viewSize_;
  RenderLayerPtr layer_;
  uint16_t textureRegion_ = 0xFFFF;
  SpriteUI sprite_;
  PixelVector scrollOffset_;
  PixelVector dragAnchor_;
  int32_t dragMode_ = NoDrag;
  PixelVector thumbsContent_;  // the content size the thumbs were laid out for
  Scrollbar bars_[2];
  bool tracksDirty_ = true;
  bool thumbsDirty_ = true;
};

}  // namespace torvo

#pragma once

// A container with a nine-slice frame drawn under its children. The frame's quads are built at the
// first draw after a change of size, UI scale or frame description, and reused otherwise.

#include "system/render/Shapes.h"
#include "ui/ElementGroup.h"

#include <string>

namespace torvo {

class Panel : public ElementGroup {
public:
  explicit Panel(const std::string& name, PixelVector size = {}, const Padding& padding = {});

  static HashedString typeName();
  HashedString getTypeName() const override { return typeName(); }

  void refreshAttributes() override;
  void applyStyles() override;
  void draw(Renderer& renderer, DrawQueue& queue, PixelVector origin, uint8_t layer) override;
  void onScaleChanged(float scale) override;
  void resize(int32_t width, int32_t height) override;
  using Element::resize;

  const QuadList& getBackground() const { return background_; }
  bool isDirty() const { return dirty_; }

  AtlasElementAttribute image;
  ElementAttribute<std::string> material;
  ElementAttribute<bool> fillBackground{false};
  ElementAttribute<bool> repeatSides{false};
  ElementAttribute<ExpandData> data;

private:
  QuadList background_;
  bool dirty_ = true;
};

// One band of a dialog's content; the dialog lays sections out and draws their frames by type.
class Section : public ElementGroup {
public:
  Section(SectionType type, const std::string& name, PixelVector size = {}, const Padding& padding = {},
          bool fixedWidth = false)
      : ElementGroup(name, size, padding), type_(type), fixedWidth_(fixedWidth) {}

  static HashedString typeName();
  HashedString getTypeName() const override { return typeName(); }

  virtual SectionType getSectionType() const { return type_; }
  virtual bool hasFixedWidth() const { return fixedWidth_; }

private:
  SectionType type_;
  bool fixedWidth_;
};

}  // namespace torvo

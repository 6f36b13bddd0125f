#pragma once

// The root of one screen: an ElementGroup that owns the stylesheet its tree shares, holds the model
// table of the script that controls it (called for "update", "updateFixed", "handleScaleChange"
// and the SDL event handlers), draws its tree breadth-first in two passes and keeps its focus.
// Views are made by the UI manager.

#include "ui/ElementGroup.h"

#include <memory>
#include <string>

namespace torvo {

struct RenderLayer;

class View : public ElementGroup {
public:
  View(const std::string& name, DialogPlacement placement, PixelVector size);

  static HashedString typeName();
  HashedString getTypeName() const override { return typeName(); }

  void update(PixelVector mouse, const FrameTime& time) override;
  // Mouse motion re-tests hover instead of reaching the children; what nobody consumed goes to the
  // model table; a button press inside the view is consumed in any case.
  bool handleEvent(PixelVector mouse, const SDL_Event& event) override;
  void saveToModel(const binding::Object& model) override;
  void loadFromModel(const binding::Object& model) override;
  PixelRect getViewArea() const override { return area_; }
  std::shared_ptr<View> getView() override;
  void markChanged() override { hoverRetest_ = true; }

  // Draws the tree: parents before children, then the overlay pass one layer up.
  virtual void render(Renderer& renderer, RenderLayer& layer);
  virtual FocusTypes getFocus() const { return focus_; }
  virtual void setFocus(FocusTypes focus) { focus_ = focus; }
  virtual bool hasFocus() const { return focus_ != FocusTypes::NoFocus; }
  virtual void loseFocus() { focus_ = FocusTypes::NoFocus; }

  void updateFixed(const FrameTime& time);
  void handleScaleChange();
  void setLuaTable(binding::Object table) { luaTable_ = std::move(table); }
  const binding::Object& getLuaTable() const { return luaTable_; }
  const std::string& getName() const { return name_; }
  DialogPlacement getPlacement() const { return placement_; }
  bool needsHoverRetest() const { return hoverRetest_; }

private:
  binding::Object luaTable_;
  std::string name_;
  DialogPlacement placement_;
  FocusTypes focus_ = FocusTypes::NoFocus;
  bool hoverRetest_ = false;
};

}  // namespace torvo

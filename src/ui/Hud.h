#pragma once

// The heads-up display: a view over the whole window that adopts other views as named widgets.
// Input reaching the HUD goes to its visible widgets only.

#include "ui/View.h"

#include <absl/container/flat_hash_map.h>

#include <memory>
#include <string>

namespace torvo {

class Hud : public View {
public:
  // Sized to the renderer's window (nothing without a renderer).
  Hud(const std::string& name, DialogPlacement placement);

  bool handleEvent(PixelVector mouse, const SDL_Event& event) override;
  void onScaleChanged(float scale) override;
  // Empties every widget; the widgets stay registered and the HUD's own children stay.
  void clear() override;

  // Registers the view under its id and gives it the model table; a view without a parent joins
  // the HUD's index (not its drawn children) one layer above the HUD.
  void addWidget(const binding::Object& model, const std::shared_ptr<View>& view);
  std::shared_ptr<View> getWidget(const std::string& name) const;
  bool hasWidget(const std::string& name) const;
  void removeWidget(const std::string& name);

private:
  absl::flat_hash_map<HashedString, std::shared_ptr<View>> widgets_;
};

}  // namespace torvo

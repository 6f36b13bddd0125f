#pragma once

// Draws the state of machines over the world: an indicator sprite chosen by the overlay's state
// flags, a blinking sign over a machine without power, and, while the scripts ask for it
// (displayRecipe), the product icon of a fabricator's recipe. The built-in system "Overlay" hears
// of every entity with an OverlayComponent; it finds those on screen through the spatial hash of
// the scripts' world (World:get(1):getLayer(3).spatialHash) and draws at Main layer 105 once the
// scripts call `loaded`.

#include "base/time/Timer.h"
#include "core/System.h"
#include "system/layers/OwnedLayer.h"
#include "system/render/Shapes.h"

#include <absl/container/flat_hash_set.h>

#include <array>
#include <cstdint>
#include <vector>

namespace torvo {

class Renderer;

class OverlaySystem : public EntitySystem {
public:
  static constexpr uint16_t LayerIndex = 105;
  static constexpr float BlinkMs = 1000.0f;

  // The system registered as "Overlay", or null.
  static OverlaySystem* get();

  // Adds the render layer (once, however often it is called), starts the blink and names the
  // indicator regions.
  void loaded();
  // The blink, and the entities on screen.
  void update(FrameTime frameTime) override;
  void reset() override;
  // The render layer's work.
  void draw(Renderer& renderer);

  uint8_t blinkOn = 0;
  bool displayRecipe = false;
  Timer blinkTimer;
  Sprite recipeSprite;
  std::vector<uint32_t> visibleEntities;

  // "indicator-1" to "indicator-4" and "gloamwick_window_no_power", named by `loaded`.
  static inline std::array<uint16_t, 4> indicatorRegions{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  static inline uint16_t noPowerWindowRegion = 0xFFFF;

private:
  void drawEntity(Renderer& renderer, Entity& entity, const binding::Object& recipes);
  void resolveIcon(struct FabricatorComponent& fabricator, const binding::Object& recipes);

  OwnedLayer layer_;
  absl::flat_hash_set<uint32_t> reported_;  // entities whose failed drawing was logged
};

// The indicator regions that the entity layers choose from: entry k names "<kind>_indicator-k+1".
const std::array<uint16_t, 4>& dispenserIndicatorRegions();
const std::array<uint16_t, 20>& sinkIndicatorRegions();
const std::array<uint16_t, 24>& sourceIndicatorRegions();

}  // namespace torvo

/*
 * Draws machine indicators, no-power signs and recipe icons in two stages. update advances the
 * blink and asks the script world's spatial hash which entities are in view, leaving their ids in
 * visibleEntities. The render layer added by loaded later calls draw, which looks the ids up again
 * and passes each live entity to drawEntity. Recipe icons are resolved through the scripts'
 * CraftManager and then kept in the fabricator component.
 */
#include "system/overlay/OverlaySystem.h"

#include "base/LuaState.h"
#include "base/log/Log.h"
#include "core/Entity.h"
#include "core/EntityManager.h"
#include "core/SystemManager.h"
#include "core/image/Atlases.h"
#include "core/machine/MachineComponents.h"
#include "core/overlay/OverlayComponents.h"
#include "core/render/RenderComponent.h"
#include "core/render/TransformComponent.h"
#include "core/world/SpatialHash.h"
#include "profiler/Profiler.h"
#include "scripting/Sol.h"
#include "system/render/Renderer.h"

#include <string>

namespace torvo {

namespace {

// Both checks are needed: the optional may be empty, and an object it does hold may still be
// invalid.
bool present(const std::optional<binding::Object>& value) { return value && value->valid(); }

// Names count from 1 while entries count from 0: with the prefix "indicator-" and N = 4, entry 0
// is "indicator-1" and entry 3 is "indicator-4".
template <size_t N>
std::array<uint16_t, N> namedRegions(const char* prefix) {
  std::array<uint16_t, N> ids{};
  for (size_t k = 0; k < N; ++k) ids[k] = atlases::get(HashString(std::string(prefix) + std::to_string(k + 1)));
  return ids;
}

}  // namespace

OverlaySystem* OverlaySystem::get() {
  // The cast also gives null when the system registered under this name is of another type.
  return dynamic_cast<OverlaySystem*>(SystemManager::instance().getSystem(HashString("Overlay")));
}

void OverlaySystem::loaded() {
  // The guard keeps a second call from adding another layer, while the timer and region ids below
  // are refreshed on each call. The callback captures this, so the system must not move while the
  // layer exists.
  if (!layer_) {
    layer_ = OwnedLayer(LayerIndex, RenderPassTypes::Main, [this](Renderer& renderer, RenderLayer&, const PixelRect&) {
      draw(renderer);
    });
  }
  blinkTimer.reset(BlinkMs);
  indicatorRegions = namedRegions<4>("indicator-");
  noPowerWindowRegion = atlases::get(HashString("gloamwick_window_no_power"));
}

void OverlaySystem::update(FrameTime frameTime) {
  profiler::Zone zone("OverlaySystem::update");
  // Runs before the early returns so the blink keeps its rhythm whatever is on screen. XOR flips
  // between 0 and 1 at each timer restart, so a full on-off cycle takes two periods of BlinkMs.
  if (blinkTimer.updateRestart(frameTime)) blinkOn ^= 1;
  if (entities.empty()) return;
  // Cleared before the script lookups: if one of them fails, draw finds an empty list instead of
  // the ids of an earlier frame.
  visibleEntities.clear();
  Renderer* renderer = Renderer::instance();
  if (renderer == nullptr) return;
  lua_State* L = luaState();
  const std::optional<binding::Object> world = callLuaMethod<binding::Object>(binding::StateView(L).global("World"), "get", 1);
  if (!present(world)) return;
  const Rect view = renderer->getViewport(RenderPassTypes::Main);
  const std::optional<binding::Object> layer = callLuaMethod<binding::Object>(*world, "getLayer", 3);
  if (!present(layer)) return;
  const binding::Object hash = detail::fieldOf(*layer, "spatialHash");
  // The field comes from script data, so its type is checked before it is used as a SpatialHash
  // pointer.
  if (!hash.is<SpatialHash>()) return;
  visibleEntities = hash.as<SpatialHash*>()->query(view);
}

// Forgetting the reported ids lets a machine that still cannot be drawn be logged once more after
// a reset.
void OverlaySystem::reset() {
  displayRecipe = false;
  reported_.clear();
}

void OverlaySystem::draw(Renderer& renderer) {
  profiler::Zone zone("OverlaySystem::draw");
  lua_State* L = luaState();
  // Read once a frame; a CraftManager that is no table or object gives no icons.
  const binding::Object crafts = binding::StateView(L).global("CraftManager");
  const binding::Object recipes = crafts.type() == LUA_TTABLE || crafts.type() == LUA_TUSERDATA
                                      ? detail::fieldOf(crafts, "recipes")
                                      : binding::Object();
  const EntityManager& store = EntityManager::instance();
  for (const uint32_t id : visibleEntities) {
    Entity* entity = store.get(id);
    // The ids were collected in update, and an entity may be gone by the time the layer draws.
    if (entity == nullptr) continue;
    // The try block sits inside the loop so that one failing entity does not stop the others from
    // being drawn.
    try {
      drawEntity(renderer, *entity, recipes);
    } catch (const std::exception& error) {
      // A machine without the transform or render component it needs is left out of the
      // overlay; once logged, it is left out quietly.
      if (reported_.insert(id).second) LOG_WARN << "Overlay of " << toString(*entity) << " not drawn: " << error.what();
    }
  }
}

void OverlaySystem::drawEntity(Renderer& renderer, Entity& entity, const binding::Object& recipes) {
  const OverlayComponent* overlay = entity.find<OverlayComponent>();
  if (overlay == nullptr || overlay->isHidden()) return;
  // Later tests override earlier ones, so their order is the priority: a machine that is both low
  // on power and inactive gets index 2, "indicator-3", and missing power or network wins over
  // both.
  size_t indicator = 0;
  if (overlay->isLowPower()) indicator = 1;
  if (overlay->isInactive()) indicator = 2;
  if (overlay->hasNoPower() || overlay->isOutOfNetwork()) indicator = 3;
  const TransformComponent& transform = entity.get<TransformComponent>();
  // Subtracting origin.y raises the indicator above the entity's position: y = 100 with an origin
  // of 32 draws at 68.
  renderer.draw(Sprite(indicatorRegions[indicator], Vector(transform.position.x, transform.position.y - transform.origin.y)));

  // Returning here lets the sign take the place of the recipe icon. In the other half of the blink
  // the code goes on, so with displayRecipe set the two alternate.
  if (blinkOn == 1 && overlay->hasNoPower()) {
    const uint16_t region = overlay->noPowerIndicator != atlases::None ? overlay->noPowerIndicator : noPowerWindowRegion;
    Sprite sign(region, entity.get<RenderComponent>().center);
    sign.centerOrigin();
    renderer.draw(sign);
    return;
  }
  if (!displayRecipe) return;
  FabricatorComponent* fabricator = entity.find<FabricatorComponent>();
  if (fabricator == nullptr) return;
  // The script lookup runs only while no icon is stored. A resolved icon is never replaced here,
  // so code that changes the recipe must also set recipeIcon back to None.
  if (!fabricator->recipe.empty() && fabricator->recipeIcon == atlases::None) resolveIcon(*fabricator, recipes);
  if (fabricator->recipeIcon == atlases::None) return;
  // recipeSprite is one shared sprite, so region, position and origin are set anew for each
  // fabricator before drawing.
  recipeSprite.atlas = fabricator->recipeIcon;
  recipeSprite.position = entity.get<RenderComponent>().center;
  recipeSprite.centerOrigin();
  renderer.draw(recipeSprite);
}

// recipes:get(recipe).product.icon; anything missing on the way leaves the icon unresolved, to be
// tried again on the next draw.
void OverlaySystem::resolveIcon(FabricatorComponent& fabricator, const binding::Object& recipes) {
  if (!recipes.valid()) return;
  const std::optional<binding::Object> recipe = callLuaMethod<binding::Object>(recipes, "get", fabricator.recipe);
  if (!present(recipe)) return;
  const binding::Object product = detail::fieldOf(*recipe, "product");
  if (!product.valid()) return;
  const binding::Object icon = detail::fieldOf(product, "icon");
  // A missing or non-numeric icon leaves recipeIcon at None, which is what makes the next draw try
  // again.
  if (icon.type() != LUA_TNUMBER) return;
  fabricator.recipeIcon = static_cast<uint16_t>(binding::detail::toInteger(icon.as<double>()));
}

// The names are looked up on the first call and the result is kept for the life of the process, so
// the atlas regions must be registered by then. The two functions below work the same way.
const std::array<uint16_t, 4>& dispenserIndicatorRegions() {
  static const auto regions = namedRegions<4>("dispenser_indicator-");
  return regions;
}

const std::array<uint16_t, 20>& sinkIndicatorRegions() {
  static const auto regions = namedRegions<20>("sink_indicator-");
  return regions;
}

const std::array<uint16_t, 24>& sourceIndicatorRegions() {
  static const auto regions = namedRegions<24>("source_indicator-");
  return regions;
}

}  // namespace torvo

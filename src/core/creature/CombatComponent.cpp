/*
 * Keeps a combatant's action clock and runs its setup script, and saves its invincibility as one
 * byte. The remaining fields are not in the record, so they come from the prefab or the scripts.
 */
#include "core/creature/CombatComponent.h"

#include "base/stream/DataStream.h"
#include "base/time/Time.h"
#include "core/Entity.h"
#include "core/image/Atlases.h"
#include "core/render/RenderComponent.h"
#include "scripting/Sol.h"

namespace torvo {

void CombatComponent::acted() { lastAction = GetGameTicks(); }

uint64_t CombatComponent::timeSinceCombat() const { return GetGameTicks() - lastAction; }

void CombatComponent::create(Entity& entity) {
  // The script runs before the offset is tested, so an offset it sets is kept; exactly (0, 0)
  // counts as not given.
  callLua("Failed to initialize combatant", initialize, &entity);
  if (healthbarOffset.x == 0 && healthbarOffset.y == 0) {
    // The bar sits above the sprite: half its width across, its height up.
    const auto* render = entity.find<RenderComponent>();
    if (render == nullptr) throwMissingComponent();
    const AtlasRegion& region = atlases::getRegion(render->atlas);
    healthbarOffset = Vector(static_cast<float>(region.textureRect.width / 2), static_cast<float>(region.textureRect.height));
  }
}

void CombatComponent::releaseScripts(lua_State*) {
  // The references are dropped while the Lua state they point into is still open.
  for (binding::ProtectedFunction* function : {&onAttack, &onDefend, &initialize, &onUpdate, &onDeath}) {
    function->reset();
  }
}

void CombatComponent::serialize(WriteStream& out) { out.append(static_cast<uint8_t>(isInvincible ? 1 : 0)); }

void CombatComponent::deserialize(ReadStream& in) { isInvincible = in.read<uint8_t>() != 0; }

}  // namespace torvo

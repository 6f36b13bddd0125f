// The clone registry of the built-in component kinds. Each kind adds its line here when it is
// built, in this order: prefab, transform, render, animation, attachment, spine, physics, tile,
// foliage, transport, particle, emitter, light, occlusion, illumination, collector, fluidSink,
// fluidSource, behavior, enmity, item, inventory, distributor, indicator, spawner, research, stats,
// bypass, dispenser, dropped, drill, consumer, combat, wellspring, overlay, conduit, fabricator,
// farming, plant, husbandry, splitter, placement.

#include "core/EntityManager.h"
#include "core/PrefabComponent.h"
#include "core/creature/BehaviorComponent.h"
#include "core/creature/CombatComponent.h"
#include "core/creature/EnmityComponent.h"
#include "core/creature/SpawnerComponent.h"
#include "core/creature/StatComponent.h"

namespace torvo {

namespace {
template <class Kind>
void registerKind(EntityManager& manager) {
  manager.setCloneFunction(Kind::Cid, &Kind::clone);
}
}  // namespace

void EntityManager::registerComponents() {
  registerKind<PrefabComponent>(*this);
  registerKind<BehaviorComponent>(*this);
  registerKind<EnmityComponent>(*this);
  registerKind<SpawnerComponent>(*this);
  registerKind<StatComponent>(*this);
  registerKind<CombatComponent>(*this);
}

}  // namespace torvo

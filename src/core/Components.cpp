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
#include "core/effect/AnimationComponent.h"
#include "core/effect/AttachmentComponent.h"
#include "core/effect/ParticleComponents.h"
#include "core/effect/SpineComponent.h"
#include "core/environment/FoliageComponent.h"
#include "core/item/ItemComponents.h"
#include "core/machine/MachineComponents.h"
#include "core/overlay/OverlayComponents.h"
#include "core/plant/PlantComponent.h"
#include "core/render/LightComponents.h"
#include "core/render/PhysicsComponent.h"
#include "core/render/RenderComponent.h"
#include "core/render/TransformComponent.h"
#include "core/transport/FluidComponents.h"
#include "core/transport/TransportComponents.h"
#include "core/world/PlacementComponent.h"
#include "core/world/TileComponent.h"

namespace torvo {

namespace {
template <class Kind>
void registerKind(EntityManager& manager) {
  manager.setCloneFunction(Kind::Cid, &Kind::clone);
}
}  // namespace

void EntityManager::registerComponents() {
  registerKind<PrefabComponent>(*this);
  registerKind<TransformComponent>(*this);
  registerKind<RenderComponent>(*this);
  registerKind<AnimationComponent>(*this);
  registerKind<AttachmentComponent>(*this);
  registerKind<SpineComponent>(*this);
  registerKind<PhysicsComponent>(*this);
  registerKind<TileComponent>(*this);
  registerKind<FoliageComponent>(*this);
  registerKind<TransportComponent>(*this);
  registerKind<ParticleComponent>(*this);
  registerKind<EmitterComponent>(*this);
  registerKind<LightComponent>(*this);
  registerKind<OcclusionComponent>(*this);
  registerKind<IlluminationComponent>(*this);
  registerKind<CollectorComponent>(*this);
  registerKind<FluidSinkComponent>(*this);
  registerKind<FluidSourceComponent>(*this);
  registerKind<BehaviorComponent>(*this);
  registerKind<EnmityComponent>(*this);
  registerKind<ItemComponent>(*this);
  registerKind<InventoryComponent>(*this);
  registerKind<DistributorComponent>(*this);
  registerKind<IndicatorComponent>(*this);
  registerKind<SpawnerComponent>(*this);
  registerKind<ResearchComponent>(*this);
  registerKind<StatComponent>(*this);
  registerKind<BypassComponent>(*this);
  registerKind<DispenserComponent>(*this);
  registerKind<DroppedComponent>(*this);
  registerKind<DrillComponent>(*this);
  registerKind<ConsumerComponent>(*this);
  registerKind<CombatComponent>(*this);
  registerKind<WellspringComponent>(*this);
  registerKind<OverlayComponent>(*this);
  registerKind<ConduitComponent>(*this);
  registerKind<FabricatorComponent>(*this);
  registerKind<FarmingComponent>(*this);
  registerKind<PlantComponent>(*this);
  registerKind<HusbandryComponent>(*this);
  registerKind<SplitterComponent>(*this);
  registerKind<PlacementComponent>(*this);
}

}  // namespace torvo

/*
 * Keeps a machine's overlay bits in step with its consumer and energy stat, and saves and prints
 * overlays and resource indicators. On create the overlay puts listeners on the consumer and, for
 * an autonomous one, on the stat; each event then sets or clears a bit through addState or
 * removeState, which pass the change on to the overlay's own listeners. destroy takes the
 * listeners off again, using the ids and addresses remembered by create.
 */
#include "core/overlay/OverlayComponents.h"

#include "base/log/Log.h"
#include "base/stream/DataStream.h"
#include "core/Entity.h"
#include "core/EntityManager.h"
#include "core/creature/StatComponent.h"
#include "core/machine/MachineComponents.h"

#include <algorithm>

namespace torvo {

namespace {

// The name is hashed once, on the first call, and the same object is returned from then on.
const HashedString& energyStat() {
  static const HashedString name = HashString("NRG");
  return name;
}

// The listeners find their overlay through the store each time, so a listener that outlived its
// overlay finds none and drops itself instead of reaching freed memory.
OverlayComponent* overlayOf(uint32_t entity) {
  Entity* owner = EntityManager::instance().get(entity);
  return owner != nullptr ? owner->find<OverlayComponent>() : nullptr;
}

}  // namespace

// ---- OverlayComponent --------------------------------------------------------------------------

OverlayComponent::OverlayComponent(const OverlayComponent& other)
    : ComponentKind(other),
      entity(other.entity),
      state(other.state),
      noPowerIndicator(other.noPowerIndicator),
      onStateChange(other.onStateChange) {}

OverlayComponent::~OverlayComponent() = default;

// Silent when the bits are already set, so repeated consumer events do not reach listeners twice.
// From state 10, adding LowPower (1) gives 11 and reports 1; adding NoPower (2) does nothing.
void OverlayComponent::addState(OverlayState bits) {
  const auto mask = static_cast<uint8_t>(bits);
  if ((state & mask) == mask) return;
  state = static_cast<uint8_t>(state | mask);
  onStateChange.invoke(entity, static_cast<OverlayState>(state), bits);
}

// From state 10, removing NoPower (2) leaves 8 and fires; removing it again does nothing.
void OverlayComponent::removeState(OverlayState bits) {
  const auto mask = static_cast<uint8_t>(bits);
  if ((state & mask) != mask) return;
  state = static_cast<uint8_t>(state & ~mask);
  onStateChange.invoke(entity, static_cast<OverlayState>(state), bits);
}

// The consumer and stat must already be on the entity, since they are looked up only here. Their
// current values are not applied: the overlay keeps its own state until the next change arrives.
// The listeners capture the entity id and not this overlay.
void OverlayComponent::create(Entity& owner) {
  unlisten();
  entity = owner.id;
  const uint32_t id = owner.id;
  auto* consumer = owner.find<ConsumerComponent>();
  if (consumer == nullptr) return;
  consumer_ = consumer;
  consumerListener_ = consumer->onStateChange.listen([id](uint32_t, ConsumerState now, ConsumerState changed) {
    OverlayComponent* overlay = overlayOf(id);
    if (overlay == nullptr) return false;
    const auto bits = static_cast<uint8_t>(now);
    // The mask is compared whole, so these branches answer to changes of exactly one bit. When
    // Running is added, state 10 loses Inactive (8) and becomes 2.
    if (changed == ConsumerState::Running) {
      if ((bits & static_cast<uint8_t>(ConsumerState::Running)) != 0) {
        overlay->removeState(OverlayState::Inactive);
      } else {
        overlay->addState(OverlayState::Inactive);
      }
    } else if (changed == ConsumerState::Powered) {
      if ((bits & static_cast<uint8_t>(ConsumerState::Powered)) != 0) {
        overlay->removeState(OverlayState::NoPower);
      } else {
        overlay->addState(OverlayState::NoPower);
      }
    }
    return true;
  });
  // Other consumers get their power state from the Powered bit alone.
  if (!consumer->isAutonomous) return;
  auto* stats = owner.find<StatComponent>();
  Stat* energy = stats != nullptr ? stats->get(energyStat()) : nullptr;
  // Without the stat the consumer listener set up above stays in place and works alone.
  if (energy == nullptr) return;
  stat_ = energy;
  statListener_ = energy->onChange.listen([id](Stat&, float, float maximum) {
    OverlayComponent* overlay = overlayOf(id);
    if (overlay == nullptr) return false;
    // Only the maximum decides: 100 clears NoPower, 0 sets it, whatever the middle argument says.
    if (maximum > 0) {
      overlay->removeState(OverlayState::NoPower);
    } else {
      overlay->addState(OverlayState::NoPower);
    }
    return true;
  });
}

void OverlayComponent::destroy(Entity& owner) {
  // Only the consumer and stat that were listened to: one put in their place has listeners of
  // its own under the same ids.
  if (consumerListener_ >= 0) {
    // The id is -1 when there is no listener, so it is cast to unsigned only after the test above.
    auto* consumer = owner.find<ConsumerComponent>();
    if (consumer != nullptr && consumer == consumer_) consumer->onStateChange.remove(static_cast<uint32_t>(consumerListener_));
  }
  if (statListener_ >= 0 && stat_ != nullptr) {
    auto* stats = owner.find<StatComponent>();
    // stat_ may point to a stat that is gone, so it is used only after the entity's present stat
    // proves to have the same address.
    if (stats != nullptr && stats->get(energyStat()) == stat_) stat_->onChange.remove(static_cast<uint32_t>(statListener_));
  }
  unlisten();
}

// Only forgets the ids and addresses and does not touch the events, so destroy must remove the
// listeners before calling it. A second destroy then finds nothing to do.
void OverlayComponent::unlisten() {
  consumerListener_ = -1;
  statListener_ = -1;
  consumer_ = nullptr;
  stat_ = nullptr;
}

void OverlayComponent::serialize(WriteStream& out) { out.append(state); }

// Sets the bits without firing onStateChange.
void OverlayComponent::deserialize(ReadStream& in) { state = in.read<uint8_t>(); }

std::ostream& operator<<(std::ostream& out, const OverlayComponent& component) {
  return out << "Overlay<\n    state= " << static_cast<uint32_t>(component.state) << "\n \n>";
}

// ---- IndicatorComponent ------------------------------------------------------------------------

void IndicatorComponent::serialize(WriteStream& out) {
  out.writeEntity(resource);
  out.append(static_cast<uint8_t>(isDiscovered ? 1 : 0));
  size_t count = tiles.size();
  // The count is stored in 16 bits. attached follows the keys, so the number of keys written must
  // equal the count or the reader would take it from the wrong place.
  if (count > MaxSavedTiles) {
    LOG_WARN << "Saving " << count << " tiles of one indicator: the first " << MaxSavedTiles << " are kept";
    count = MaxSavedTiles;
  }
  out.append(static_cast<uint16_t>(count));
  size_t written = 0;
  for (const uint32_t key : tiles) {
    if (written++ == count) break;
    out.append(key);
  }
  out.append(attached);
}

void IndicatorComponent::deserialize(ReadStream& in) {
  resource = in.readEntity();
  isDiscovered = in.read<uint8_t>() != 0;
  const uint16_t count = in.read<uint16_t>();
  // Each key takes 4 bytes, so the reservation is limited by the data left: a count of 60000 with
  // 40 bytes remaining reserves room for 10 more. Loaded keys join those already in the set.
  tiles.reserve(tiles.size() + std::min<uint64_t>(count, in.remaining() / 4));
  for (uint32_t i = 0; i < count && !in.failed(); ++i) {
    const auto key = in.read<uint32_t>();
    if (!in.failed()) tiles.insert(key);
  }
  attached = in.read<uint32_t>();
}

std::ostream& operator<<(std::ostream& out, const IndicatorComponent& component) {
  return out << "Indicator<\n    resource= " << component.resource << "\n     isDiscovered= "
             << (component.isDiscovered ? "true" : "false") << "\n>";
}

}  // namespace torvo

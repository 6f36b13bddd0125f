/*
 * Implements copying, state changes, saving and printing for the machine components. Consumer
 * state is a bit mask whose add and remove methods fire an event only when their guard lets the
 * change through, and other components such as the overlay follow that event. The save methods
 * write raw values without names, so each reader must take the same fields in the same order and
 * width as its writer. Fields that are not written keep whatever the component held before
 * loading.
 */
#include "core/machine/MachineComponents.h"

#include "base/log/Log.h"
#include "base/stream/DataStream.h"
#include "core/Entity.h"
#include "core/EntityManager.h"

#include <algorithm>

namespace torvo {

// ---- ConsumerComponent -------------------------------------------------------------------------

ConsumerComponent::ConsumerComponent(const ConsumerComponent& other)
    : ComponentKind(other),
      state(other.state),
      isAutonomous(other.isAutonomous),
      idlePower(other.idlePower),
      activePower(other.activePower),
      efficiency(other.efficiency) {
  // A missing or nil handler leaves the copy without a Lua listener. The copy keeps the handler as
  // well as listening with it, so a copy of the copy gets it too.
  if (other.defaultOnStateChange.valid() && other.defaultOnStateChange.type() != LUA_TNIL) {
    defaultOnStateChange = other.defaultOnStateChange;
    onStateChange.listenLua(binding::ProtectedFunction(defaultOnStateChange));
  }
}

// The event carries the requested mask, not just the newly set bits: from On (1), adding Active
// (7) gives state 7 and reports 7. Adding a mask that is already fully set is silent.
void ConsumerComponent::addState(ConsumerState bits) {
  const auto mask = static_cast<uint8_t>(bits);
  if ((state & mask) == mask) return;
  state = static_cast<uint8_t>(state | mask);
  onStateChange.invoke(entity, static_cast<ConsumerState>(state), bits);
}

// A partly set mask changes nothing: with state 3 (On and Powered), removing Active (7) is
// ignored, while removing Powered (2) leaves 1 and fires.
void ConsumerComponent::removeState(ConsumerState bits) {
  const auto mask = static_cast<uint8_t>(bits);
  if ((state & mask) != mask) return;
  state = static_cast<uint8_t>(state & ~mask);
  onStateChange.invoke(entity, static_cast<ConsumerState>(state), bits);
}

void ConsumerComponent::create(Entity& owner) { entity = owner.id; }

// The default handler is a reference apart from the event's listeners and has to be dropped
// separately. It is compared by main state, so L must be the main state for it to match.
void ConsumerComponent::releaseScripts(lua_State* L) {
  onStateChange.releaseLua(L);
  if (defaultOnStateChange.valid() && binding::detail::mainState(defaultOnStateChange.lua()) == L) {
    defaultOnStateChange = binding::Object();
  }
}

void ConsumerComponent::serialize(WriteStream& out) {
  out.append(state);
  out.append(idlePower);
  out.append(activePower);
}

// Writes the state directly, so onStateChange does not fire on loading. isAutonomous and
// efficiency are not in the stream.
void ConsumerComponent::deserialize(ReadStream& in) {
  state = in.read<uint8_t>();
  idlePower = in.read<uint16_t>();
  activePower = in.read<uint16_t>();
}

std::ostream& operator<<(std::ostream& out, const ConsumerComponent& component) {
  return out << "Consumer<\n    state= " << static_cast<uint32_t>(component.state) << "\n \n>";
}

// ---- FabricatorComponent -----------------------------------------------------------------------

FabricatorComponent::FabricatorComponent(const FabricatorComponent& other)
    : ComponentKind(other),
      recipe(other.recipe),
      speed(other.speed),
      site(other.site),
      canChangeRecipe(other.canChangeRecipe),
      autoSelectRecipe(other.autoSelectRecipe) {}

// Only the recipe is saved; speed, site and the two flags stay as the component already has them.
void FabricatorComponent::serialize(WriteStream& out) { out.string(recipe); }

void FabricatorComponent::deserialize(ReadStream& in) { in.readString(recipe); }

// ---- FarmingComponent --------------------------------------------------------------------------

void FarmingComponent::serialize(WriteStream& out) {
  out.writeEntity(plant);
  out.append(static_cast<uint8_t>(toolType));
  out.append(toolTimer);
  out.append(offset);
}

void FarmingComponent::deserialize(ReadStream& in) {
  plant = in.readEntity();
  toolType = static_cast<PlantHarvestTypes>(in.read<uint8_t>());
  toolTimer = in.read<Timer>();
  offset = in.read<Vector>();
}

// ---- ResearchComponent -------------------------------------------------------------------------

int32_t ResearchComponent::getPercentage(uint32_t key) const {
  // Uses find because operator[] would insert an entry, which a const method cannot do and which
  // would then be saved.
  auto found = percentages.find(key);
  return found != percentages.end() ? found->second : 0;
}

// Only the low 8 bits remain: 300 is stored as 44.
void ResearchComponent::setPercentage(uint32_t key, int32_t value) { percentages[key] = static_cast<uint8_t>(value); }

void ResearchComponent::serialize(WriteStream& out) {
  out.partition();
  out.append(speed);
  out.append(timer);
  out.append(static_cast<uint8_t>(isActive ? 1 : 0));
  size_t count = percentages.size();
  // The count is stored in 16 bits, so it is capped before the cast; 65536 would otherwise be
  // written as 0 while the entries still followed. The map has no fixed order, so which entries
  // are kept is not defined.
  if (count > MaxSavedEntries) {
    LOG_WARN << "Saving " << count << " research entries of one station: the first " << MaxSavedEntries << " are kept";
    count = MaxSavedEntries;
  }
  out.append(static_cast<uint16_t>(count));
  size_t written = 0;
  for (const auto& [key, value] : percentages) {
    // Stops after exactly count entries, so the number written matches the count in front of them.
    if (written++ == count) break;
    out.writeEntity(key);
    out.append(value);
  }
  out.merge();
}

void ResearchComponent::deserialize(ReadStream& in) {
  in.partition();
  speed = in.read<float>();
  timer = in.read<Timer>();
  isActive = in.read<uint8_t>() != 0;
  const uint16_t count = in.read<uint16_t>();
  // Five bytes an entry: a damaged count cannot make the map reserve more than the section holds.
  percentages.reserve(std::min<uint64_t>(count, in.remaining() / 5));
  for (uint32_t i = 0; i < count && !in.failed(); ++i) {
    const uint32_t key = in.readEntity();
    const auto value = in.read<uint8_t>();
    // A read that failed gives no usable value, so a cut-off entry is not stored. Entries read
    // whole before it stay, and a key already in the map is overwritten.
    if (!in.failed()) percentages[key] = value;
  }
  in.merge();
}

std::ostream& operator<<(std::ostream& out, const ResearchComponent& component) {
  // The 8-bit values are widened first, since a stream prints uint8_t as a character.
  return out << "Research<\n    type= " << static_cast<uint32_t>(component.type) << "\n     isActive= "
             << (component.isActive ? "true" : "false") << "    timer= " << toString(component.timer)
             << "\n     speed= " << component.speed << "\n     total= " << static_cast<uint32_t>(component.total)
             << "\n \n>";
}

// ---- HusbandryComponent ------------------------------------------------------------------------

void HusbandryComponent::serialize(WriteStream& out) { out.writeEntity(monster); }

void HusbandryComponent::deserialize(ReadStream& in) { monster = in.readEntity(); }

std::ostream& operator<<(std::ostream& out, const HusbandryComponent& component) {
  out << "Husbandry<\n    monster= ";
  // A monster that is gone prints as its bare id.
  if (const Entity* monster = EntityManager::instance().get(component.monster); monster != nullptr && component.monster != 0) {
    out << *monster;
  } else {
    out << "Entity<" << component.monster << ">";
  }
  return out << "\n \n>";
}

}  // namespace torvo

#pragma once

// What the player sees over machines and resources: the overlay of a machine (its power and
// activity state, drawn by the overlay system) and the indicator of a resource over a set of tiles.

#include "base/Event.h"
#include "base/math/Vector.h"
#include "core/Component.h"

#include <absl/container/flat_hash_set.h>

#include <cstdint>
#include <ostream>

namespace torvo {

class Stat;

enum class OverlayState : uint8_t { None = 0, LowPower = 1, NoPower = 2, OutOfNetwork = 4, Inactive = 8, Hidden = 16 };

// (entity, new state, the bits that changed)
using EventOverlayStateChange = Event<uint32_t, OverlayState, OverlayState>;

// The power and activity state shown over a machine. Its init hook follows the entity's consumer
// (running and powered) and, for an autonomous consumer, its "NRG" stat; the detach hook lets go
// of both listeners.
struct OverlayComponent : ComponentKind<OverlayComponent, Saved::Yes> {
  static constexpr std::string_view TypeName = "overlay";
  static constexpr uint32_t Cid = hash_str32(TypeName);
  static constexpr uint8_t DefaultState = 10;  // NoPower and Inactive
  static constexpr auto fields() { return std::tuple{&OverlayComponent::state, &OverlayComponent::noPowerIndicator}; }

  OverlayComponent() = default;
  // The state and the listeners of scripts; the copy follows no consumer until its own init hook.
  OverlayComponent(const OverlayComponent& other);
  OverlayComponent& operator=(const OverlayComponent&) = delete;
  ~OverlayComponent() override;

  bool has(OverlayState bit) const { return (state & static_cast<uint8_t>(bit)) != 0; }
  bool isLowPower() const { return has(OverlayState::LowPower); }
  bool hasNoPower() const { return has(OverlayState::NoPower); }
  bool isOutOfNetwork() const { return has(OverlayState::OutOfNetwork); }
  bool isInactive() const { return has(OverlayState::Inactive); }
  bool isHidden() const { return has(OverlayState::Hidden); }

  // Sets the bits when some are not set yet, then fires onStateChange (entity, state, bits).
  void addState(OverlayState bits);
  // Clears the bits only when all are set, then fires onStateChange.
  void removeState(OverlayState bits);

  void create(Entity& entity) override;
  void destroy(Entity& entity) override;
  void releaseScripts(lua_State* L) override { onStateChange.releaseLua(L); }
  // 1 byte: state.
  void serialize(WriteStream& out) override;
  void deserialize(ReadStream& in) override;

  uint32_t entity = 0;
  uint8_t state = 0;
  uint16_t noPowerIndicator = 0xFFFF;
  EventOverlayStateChange onStateChange;

private:
  // Removes the listeners this overlay put on its entity's consumer and stat, if they are there.
  void unlisten();

  int64_t consumerListener_ = -1;
  int64_t statListener_ = -1;
  // What was listened to, compared by address only (either may be gone by the detach hook).
  const void* consumer_ = nullptr;
  Stat* stat_ = nullptr;
};

// The tile key of a position: (y << 16) XOR x, as 32 bits.
constexpr uint32_t indicatorTileKey(int32_t x, int32_t y) {
  return (static_cast<uint32_t>(y) << 16) ^ static_cast<uint32_t>(x);
}

// A resource the player can discover over a set of tiles.
struct IndicatorComponent : ComponentKind<IndicatorComponent, Saved::Yes> {
  static constexpr std::string_view TypeName = "indicator";
  static constexpr uint32_t Cid = hash_str32(TypeName);
  static constexpr size_t MaxSavedTiles = 0xFFFF;
  static constexpr auto fields() {
    return std::tuple{&IndicatorComponent::attached, &IndicatorComponent::resource, &IndicatorComponent::isDiscovered,
                      &IndicatorComponent::tiles};
  }

  IndicatorComponent() = default;
  // A copy names the same resource and starts undiscovered, detached and without tiles.
  IndicatorComponent(const IndicatorComponent& other) : ComponentKind(other), resource(other.resource) {}
  IndicatorComponent& operator=(const IndicatorComponent&) = delete;

  void addTile(const TileVector& position) { tiles.insert(indicatorTileKey(position.x, position.y)); }
  bool hasTile(const TileVector& position) const { return tiles.contains(indicatorTileKey(position.x, position.y)); }
  int32_t tileCount() const { return static_cast<int32_t>(tiles.size()); }

  // resource (an entity id), isDiscovered, u16 count, the keys, attached.
  void serialize(WriteStream& out) override;
  void deserialize(ReadStream& in) override;

  uint32_t attached = 0;
  uint32_t resource = 0;
  bool isDiscovered = false;
  absl::flat_hash_set<uint32_t> tiles;
};

std::ostream& operator<<(std::ostream& out, const OverlayComponent& component);
std::ostream& operator<<(std::ostream& out, const IndicatorComponent& component);

}  // namespace torvo
